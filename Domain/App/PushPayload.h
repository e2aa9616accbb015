#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace Domain {

// A push notification's payload as delivered: the platform's "aps" part and the app's "custom" part.
using PushPayload = QJsonObject;

// How the payload's fields are read.
namespace PushPayloadReading {

// "custom" > "a" when both are objects; otherwise the payload's top level.
QJsonObject dataDictionary(const PushPayload& payload);
// Non-empty text as it is, a number as its decimal text (42 and "42" read alike); anything else none.
std::optional<QString> textValue(const QJsonValue& value);
// "aps" > "alert" as text, else "aps" > "alert" > "body", else the data dictionary's "alert", else "".
QString pushText(const PushPayload& payload);

} // namespace PushPayloadReading

} // namespace Domain
