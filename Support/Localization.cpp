#include "Support/Localization.h"

#include <QCoreApplication>

namespace Support::Localization {

QString text(const char* key)
{
    // A translator installed by a program can supply other languages; without one the key is the text.
    return QCoreApplication::translate("Daduzed", key);
}

QString text(const char* key, const QStringList& arguments)
{
    QString result = text(key);
    for (const QString& argument : arguments)
        result = result.arg(argument);
    return result;
}

} // namespace Support::Localization
