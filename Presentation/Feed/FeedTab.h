#pragma once

#include "Domain/Feed/FeedKind.h"

#include <QList>
#include <QString>
#include <optional>

namespace Presentation {

// The feed screen's tabs, in their order. Raw texts "popular", "new", "following", "featured".
enum class FeedTab { popular, newest, following, featured };

QString rawValue(FeedTab tab);
// Exact and case-sensitive.
std::optional<FeedTab> feedTab(QStringView rawValue);
const QList<FeedTab>& allFeedTabs();
// The numbered feed the tab shows; none for the featured tab, which shows featured drops.
std::optional<Domain::FeedKind> feedKind(FeedTab tab);

} // namespace Presentation
