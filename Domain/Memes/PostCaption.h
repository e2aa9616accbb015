#pragma once

#include "Domain/Memes/MemeTag.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace Domain {

// The rules of the caption written under a post: its length, the mention or hashtag being typed at its end,
// completing it, and which picked tags still need sending. Characters are graphemes. Pure; any thread.
namespace PostCaption {

inline constexpr qsizetype maximumLength = 199;

// What is being typed at the end of a caption: the text after "@" or "#" so far.
struct Typing {
    enum class Kind { mention, tag };
    Kind kind = Kind::tag;
    QString text;

    static Typing mention(QString text) { return {Kind::mention, std::move(text)}; }
    static Typing tag(QString text) { return {Kind::tag, std::move(text)}; }

    bool operator==(const Typing&) const = default;
};

// The first 199 characters.
QString limited(QStringView text);
// Typing accepts any letter or number after "#"; only the tags sent are ASCII (see tagsToSend).
std::optional<Typing> typing(QStringView caption);
// The caption with what is being typed replaced by the completion and one space, limited; unchanged when
// nothing is being typed.
QString completing(const QString& completion, QStringView caption);
// The picked tags the caption does not already carry as ASCII hashtags ("#([A-Za-z0-9]+)"), each key (the
// text without one leading "#", lower-cased) once, in their order.
QList<MemeTag> tagsToSend(const QList<MemeTag>& picked, QStringView caption);

} // namespace PostCaption

size_t qHash(const PostCaption::Typing& typing, size_t seed = 0);

} // namespace Domain
