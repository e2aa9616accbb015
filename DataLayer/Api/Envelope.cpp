#include "DataLayer/Api/Envelope.h"

namespace DataLayer {

EnvelopeStatusDTO EnvelopeStatusDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("status"));
    return EnvelopeStatusDTO{Wire::required<FlexibleInt>(object, QStringLiteral("code")),
                             Wire::optional<QString>(object, QStringLiteral("result"))};
}

StatusOnlyDTO StatusOnlyDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("envelope"));
    return StatusOnlyDTO{Wire::required<EnvelopeStatusDTO>(object, QStringLiteral("status"))};
}

void checkStatus(const QByteArray& bytes)
{
    const StatusOnlyDTO answer = detail::readAnswer<StatusOnlyDTO>(bytes);
    if (!answer.status.isSuccess())
        throw APIError::server(answer.status.code.value, answer.status.result);
}

} // namespace DataLayer
