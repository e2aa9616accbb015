#pragma once

#include "Domain/Memes/MemeTag.h"

#include <QHash>
#include <QString>
#include <variant>

namespace Presentation {

// What a meme list shows: the memes matching a text, the memes of a tag, or the memes of the tag that has a
// given name (looked up again for every page).
struct MemeListSource {
    struct Search {
        QString text;
        bool operator==(const Search&) const = default;
    };
    struct Tag {
        Domain::MemeTag tag;
        bool operator==(const Tag&) const = default;
    };
    struct TagNamed {
        QString name;
        bool operator==(const TagNamed&) const = default;
    };

    std::variant<Search, Tag, TagNamed> value;

    static MemeListSource search(QString text) { return {Search{std::move(text)}}; }
    static MemeListSource tag(Domain::MemeTag tag) { return {Tag{std::move(tag)}}; }
    static MemeListSource tagNamed(QString name) { return {TagNamed{std::move(name)}}; }

    bool operator==(const MemeListSource&) const = default;
};

// The case's number, then its payload.
inline size_t qHash(const MemeListSource& source, size_t seed = 0)
{
    if (const auto* search = std::get_if<MemeListSource::Search>(&source.value))
        return qHashMulti(seed, 0, search->text);
    if (const auto* tag = std::get_if<MemeListSource::Tag>(&source.value))
        return qHashMulti(seed, 1, tag->tag.id, tag->tag.text);
    return qHashMulti(seed, 2, std::get<MemeListSource::TagNamed>(source.value).name);
}

} // namespace Presentation
