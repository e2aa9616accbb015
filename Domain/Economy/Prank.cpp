#include "Domain/Economy/Prank.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

namespace Domain {

using namespace Support::Json;

QJsonObject Prank::toJson() const
{
    QJsonObject o{{"kind", kind}, {"until", date(until, "until")}};
    putOptional(o, "byName", byName, [](const QString& s) { return QJsonValue(s); });
    return o;
}

Prank Prank::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    return Prank{required<QString>(o, "kind"), required<Support::Date>(o, "until"), optional<QString>(o, "byName")};
}

} // namespace Domain
