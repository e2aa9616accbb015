/*
 * Implements the template repository on top of TemplateWebService. Each operation reads the
 * account id, builds its request, sends it through the shared MemeAPI, and reads the answer with
 * the reader that matches its format (bare list or envelope). The rows are then mapped to domain
 * templates, pages or topic packs. GIF listings go to GiphyWebService instead. The saved variants
 * look only at the API's saved copy of the page-0 request and yield nothing rather than failing.
 * favorites and submittedTemplates return empty, and setFavorite throws, when nobody is signed in.
 */
#include "DataLayer/Creation/TemplateRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Creation/TemplateWebService.h"

namespace DataLayer {

using Domain::Template;
using Domain::TemplatePage;
namespace Web = TemplateWebService;

namespace {

// Rows that mapTemplate rejects are dropped; the others keep their server order.
QList<Template> templatesOf(const QList<TemplateDTO>& rows)
{
    QList<Template> templates;
    for (const TemplateDTO& row : rows) {
        if (auto mapped = mapTemplate(row))
            templates.append(std::move(*mapped));
    }
    return templates;
}

// More may follow a full page, counted before rows without a usable template are left out.
TemplatePage pageOf(const QList<TemplateDTO>& rows)
{
    // With 25 rows of which 3 do not map, the page holds 22 templates and may have more; with 24
    // rows it never has more, however many of them map.
    return TemplatePage{templatesOf(rows), rows.size() >= TemplateRepositoryImpl::fullPageRows};
}

// Yields nothing when there is no saved copy, when reading it throws APIError, or when no row
// could be read. rowsOf must be the same reader the live call uses for that endpoint. A copy whose
// rows all fail mapTemplate still yields a page, with no templates.
Support::Task<std::optional<TemplatePage>> savedPage(std::shared_ptr<MemeAPI> api, APIRequest request,
                                                     QList<TemplateDTO> (*rowsOf)(const QByteArray&))
{
    const std::optional<QByteArray> copy = co_await api->savedCopy(std::move(request));
    if (!copy)
        co_return std::nullopt;
    QList<TemplateDTO> rows;
    try {
        // Only APIError is caught; any other exception from the reader propagates to the caller.
        rows = rowsOf(*copy);
    } catch (const APIError&) {
        co_return std::nullopt;
    }
    // An empty saved listing counts the same as no copy at all.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return pageOf(rows);
}

} // namespace

TemplateRepositoryImpl::TemplateRepositoryImpl(std::shared_ptr<MemeAPI> api, GiphyWebService giphy,
                                               std::shared_ptr<APICredentialsStore> credentials)
    : m_api(std::move(api)), m_giphy(std::move(giphy)), m_credentials(std::move(credentials))
{
}

std::optional<QString> TemplateRepositoryImpl::accountId() const
{
    // A repository built without a credentials store behaves as if nobody were signed in.
    const auto current = m_credentials ? m_credentials->credentials() : std::nullopt;
    if (!current)
        return std::nullopt;
    return current->accountId;
}

Support::Task<void> TemplateRepositoryImpl::recordUse(qint64 templateId, Domain::TemplateUseKind kind)
{
    const auto api = m_api;
    try {
        co_await api->send(Web::recordUse(templateId, kind));
    } catch (...) {
        // A lost report costs nothing; the caller never hears of it.
    }
}

Support::Task<TemplatePage> TemplateRepositoryImpl::libraryTemplates(int page, Cancel cancel)
{
    const auto api = m_api;
    // The account id is read before the request is built, so a sign-in that happens while this is
    // in flight does not change this request.
    const QByteArray answer = co_await api->send(Web::libraryTemplates(page, accountId()), std::move(cancel));
    co_return pageOf(Web::bareRows(answer));
}

Support::Task<std::optional<TemplatePage>> TemplateRepositoryImpl::savedLibraryTemplates()
{
    // The request is built for page 0 with the current account id, the same one
    // libraryTemplates(0) sends.
    auto saved = savedPage(m_api, Web::libraryTemplates(0, accountId()), &Web::bareRows);
    co_return co_await std::move(saved);
}

Support::Task<TemplatePage> TemplateRepositoryImpl::rankedTemplates(Domain::TemplateSort sort, int page, Cancel cancel)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(Web::rankedTemplates(sort, page, accountId()), std::move(cancel));
    // Ranked listings arrive wrapped in an envelope, unlike the library listing's bare list.
    co_return pageOf(Web::envelopeRows(answer));
}

Support::Task<std::optional<TemplatePage>> TemplateRepositoryImpl::savedRankedTemplates(Domain::TemplateSort sort)
{
    // The envelope reader matches the live rankedTemplates call.
    auto saved = savedPage(m_api, Web::rankedTemplates(sort, 0, accountId()), &Web::envelopeRows);
    co_return co_await std::move(saved);
}

Support::Task<QList<Template>> TemplateRepositoryImpl::promotedTemplates(Cancel cancel)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(Web::promotedTemplates(accountId()), std::move(cancel));
    co_return templatesOf(Web::bareRows(answer));
}

Support::Task<QList<Template>> TemplateRepositoryImpl::searchLibrary(QString query, Cancel cancel)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(Web::searchLibrary(query), std::move(cancel));
    co_return templatesOf(Web::bareRows(answer));
}

Support::Task<QList<Domain::TopicPack>> TemplateRepositoryImpl::topics(Cancel cancel)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(Web::topics(accountId()), std::move(cancel));
    QList<Domain::TopicPack> packs;
    // Topic packs that mapTopicPack rejects (a blank label, or no usable meme) are dropped.
    for (const TopicPackDTO& row : Web::topicRows(answer)) {
        if (auto pack = mapTopicPack(row))
            packs.append(std::move(*pack));
    }
    co_return packs;
}

Support::Task<TemplatePage> TemplateRepositoryImpl::trendingGIFs(int page, Cancel cancel)
{
    // GIF listings never touch MemeAPI; the page number is also passed to mapGIFTemplates along
    // with the answer.
    auto answer = m_giphy.trending(GiphyWebService::Kind::gifs, page, std::move(cancel));
    co_return mapGIFTemplates(co_await std::move(answer), page);
}

Support::Task<TemplatePage> TemplateRepositoryImpl::searchGIFs(QString query, int page, Cancel cancel)
{
    auto answer = m_giphy.search(GiphyWebService::Kind::gifs, std::move(query), page, std::move(cancel));
    co_return mapGIFTemplates(co_await std::move(answer), page);
}

Support::Task<QList<Template>> TemplateRepositoryImpl::favorites(Cancel cancel)
{
    const auto api = m_api;
    const auto account = accountId();
    // The account is checked before any request is built, so a signed-out call costs no network
    // traffic.
    if (!account)
        co_return QList<Template>{};
    const QByteArray answer = co_await api->send(Web::favorites(*account), std::move(cancel));
    co_return templatesOf(Web::envelopeRows(answer));
}

Support::Task<void> TemplateRepositoryImpl::setFavorite(bool favorite, qint64 templateId, Cancel cancel)
{
    const auto api = m_api;
    const auto account = accountId();
    // Thrown from the coroutine body before any request is sent.
    if (!account)
        throw APIError::server(403, QStringLiteral("No account"));
    const QByteArray answer = co_await api->send(Web::setFavorite(favorite, templateId, *account), std::move(cancel));
    // Unlike vote and decide, the answer is passed to checkStatus, so a reply read as a failure
    // can fail this call even after a successful exchange.
    checkStatus(answer);
}

Support::Task<QList<Template>> TemplateRepositoryImpl::submittedTemplates(Cancel cancel)
{
    const auto api = m_api;
    const auto account = accountId();
    if (!account)
        co_return QList<Template>{};
    const QByteArray answer = co_await api->send(Web::submittedTemplates(*account), std::move(cancel));
    co_return templatesOf(Web::envelopeRows(answer));
}

Support::Task<void> TemplateRepositoryImpl::submit(QByteArray imageData, QString title, bool needsApproval, Cancel cancel)
{
    const auto api = m_api;
    // Submitting is allowed while signed out; the account id then goes out as JSON null.
    const QByteArray answer =
        co_await api->send(Web::submit(imageData, title, needsApproval, accountId()), std::move(cancel));
    checkStatus(answer);
}

Support::Task<QList<Template>> TemplateRepositoryImpl::reviewQueue(int page, Cancel cancel)
{
    const auto api = m_api;
    // This request asks for networkOnly, so the review queue is always fetched from the network.
    const QByteArray answer = co_await api->send(Web::reviewQueue(page, accountId()), std::move(cancel));
    co_return templatesOf(Web::envelopeRows(answer));
}

Support::Task<void> TemplateRepositoryImpl::vote(bool approve, qint64 templateId, Cancel cancel)
{
    const auto api = m_api;
    // The answer bytes are discarded.
    co_await api->send(Web::vote(approve, templateId, accountId()), std::move(cancel));
}

Support::Task<void> TemplateRepositoryImpl::decide(bool approve, qint64 templateId, std::optional<QString> title,
                                                   bool demote, Cancel cancel)
{
    const auto api = m_api;
    co_await api->send(Web::decide(approve, templateId, title, demote, accountId()), std::move(cancel));
}

Support::Task<void> TemplateRepositoryImpl::addTextBox(Domain::TemplateTextBox box, qint64 templateId, Cancel cancel)
{
    const auto api = m_api;
    // This request carries no account id.
    const QByteArray answer = co_await api->send(Web::addTextBox(box, templateId), std::move(cancel));
    checkStatus(answer);
}

} // namespace DataLayer
