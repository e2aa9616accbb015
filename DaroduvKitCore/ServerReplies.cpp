/*
 * Decodes server reply bodies into typed records and throws DecodingError on any shape mismatch.
 * replyObject parses the bytes and requires a top-level object, and each decode starts from it.
 * requiredText enforces mandatory strings. isAbsent treats a missing key and null alike for
 * optional fields, and free-form maps go through decodeJSONObject or decodeTextObject.
 */
#include "DaroduvKitCore/ServerReplies.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace DaroduvKitCore {

namespace {

// A missing key and a wrong type get different messages; null counts as "not a string".
QString requiredText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        throw DecodingError(QStringLiteral("key \"%1\" not found").arg(key));
    if (!value.isString())
        throw DecodingError(QStringLiteral("\"%1\" is not a string").arg(key));
    return value.toString();
}

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

// The key only names the field in error messages. An empty object gives an empty map, and one
// non-string value fails the whole map.
QMap<QString, QString> decodeTextObject(const QJsonValue& json, const QString& key)
{
    if (!json.isObject())
        throw DecodingError(QStringLiteral("\"%1\" is not an object").arg(key));
    QMap<QString, QString> texts;
    const QJsonObject object = json.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            throw DecodingError(QStringLiteral("a value of \"%1\" is not a string").arg(key));
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

QJsonObject replyObject(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("the data is not valid JSON: ") + error.errorString());
    if (!document.isObject())
        throw DecodingError(QStringLiteral("the reply is not a JSON object"));
    return document.object();
}

// "error" must be present and an object, so null fails as "not an object". "message" and "details"
// may be missing or null and then stay unset.
ErrorResponse ErrorResponse::decode(const QByteArray& body)
{
    const QJsonObject object = replyObject(body);
    const QJsonValue inner = object.value(QStringLiteral("error"));
    if (inner.isUndefined())
        throw DecodingError(QStringLiteral("key \"error\" not found"));
    if (!inner.isObject())
        throw DecodingError(QStringLiteral("\"error\" is not an object"));
    const QJsonObject record = inner.toObject();
    ErrorResponse response;
    response.error.code = requiredText(record, QStringLiteral("code"));
    const QJsonValue message = record.value(QStringLiteral("message"));
    if (!isAbsent(message)) {
        if (!message.isString())
            throw DecodingError(QStringLiteral("\"message\" is not a string"));
        response.error.message = message.toString();
    }
    const QJsonValue details = record.value(QStringLiteral("details"));
    if (!isAbsent(details))
        response.error.details = decodeJSONObject(details, QStringLiteral("details"));
    return response;
}

SearchAdsTokenResponse SearchAdsTokenResponse::decode(const QByteArray& body)
{
    return SearchAdsTokenResponse{requiredText(replyObject(body), QStringLiteral("status"))};
}

RemoteConfigResponse RemoteConfigResponse::decode(const QByteArray& body)
{
    const QJsonObject object = replyObject(body);
    RemoteConfigResponse response;
    // Only a missing "params" key is refused here; a null value is left for decodeJSONObject to
    // judge.
    const QJsonValue params = object.value(QStringLiteral("params"));
    if (params.isUndefined())
        throw DecodingError(QStringLiteral("key \"params\" not found"));
    response.params = decodeJSONObject(params, QStringLiteral("params"));

    // A null "experiments" reaches decodeTextObject and fails there as not an object.
    const QJsonValue experiments = object.value(QStringLiteral("experiments"));
    if (experiments.isUndefined())
        throw DecodingError(QStringLiteral("key \"experiments\" not found"));
    response.experiments = decodeTextObject(experiments, QStringLiteral("experiments"));

    const QJsonValue ttl = object.value(QStringLiteral("ttlSeconds"));
    if (!isAbsent(ttl)) {
        // Accepts only a JSON number that is whole and whose magnitude stays below 2^63, so the
        // cast fits qint64. Example: 3600 is kept, while 3600.5 and the string "3600" throw.
        const double seconds = ttl.toDouble(std::nan(""));
        if (!ttl.isDouble() || std::trunc(seconds) != seconds || std::abs(seconds) >= 9.2233720368547758e18)
            throw DecodingError(QStringLiteral("\"ttlSeconds\" is not an integer"));
        response.ttlSeconds = static_cast<qint64>(seconds);
    }
    return response;
}

} // namespace DaroduvKitCore
