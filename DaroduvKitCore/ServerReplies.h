#pragma once

#include "DaroduvKitCore/JSONValue.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace DaroduvKitCore {

// The body of a failed request: {"error": {"code", "message"?, "details"?}}.
struct ErrorResponse {
    struct Inner {
        QString code;
        std::optional<QString> message;
        std::optional<QMap<QString, JSONValue>> details;
    };
    Inner error;

    // Throws DecodingError.
    static ErrorResponse decode(const QByteArray& body);
};

// The attribution endpoint's reply: {"status"}.
struct SearchAdsTokenResponse {
    QString status;
    static SearchAdsTokenResponse decode(const QByteArray& body);
};

// The remote-configuration endpoint's reply: {"params", "experiments", "ttlSeconds"?}.
struct RemoteConfigResponse {
    QMap<QString, JSONValue> params;
    QMap<QString, QString> experiments;
    std::optional<qint64> ttlSeconds;
    static RemoteConfigResponse decode(const QByteArray& body);
};

// An object whose every value is a text (experiment variants); throws DecodingError otherwise.
QMap<QString, QString> decodeTextObject(const QJsonValue& json, const QString& key);

// The JSON object of a reply; throws DecodingError when the bytes are not one.
QJsonObject replyObject(const QByteArray& body);

} // namespace DaroduvKitCore
