// A settings suite's file as another program (or an older version) left it, and the records kept in it.
#include "FuzzTarget.h"

#include "DataLayer/Creation/CreationPreferences.h"
#include "Platform/Settings.h"

#include <QJsonDocument>
#include <QJsonObject>

DADUZED_FUZZ_TARGET(settings)
{
    // The last caption style is a JSON record stored as bytes; the whole input may be such a record.
    (void)DataLayer::UserDefaultsTextStyleMemory::style(Fuzz::bytes(data, size));

    const Platform::Settings settings(Fuzz::scratchFile(data, size, QStringLiteral("settings.json")));
    QStringList keys = QJsonDocument::fromJson(Fuzz::bytes(data, size)).object().keys();
    keys.append(DataLayer::UserDefaultsTextStyleMemory::key);
    // Reading never fails: a value of another kind reads as absent.
    for (const QString& key : keys.mid(0, 64)) {
        (void)settings.contains(key);
        (void)settings.value(key);
        (void)settings.text(key);
        (void)settings.booleanValue(key);
        (void)settings.integerValue(key);
        (void)settings.realValue(key);
        (void)settings.date(key);
        (void)settings.dictionary(key);
        (void)settings.array(key);
        if (const auto bytes = settings.bytes(key))
            (void)DataLayer::UserDefaultsTextStyleMemory::style(*bytes);
    }
    return 0;
}
