#pragma once

#include "Domain/App/AppWeb.h"
#include "Domain/Feed/Comments/CommentLink.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace Domain {

// Rules over the text of comments and chat messages: mentions, hashtags, links, the picture link, emoji-only
// texts and mention completion. Ranges are UTF-16 offsets unless said otherwise. Every function is pure and
// safe to call from any thread.
namespace CommentText {

struct Plain {
    QString text;
    bool operator==(const Plain&) const = default;
};
// The name after "@", without the "@" and without trailing full stops.
struct Mention {
    QString username;
    bool operator==(const Mention&) const = default;
};
// The name after "#", without the "#", in its own letter case.
struct Tag {
    QString tag;
    bool operator==(const Tag&) const = default;
};
// A link to a meme of the app, with the link's characters as written.
struct Meme {
    CommentLink link;
    QString text;
    bool operator==(const Meme&) const = default;
};
// Any other link: the detector's absolute URL and the characters as written.
struct Link {
    QUrl url;
    QString text;
    bool operator==(const Link&) const = default;
};

struct Run {
    std::variant<Plain, Mention, Tag, Meme, Link> value;

    // The characters of the input that the run stands for ("@" + name, "#" + tag, the link as written).
    QString text() const;

    bool operator==(const Run&) const = default;
};

// A mention's position as sent with a chat message, counted in Unicode scalars.
struct MentionRange {
    qint64 offset = 0;
    qint64 length = 0;
    bool operator==(const MentionRange&) const = default;
};

// The runs in text order; joining their texts gives the input back. `web` decides which links are the app's.
QList<Run> runs(QStringView text, const AppWeb& web);
// The mentioned names in order, each once ignoring letter case (the first form met is kept).
QList<QString> mentionedUsernames(QStringView text);
// The tags in order, lowercased, repeats kept.
QList<QString> tags(QStringView text);
QList<MentionRange> mentionRanges(QStringView text);
// The first mention and the first tag of a text, without "@" or "#".
std::optional<QString> firstMention(QStringView text);
std::optional<QString> firstTag(QStringView text);
// The first detected link whose path ends in .gif, .jpg, .jpeg or .png (any letter case).
std::optional<QUrl> attachment(QStringView text);
// The text without every literal occurrence of the URL's text, trimmed of white space and newlines.
QString removing(const QUrl& url, QStringView text);
// One to six characters, white space aside, each an emoji.
bool isEmojiOnly(QStringView text);
// The partial name after the last "@" while it is being typed, possibly empty.
std::optional<QString> mentionBeingTyped(QStringView text);
// The text with the name being typed replaced by `username` and one space; unchanged without one.
QString completingMention(const QString& username, QStringView text);
// Whether a character (a grapheme) may stand in a user name: its first scalar is a letter or a number, or it
// is "_", "." or "-".
bool isNameCharacter(QStringView character);

} // namespace CommentText

size_t qHash(const CommentText::Run& run, size_t seed = 0);

} // namespace Domain
