/*
 * Reads the status part of the server's envelope and turns a code other than 200 into
 * APIError::server carrying the envelope's result text.
 */
#include "DataLayer/Api/Envelope.h"

namespace DataLayer {

EnvelopeStatusDTO EnvelopeStatusDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("status"));
    // Only code is required; a missing result or metadata leaves that field none.
    return EnvelopeStatusDTO{Wire::required<FlexibleInt>(object, QStringLiteral("code")),
                             Wire::optional<QString>(object, QStringLiteral("result")),
                             Wire::optional<QJsonValue>(object, QStringLiteral("metadata"))};
}

StatusOnlyDTO StatusOnlyDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("envelope"));
    return StatusOnlyDTO{Wire::required<EnvelopeStatusDTO>(object, QStringLiteral("status"))};
}

void checkStatus(const QByteArray& bytes)
{
    const StatusOnlyDTO answer = detail::readAnswer<StatusOnlyDTO>(bytes);
    // An unreadable answer has already failed inside readAnswer as APIError::decoding.
    if (!answer.status.isSuccess())
        throw APIError::server(answer.status.code.value, answer.status.result);
}

void checkStatusIfReadable(const QByteArray& bytes)
{
    std::optional<StatusOnlyDTO> answer;
    try {
        answer = detail::readAnswer<StatusOnlyDTO>(bytes);
    } catch (const APIError&) {
        return; // no readable status: nothing says these endpoints always send one
    }
    if (!answer->status.isSuccess())
        throw APIError::server(answer->status.code.value, answer->status.result);
}

} // namespace DataLayer
