#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/App/AppWeb.h"
#include "Domain/Chat/MessageQuote.h"
#include "Domain/Chat/MessageReaction.h"
#include "Domain/Feed/FeedMeme.h"
#include "Support/Date.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// One message of a chat thread. Photos, GIFs and stickers travel as links inside the text; the rules below
// find such a link again when the message is shown or quoted.
struct ChatMessage {
    enum class State {
        // The server has the message.
        sent,
        // Made on the device and on its way.
        sending,
        failed,
    };

    static inline const QString botAccountId = QStringLiteral("1035704");
    static inline const QString moderatorsThreadId = QStringLiteral("11449");

    QString id;
    QString threadId;
    // Always present, also when `author` is not.
    QString authorId;
    std::optional<Account> author;
    // As written, with mentions, hashtags and links inline.
    QString text;
    std::optional<FeedMeme> meme;
    std::optional<Support::Date> createdAt;
    QList<Account> mentions;
    bool isRead = false;
    State state = State::sent;
    QList<MessageReaction> reactions;
    std::optional<MessageQuote> replyTo;

    bool isFromBot() const { return authorId == botAccountId; }
    // The first http(s) link of the text whose path ends in a picture extension.
    std::optional<QUrl> pictureURL() const;
    // The text without every occurrence of its picture link as written, trimmed; the text unchanged, untrimmed,
    // when it has no picture link.
    QString textAroundPicture() const;
    // A picture link alone, marked as a sticker by its fragment or by a "stickers" folder, and no meme.
    bool isSticker() const;
    // The link that gets a preview card: the first web link that can have one. Bot messages, memes and
    // stickers get none.
    std::optional<QUrl> previewURL(const AppWeb& web) const;

    // The sticker's address marked with the fragment "sticker" (any other fragment replaced).
    static QUrl stickerLink(const QUrl& url);

    bool operator==(const ChatMessage&) const = default;
};

} // namespace Domain
