/*
 * Writes a PixelSize as a JSON object with "width" and "height" numbers and reads it back,
 * requiring both keys as integers.
 */
#include "Domain/Memes/PixelSize.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

namespace Domain {

using namespace Support::Json;

QJsonObject PixelSize::toJson() const
{
    return QJsonObject{{"width", number(width)}, {"height", number(height)}};
}

PixelSize PixelSize::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    return PixelSize{required<qint64>(o, "width"), required<qint64>(o, "height")};
}

} // namespace Domain
