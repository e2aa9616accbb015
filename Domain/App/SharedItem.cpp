/*
 * Converts share destinations and item kinds to and from their raw text, lists the destinations,
 * and hashes a shared item over the same four fields that operator== compares.
 */
#include "Domain/App/SharedItem.h"

#include <QHash>

namespace Domain {

QString rawValue(SharedDestination destination)
{
    // Any value other than chat writes "meme".
    return destination == SharedDestination::chat ? QStringLiteral("chat") : QStringLiteral("meme");
}

std::optional<SharedDestination> sharedDestination(QStringView rawValue)
{
    // Matching is exact and case-sensitive; any other text gives none.
    if (rawValue == u"meme")
        return SharedDestination::meme;
    if (rawValue == u"chat")
        return SharedDestination::chat;
    return std::nullopt;
}

const QList<SharedDestination>& allSharedDestinations()
{
    static const QList<SharedDestination> destinations{SharedDestination::meme, SharedDestination::chat};
    return destinations;
}

QString rawValue(SharedItem::Kind kind)
{
    switch (kind) {
    case SharedItem::Kind::photo:
        return QStringLiteral("photo");
    case SharedItem::Kind::gif:
        return QStringLiteral("gif");
    case SharedItem::Kind::video:
        return QStringLiteral("video");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

std::optional<SharedItem::Kind> sharedItemKind(QStringView rawValue)
{
    if (rawValue == u"photo")
        return SharedItem::Kind::photo;
    if (rawValue == u"gif")
        return SharedItem::Kind::gif;
    if (rawValue == u"video")
        return SharedItem::Kind::video;
    return std::nullopt;
}

bool canGoInAChat(SharedItem::Kind kind)
{
    return kind != SharedItem::Kind::video;
}

size_t qHash(const SharedItem& item, size_t seed)
{
    return qHashMulti(seed, item.id, int(item.kind), int(item.destination), item.fileURL);
}

} // namespace Domain
