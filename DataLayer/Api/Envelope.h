#pragma once

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Api/WireReading.h"

#include <QByteArray>
#include <optional>

// The server's answer envelope {"status": {"code": 200, "result": "..."}, "data": ...} and the four answer
// decoders. Every decoder fails only with APIError: `decoding` for unreadable bytes (with the reader's
// description) or a successful envelope without data, `server` for a code other than 200.
namespace DataLayer {

struct EnvelopeStatusDTO {
    FlexibleInt code;
    std::optional<QString> result;
    // "metadata", kept unread: only some answers carry it (the inbox's paging cursor), and a form the reader of
    // such an answer does not expect must not fail the envelope of every other one.
    std::optional<QJsonValue> metadata;

    bool isSuccess() const { return code.value == 200; }
    static EnvelopeStatusDTO fromJson(const QJsonValue& json);
};

template<typename T>
struct EnvelopeDTO {
    EnvelopeStatusDTO status;
    std::optional<T> data;

    static EnvelopeDTO fromJson(const QJsonValue& json)
    {
        const QJsonObject object = Wire::object(json, QStringLiteral("envelope"));
        return EnvelopeDTO{Wire::required<EnvelopeStatusDTO>(object, QStringLiteral("status")),
                           Wire::optional<T>(object, QStringLiteral("data"))};
    }
};

struct StatusOnlyDTO {
    EnvelopeStatusDTO status;
    static StatusOnlyDTO fromJson(const QJsonValue& json);
};

inline const QString noDataInSuccessfulEnvelope = QStringLiteral("No data in a successful envelope");

namespace detail {
// Reads T from the whole answer; a reading failure becomes APIError::decoding.
template<typename T>
T readAnswer(const QByteArray& bytes)
{
    try {
        return Wire::read<T>(Wire::parseAnswer(bytes));
    } catch (const Support::Json::JsonError& error) {
        throw APIError::decoding(error.message());
    }
}
} // namespace detail

// For answers whose data the caller does not read.
void checkStatus(const QByteArray& bytes);
// For endpoints that may answer without an envelope: only a readable status whose code is not 200 fails
// (APIError::server); an answer without one counts as done.
void checkStatusIfReadable(const QByteArray& bytes);

// The whole envelope of an accepted answer, its status (with any metadata) beside the data, which may be missing.
template<typename T>
EnvelopeDTO<T> decodeAcceptedEnvelope(const QByteArray& bytes)
{
    EnvelopeDTO<T> envelope = detail::readAnswer<EnvelopeDTO<T>>(bytes);
    if (!envelope.status.isSuccess())
        throw APIError::server(envelope.status.code.value, envelope.status.result);
    return envelope;
}

template<typename T>
T decodeEnvelope(const QByteArray& bytes)
{
    EnvelopeDTO<T> envelope = decodeAcceptedEnvelope<T>(bytes);
    if (!envelope.data)
        throw APIError::decoding(noDataInSuccessfulEnvelope);
    return std::move(*envelope.data);
}

template<typename T>
std::optional<T> decodeEnvelopeIfPresent(const QByteArray& bytes)
{
    return std::move(decodeAcceptedEnvelope<T>(bytes).data);
}

// A bare answer, without an envelope.
template<typename T>
T decodeJSON(const QByteArray& bytes)
{
    return detail::readAnswer<T>(bytes);
}

} // namespace DataLayer
