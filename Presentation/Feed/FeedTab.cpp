/*
 * Maps each feed tab to its raw text and to the numbered feed it shows, and turns text back into a
 * tab by scanning the fixed tab list. Because of that scan, `rawValue` is the single text mapping
 * that both directions rely on.
 */
#include "Presentation/Feed/FeedTab.h"

namespace Presentation {

QString rawValue(FeedTab tab)
{
    switch (tab) {
    case FeedTab::popular:
        return QStringLiteral("popular");
    case FeedTab::newest:
        return QStringLiteral("new");
    case FeedTab::following:
        return QStringLiteral("following");
    case FeedTab::featured:
        return QStringLiteral("featured");
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    return {};
}

std::optional<FeedTab> feedTab(QStringView rawValue)
{
    // The comparison is exact, so "New" finds no tab while "new" yields newest.
    for (FeedTab tab : allFeedTabs()) {
        if (Presentation::rawValue(tab) == rawValue)
            return tab;
    }
    return std::nullopt;
}

const QList<FeedTab>& allFeedTabs()
{
    static const QList<FeedTab> tabs{FeedTab::popular, FeedTab::newest, FeedTab::following, FeedTab::featured};
    return tabs;
}

std::optional<Domain::FeedKind> feedKind(FeedTab tab)
{
    switch (tab) {
    case FeedTab::popular:
        return Domain::FeedKind::popular;
    case FeedTab::newest:
        return Domain::FeedKind::newest;
    case FeedTab::following:
        return Domain::FeedKind::following;
    case FeedTab::featured:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace Presentation
