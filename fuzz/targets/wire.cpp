// Server answers: lenient reading with the envelope, every wire record the app decodes, and the mapping of the
// records to the app's values.
#include "FuzzTarget.h"

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Accounts/ServerEmoji.h"
#include "DataLayer/Accounts/SessionRepositoryImpl.h"
#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Api/ServerDate.h"
#include "DataLayer/Creation/GiphyListDTO.h"
#include "DataLayer/Creation/GiphyWebService.h"
#include "DataLayer/Creation/TemplateWireRecords.h"
#include "DataLayer/Wire/AwardSummaryDTO.h"
#include "DataLayer/Wire/MediaURLDTO.h"

namespace {

using namespace DataLayer;

// Runs one decoding; APIError is how an answer that cannot be read is reported.
template<typename Decode>
void answer(Decode decode)
{
    try {
        decode();
    } catch (const APIError&) {
    }
}

} // namespace

DADUZED_FUZZ_TARGET(wire)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    answer([&] { checkStatus(bytes); });
    answer([&] { (void)mapAccount(decodeEnvelope<AccountDTO>(bytes)); });
    answer([&] { (void)mapAccountRows(decodeEnvelopeIfPresent<QList<Lossy<UserRowDTO>>>(bytes)); });
    answer([&] { (void)decodeJSON<DeviceUserDTO>(bytes); });
    answer([&] {
        for (const TemplateDTO& row : kept(decodeJSON<QList<Lossy<TemplateDTO>>>(bytes)))
            (void)mapTemplate(row);
    });
    answer([&] {
        for (const TemplateDTO& row : kept(decodeEnvelope<QList<Lossy<TemplateDTO>>>(bytes)))
            (void)mapTemplate(row);
    });
    answer([&] {
        for (const TopicPackDTO& row : kept(decodeEnvelope<QList<Lossy<TopicPackDTO>>>(bytes)))
            (void)mapTopicPack(row);
    });
    answer([&] {
        for (const TopicPackDTO::MemeDTO& row : kept(decodeEnvelope<QList<Lossy<TopicPackDTO::MemeDTO>>>(bytes)))
            (void)mapReadyMeme(row, QStringLiteral("GIF"));
    });
    answer([&] { (void)decodeEnvelope<QList<QString>>(bytes); });
    answer([&] {
        const GiphyListDTO list = decodeJSON<GiphyListDTO>(bytes);
        (void)mapGIFTemplates(list, 2);
        (void)mapGIFStickers(list, 2);
    });
    answer([&] { (void)decodeEnvelope<AwardSummaryDTO>(bytes); });
    answer([&] { (void)decodeEnvelope<MediaURLDTO>(bytes); });

    // Texts the records hold are read further: server dates and emoji.
    const QString text = Fuzz::text(data, size);
    (void)parseServerDate(text);
    (void)decodeServerEmoji(text);
    return 0;
}
