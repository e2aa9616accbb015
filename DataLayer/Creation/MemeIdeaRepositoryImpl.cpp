/*
 * Asks the app's server, through MemeAPI, for ready memes matching an idea and maps the answer
 * rows into TopicPack::ReadyMeme values. request builds the POST body. memes sends it, decodes the
 * envelope, and passes every failure except cancellation through memeIdeaFailure, which reduces it
 * to a MemeIdeaError kind. Rows that mapReadyMeme rejects are dropped, and an empty result is
 * reported as nothingMade.
 */
#include "DataLayer/Creation/MemeIdeaRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Creation/TemplateWireRecords.h"

namespace DataLayer {

using Domain::MemeIdeaError;

namespace {

// What the caller may see of a failed request: the server's reasons as the domain's errors, nothing else (the
// server's own message is dropped).
MemeIdeaError memeIdeaFailure(const std::exception_ptr& failure)
{
    // Rethrowing the stored exception lets its type be inspected. An APIError with any other kind
    // or code, and any other exception, ends as unavailable.
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::server && error.code() == 2)
            return MemeIdeaError(MemeIdeaError::Kind::refused);
        if (error.kind() == APIError::Kind::server && error.code() == 4)
            return MemeIdeaError(MemeIdeaError::Kind::nothingMade);
    } catch (...) {
    }
    return MemeIdeaError(MemeIdeaError::Kind::unavailable);
}

} // namespace

MemeIdeaRepositoryImpl::MemeIdeaRepositoryImpl(std::shared_ptr<MemeAPI> api, std::function<QString()> language)
    : m_api(std::move(api)), m_language(std::move(language))
{
}

APIRequest MemeIdeaRepositoryImpl::request(const QString& idea, const QString& language, const QList<QString>& seen)
{
    APIRequest::Body body{{QStringLiteral("idea"), JSONValue(idea)}, {QStringLiteral("language"), JSONValue(language)}};
    // An empty seen list omits the "seen" item entirely rather than sending an empty array.
    if (!seen.isEmpty()) {
        JSONValue::Array keys;
        for (const QString& key : seen)
            keys.append(JSONValue(key));
        body.insert(QStringLiteral("seen"), JSONValue::array(keys));
    }
    return APIRequest::post(QStringLiteral("creation/describe.php"), body, timeLimitSeconds);
}

Support::Task<QList<Domain::TopicPack::ReadyMeme>> MemeIdeaRepositoryImpl::memes(QString idea, QList<QString> seen)
{
    const auto api = m_api;
    // The language is asked once per call. Without a function, an empty language is sent.
    APIRequest request = MemeIdeaRepositoryImpl::request(idea, m_language ? m_language() : QString(), seen);
    QList<TopicPackDTO::MemeDTO> rows;
    std::exception_ptr failure;
    try {
        const QByteArray answer = co_await api->send(std::move(request));
        rows = kept(decodeEnvelope<QList<Lossy<TopicPackDTO::MemeDTO>>>(answer));
    } catch (const Support::CancellationError&) {
        // Cancellation is passed on before the catch-all, so it is never turned into unavailable.
        throw Support::CancellationError();
    } catch (...) {
        // The failure is stored and mapped after the try, so the catch-all itself never throws.
        failure = std::current_exception();
    }
    if (failure)
        throw memeIdeaFailure(failure);

    QList<Domain::TopicPack::ReadyMeme> ready;
    for (const TopicPackDTO::MemeDTO& row : rows) {
        // Rows that mapReadyMeme rejects are skipped. If every row is rejected, the empty result
        // below becomes nothingMade.
        if (auto meme = mapReadyMeme(row, idea))
            ready.append(std::move(*meme));
    }
    if (ready.isEmpty())
        throw MemeIdeaError(MemeIdeaError::Kind::nothingMade);
    co_return ready;
}

} // namespace DataLayer
