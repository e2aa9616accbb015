/*
 * Writes a session to its stored JSON form and reads it back. The fields toJson always writes are
 * the ones fromJson reads as required, and the fields it puts only when present are read back as
 * optional.
 */
#include "Domain/Accounts/Session.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

#include <algorithm>

namespace Domain {

QJsonObject Session::toJson() const
{
    // Sorted, so that equal sessions are written alike.
    QList<QString> languages = preferredLanguages.values();
    std::sort(languages.begin(), languages.end());
    QJsonObject o{{"userId", Support::Json::number(userId)},
                  {"acceptedEula", acceptedEula},
                  {"isBanned", isBanned},
                  {"preferredLanguages", QJsonArray::fromStringList(languages)}};
    // Shared by the two optional string fields, which are stored as plain JSON strings.
    const auto text = [](const QString& s) { return QJsonValue(s); };
    Support::Json::putOptional(o, "account", account, [](const Account& a) { return a.toJson(); });
    Support::Json::putOptional(o, "deviceToken", deviceToken, text);
    Support::Json::putOptional(o, "unlinkedTemporaryId", unlinkedTemporaryId, text);
    return o;
}

Session Session::fromJson(const QJsonValue& value)
{
    using namespace Support::Json;
    const QJsonObject o = decode<QJsonObject>(value, {});
    // A set, so a language listed twice in the stored array is kept once.
    QSet<QString> languages;
    for (const QString& language : listWith(requiredValue(o, "preferredLanguages"), "preferredLanguages",
                                            [](const QJsonValue& v) { return decode<QString>(v, "preferredLanguages"); }))
        languages.insert(language);
    // The account is rebuilt through Account::fromJson, the counterpart of the Account::toJson
    // used when writing.
    return Session{
        .userId = required<qint64>(o, "userId"),
        .account = optionalWith(o, "account", Account::fromJson),
        .acceptedEula = required<bool>(o, "acceptedEula"),
        .isBanned = required<bool>(o, "isBanned"),
        .deviceToken = optional<QString>(o, "deviceToken"),
        .preferredLanguages = languages,
        .unlinkedTemporaryId = optional<QString>(o, "unlinkedTemporaryId"),
    };
}

} // namespace Domain
