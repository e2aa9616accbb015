/*
 * Lists reports and the moderation log, and resolves a report, against the moderation endpoints.
 * The list calls decode an optional envelope of lossy rows and keep only the rows their mapper
 * accepts. resolve first sends one combined request; when the server answers HTTP 404, it replays
 * the decision through the older hide and ban requests and returns an empty outcome. Only the
 * combined request yields an outcome decoded from the server.
 */
#include "DataLayer/Moderation/ModerationRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Moderation/AdminWebService.h"
#include "DataLayer/Moderation/ModerationWireRecords.h"

namespace DataLayer {

namespace ModerationWebService {

APIRequest reports(const QString& type, qint64 page)
{
    return APIRequest::get(QStringLiteral("moderation/reports.php"),
                           {{QStringLiteral("type"), type}, {QStringLiteral("page"), QString::number(page)}});
}

APIRequest resolve(const Domain::ModerationTarget& target, const Domain::ModerationDecision& decision)
{
    // Every decision carries the target's id and whether it is a meme or an account; the action
    // and its extra fields follow.
    APIRequest::Body body{{QStringLiteral("target_id"), JSONValue(target.id())},
                          {QStringLiteral("type"), JSONValue(target.asMeme() ? "meme" : "account")}};
    // An absent note is sent as JSON null, so remove and ban always carry the note key.
    const auto note = [](const std::optional<QString>& text) { return text ? JSONValue(*text) : JSONValue::null(); };
    if (const auto* remove = std::get_if<Domain::ModerationDecision::Remove>(&decision.value)) {
        body.insert(QStringLiteral("action"), JSONValue("remove"));
        body.insert(QStringLiteral("reason"), JSONValue(Domain::rawValue(remove->reason)));
        body.insert(QStringLiteral("note"), note(remove->note));
    } else if (const auto* ban = std::get_if<Domain::ModerationDecision::Ban>(&decision.value)) {
        body.insert(QStringLiteral("action"), JSONValue("ban"));
        body.insert(QStringLiteral("reason"), JSONValue(Domain::rawValue(ban->reason)));
        body.insert(QStringLiteral("note"), note(ban->note));
        // remove_meme is sent only with a ban.
        body.insert(QStringLiteral("remove_meme"), JSONValue(ban->removingMeme));
    } else {
        // Any other decision is sent as keep, with no reason or note.
        body.insert(QStringLiteral("action"), JSONValue("keep"));
    }
    return APIRequest::post(QStringLiteral("moderation/resolve.php"), body);
}

APIRequest actions(qint64 page)
{
    return APIRequest::get(QStringLiteral("moderation/actions.php"), {{QStringLiteral("page"), QString::number(page)}});
}

APIRequest hideMeme(const QString& memeId)
{
    // A GET with the meme id in the query, under the network-only cache policy, like boost.
    return APIRequest::get(QStringLiteral("hide.php"), {{QStringLiteral("meme_id"), memeId}},
                           APIRequest::CachePolicy::networkOnly, std::nullopt, true);
}

} // namespace ModerationWebService

namespace {

template<typename Mapped, typename Record>
QList<Mapped> mappedModerationRows(const std::optional<QList<Lossy<Record>>>& rows,
                                   std::optional<Mapped> (*map)(const Record&))
{
    QList<Mapped> mapped;
    // No envelope gives an empty list rather than an error.
    if (!rows)
        return mapped;
    for (const Record& row : kept(*rows)) {
        // Rows the mapper returns none for are dropped silently.
        if (std::optional<Mapped> value = map(row))
            mapped.append(std::move(*value));
    }
    return mapped;
}

// The older separate requests; their answers count only when they carry a refusing status.
Support::Task<void> sendModerationFallback(std::shared_ptr<MemeAPI> api, APIRequest request)
{
    const QByteArray answer = co_await api->send(request);
    checkStatusIfReadable(answer);
}

} // namespace

ModerationRepositoryImpl::ModerationRepositoryImpl(std::shared_ptr<MemeAPI> api,
                                                   std::shared_ptr<APICredentialsStore> credentials)
    : m_api(std::move(api)), m_credentials(std::move(credentials))
{
}

Support::Task<QList<Domain::ReportedMeme>> ModerationRepositoryImpl::reportedMemes(qint64 page)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(ModerationWebService::reports(QStringLiteral("meme"), page));
    co_return mappedModerationRows(decodeEnvelopeIfPresent<QList<Lossy<ReportedItemDTO>>>(answer), &mapReportedMeme);
}

Support::Task<QList<Domain::ReportedAccount>> ModerationRepositoryImpl::reportedAccounts(qint64 page)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(ModerationWebService::reports(QStringLiteral("account"), page));
    co_return mappedModerationRows(decodeEnvelopeIfPresent<QList<Lossy<ReportedItemDTO>>>(answer), &mapReportedAccount);
}

Support::Task<Domain::ModerationOutcome> ModerationRepositoryImpl::resolve(Domain::ModerationTarget target,
                                                                           Domain::ModerationDecision decision)
{
    const auto api = m_api;
    const auto credentials = m_credentials;
    const APIRequest request = ModerationWebService::resolve(target, decision);
    bool missingEndpoint = false;
    try {
        const QByteArray answer = co_await api->send(request);
        co_return mapModerationOutcome(decodeEnvelopeIfPresent<ModerationOutcomeDTO>(answer));
    } catch (const APIError& error) {
        // Only an HTTP 404 means the combined endpoint is missing; any other failure, including
        // other HTTP statuses, reaches the caller.
        if (error.kind() != APIError::Kind::http || error.code() != 404)
            throw;
        // C++ forbids co_await inside a catch handler, so the 404 is only noted here and the
        // fallback requests are sent after the handler.
        missingEndpoint = true;
    }
    Q_ASSERT(missingEndpoint);
    const QString targetId = target.id();
    if (std::holds_alternative<Domain::ModerationDecision::Remove>(decision.value)) {
        // A removal becomes a hide request for the target's id.
        co_await sendModerationFallback(api, ModerationWebService::hideMeme(targetId));
    } else if (const auto* ban = std::get_if<Domain::ModerationDecision::Ban>(&decision.value)) {
        const bool removingMeme = ban->removingMeme;
        const std::optional<Domain::Account> banned = target.account();
        const std::optional<QString> moderatorId = accountIdOf(credentials->credentials());
        // Without the target's account or a signed-in moderator, nothing is sent, and the empty
        // outcome is still returned.
        if (banned && moderatorId) {
            co_await sendModerationFallback(api, AdminWebService::ban(banned->id, *moderatorId));
            // The meme is hidden only after the ban request returned without throwing, and only
            // when the target is a meme; an account target is banned alone.
            if (removingMeme && target.asMeme())
                co_await sendModerationFallback(api, ModerationWebService::hideMeme(targetId));
        }
    }
    // Keep decisions reach here with no request sent; every fallback path ends with a default
    // outcome.
    co_return Domain::ModerationOutcome{};
}

Support::Task<QList<Domain::ModerationLogEntry>> ModerationRepositoryImpl::log(qint64 page)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(ModerationWebService::actions(page));
    co_return mappedModerationRows(decodeEnvelopeIfPresent<QList<Lossy<ModerationActionDTO>>>(answer),
                                   &mapModerationLogEntry);
}

} // namespace DataLayer
