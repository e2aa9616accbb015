/*
 * Maps each load kind to the lowercase name screens compare against.
 */
#include "Presentation/Common/LoadState.h"

namespace Presentation {

QString loadKindName(LoadKind kind)
{
    switch (kind) {
    case LoadKind::ready:
        return QStringLiteral("ready");
    case LoadKind::loading:
        return QStringLiteral("loading");
    case LoadKind::empty:
        return QStringLiteral("empty");
    case LoadKind::failed:
        return QStringLiteral("failed");
    }
    // An enum value outside the four cases reads as loading.
    return QStringLiteral("loading");
}

} // namespace Presentation
