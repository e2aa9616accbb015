#pragma once

#include "Domain/Chat/InboxFilter.h"

#include <QLocale>

namespace Domain {

// The inbox's local search over the threads already loaded.
namespace InboxSearch {

// The threads, in their order, that the filter passes and whose title, people's user names or latest message
// contain the query as people of the locale read it (letter case and accents ignored). The query is trimmed
// of white space and "@" at both ends first; an empty query matches every thread.
QList<ChatThread> threads(const QList<ChatThread>& threads, QStringView query, InboxFilter filter,
                          const std::optional<QString>& viewerId, const QLocale& locale = QLocale());

} // namespace InboxSearch

} // namespace Domain
