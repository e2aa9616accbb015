#pragma once

#include <QLocale>
#include <QString>

namespace Support::Text {

// A whole number as people of the locale write it, with their digit grouping ("12,345" in English,
// "12.345" in German). ICU's number formatter; the app's locale by default.
QString formattedInteger(qint64 value, const QLocale& locale = QLocale());

} // namespace Support::Text
