#pragma once

#include "Domain/Feed/FeedMeme.h"

#include <QList>
#include <QString>

namespace Domain {

// One drop of the featured selection; the drop after it is asked for with its id.
struct FeaturedDigest {
    QString id;
    QList<FeedMeme> memes;

    bool operator==(const FeaturedDigest&) const = default;
};

// One drop slot of the featured selection.
struct FeaturedSlot {
    qint64 id = 0;
    qint64 count = 0;
    bool isFull = false;

    bool operator==(const FeaturedSlot&) const = default;
};

} // namespace Domain
