#pragma once

#include <QString>
#include <QStringList>

namespace Support::Localization {

// A user-visible fixed text. The English text is the key itself; `%1`, `%2`... take the arguments in order.
QString text(const char* key);
QString text(const char* key, const QStringList& arguments);

template<typename... Args>
QString text(const char* key, const Args&... arguments)
{
    return text(key, QStringList{QString(arguments)...});
}

} // namespace Support::Localization
