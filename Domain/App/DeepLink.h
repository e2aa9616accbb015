#pragma once

#include "Domain/App/AppConfig.h"
#include "Domain/App/AppWeb.h"
#include "Domain/App/NotificationKind.h"
#include "Domain/App/PushPayload.h"
#include "Domain/App/SharedItem.h"
#include "Domain/Feed/Comments/CommentLink.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace Domain {

// Which screen of the app to open.
struct DeepLink {
    // A meme, at a comment when one is named, with its comments shown when asked.
    struct Meme {
        CommentLink link;
        bool operator==(const Meme&) const = default;
    };
    struct Profile {
        QString accountId;
        bool operator==(const Profile&) const = default;
    };
    struct ProfileNamed {
        QString username;
        bool operator==(const ProfileNamed&) const = default;
    };
    struct Chat {
        QString threadId;
        bool operator==(const Chat&) const = default;
    };
    // The memes of a hashtag; `name` is the tag's text when known.
    struct Tag {
        qint64 id = 0;
        std::optional<QString> name;
        bool operator==(const Tag&) const = default;
    };
    // The user's achievements, with the listed ones just earned.
    struct AchievementsEarned {
        QList<qint64> ids;
        bool operator==(const AchievementsEarned&) const = default;
    };
    // An item the share extension stored.
    struct Shared {
        QString id;
        SharedDestination to = SharedDestination::meme;
        bool operator==(const Shared&) const = default;
    };
    struct Featured {
        bool operator==(const Featured&) const = default;
    };
    struct Create {
        bool operator==(const Create&) const = default;
    };
    struct MyProfile {
        bool operator==(const MyProfile&) const = default;
    };

    std::variant<Meme, Profile, ProfileNamed, Chat, Tag, AchievementsEarned, Shared, Featured, Create, MyProfile>
        value;

    static DeepLink meme(CommentLink link) { return {Meme{std::move(link)}}; }
    static DeepLink profile(QString accountId) { return {Profile{std::move(accountId)}}; }
    static DeepLink profileNamed(QString username) { return {ProfileNamed{std::move(username)}}; }
    static DeepLink chat(QString threadId) { return {Chat{std::move(threadId)}}; }
    static DeepLink tag(qint64 id, std::optional<QString> name) { return {Tag{id, std::move(name)}}; }
    static DeepLink achievementsEarned(QList<qint64> ids) { return {AchievementsEarned{std::move(ids)}}; }
    static DeepLink shared(QString id, SharedDestination to) { return {Shared{std::move(id), to}}; }
    static DeepLink featured() { return {Featured{}}; }
    static DeepLink create() { return {Create{}}; }
    static DeepLink myProfile() { return {MyProfile{}}; }

    // The tab that shows the link.
    AppTab tab() const;

    // The link of a notification row or push of that kind. A `contentId` that is empty or "0" counts as
    // absent; `text` is the notification's text (its first tag or mention names some links).
    static std::optional<DeepLink> forKind(NotificationKind kind, const std::optional<QString>& contentId,
                                           const std::optional<QString>& memeId,
                                           const std::optional<QString>& commentId, const QString& text);

    // The link of a URL: the app scheme "daduzed" and web links on the app's own hosts. A share link's id
    // must be an item id of the shared-item store (a UUID, in either letter case; the link carries it in the
    // store's upper-case form); anything else gives no link.
    static std::optional<DeepLink> url(const QUrl& url, const AppWeb& web);

    // The kind a push names in its "type", and the link it opens.
    static std::optional<NotificationKind> kindOfPush(const PushPayload& payload);
    static std::optional<DeepLink> push(const PushPayload& payload);

    bool operator==(const DeepLink&) const = default;
};

size_t qHash(const DeepLink& link, size_t seed = 0);

} // namespace Domain
