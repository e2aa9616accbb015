// Push payloads as the server (or anyone able to send one) delivers them: the link they open, their text and
// the attachment they name.
#include "FuzzTarget.h"

#include "Domain/App/DeepLink.h"
#include "Domain/App/PushAttachment.h"
#include "Domain/App/PushPayload.h"

#include <QJsonDocument>
#include <QJsonObject>

DADUZED_FUZZ_TARGET(push_payload)
{
    const QJsonDocument document = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (!document.isObject())
        return 0;
    const Domain::PushPayload payload = document.object();

    (void)Domain::DeepLink::kindOfPush(payload);
    if (const auto link = Domain::DeepLink::push(payload))
        (void)link->tab();
    (void)Domain::PushPayloadReading::pushText(payload);
    const QJsonObject fields = Domain::PushPayloadReading::dataDictionary(payload);
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        (void)Domain::PushPayloadReading::textValue(it.value());
    if (const auto url = Domain::PushAttachment::url(payload)) {
        (void)Domain::PushAttachment::fileExtension(std::nullopt, *url);
        (void)Domain::PushAttachment::fileExtension(Domain::PushPayloadReading::textValue(fields.value(u"mime")), *url);
    }
    return 0;
}
