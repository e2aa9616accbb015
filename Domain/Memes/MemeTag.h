#pragma once

#include <QHashFunctions>
#include <QString>

namespace Domain {

// A hashtag of a posted meme as the server knows it. Its text may or may not begin with "#".
struct MemeTag {
    qint64 id = 0;
    QString text;

    bool operator==(const MemeTag&) const = default;
};

inline size_t qHash(const MemeTag& tag, size_t seed = 0)
{
    return qHashMulti(seed, tag.id, tag.text);
}

} // namespace Domain
