#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "DataLayer/Creation/GiphyWebService.h"
#include "Domain/Memes/TemplateRepository.h"

#include <memory>

namespace DataLayer {

// The template library on the app's server and the GIF service's GIFs as templates. Every operation reads the
// signed-in account id once, from the credentials store, before it builds its request.
class TemplateRepositoryImpl final : public Domain::TemplateRepository {
public:
    // A listing page holding more rows than this may have a next page.
    static constexpr int fullPageRows = 25;

    TemplateRepositoryImpl(std::shared_ptr<MemeAPI> api, GiphyWebService giphy,
                           std::shared_ptr<APICredentialsStore> credentials);

    // Sends the report and swallows every failure.
    Support::Task<void> recordUse(qint64 templateId, Domain::TemplateUseKind kind) override;

    Support::Task<Domain::TemplatePage> libraryTemplates(int page, Cancel cancel = {}) override;
    Support::Task<std::optional<Domain::TemplatePage>> savedLibraryTemplates() override;
    Support::Task<Domain::TemplatePage> rankedTemplates(Domain::TemplateSort sort, int page, Cancel cancel = {}) override;
    Support::Task<std::optional<Domain::TemplatePage>> savedRankedTemplates(Domain::TemplateSort sort) override;
    Support::Task<QList<Domain::Template>> promotedTemplates(Cancel cancel = {}) override;
    Support::Task<QList<Domain::Template>> searchLibrary(QString query, Cancel cancel = {}) override;
    Support::Task<QList<Domain::TopicPack>> topics(Cancel cancel = {}) override;
    Support::Task<Domain::TemplatePage> trendingGIFs(int page, Cancel cancel = {}) override;
    Support::Task<Domain::TemplatePage> searchGIFs(QString query, int page, Cancel cancel = {}) override;
    // Empty, without a request, when nobody is signed in.
    Support::Task<QList<Domain::Template>> favorites(Cancel cancel = {}) override;
    // Fails with APIError::server 403 "No account", without a request, when nobody is signed in.
    Support::Task<void> setFavorite(bool favorite, qint64 templateId, Cancel cancel = {}) override;
    // Empty, without a request, when nobody is signed in.
    Support::Task<QList<Domain::Template>> submittedTemplates(Cancel cancel = {}) override;
    Support::Task<void> submit(QByteArray imageData, QString title, bool needsApproval, Cancel cancel = {}) override;
    Support::Task<QList<Domain::Template>> reviewQueue(int page, Cancel cancel = {}) override;
    // The answer is not read: only a failed exchange fails.
    Support::Task<void> vote(bool approve, qint64 templateId, Cancel cancel = {}) override;
    // The answer is not read: only a failed exchange fails.
    Support::Task<void> decide(bool approve, qint64 templateId, std::optional<QString> title, bool demote,
                               Cancel cancel = {}) override;
    Support::Task<void> addTextBox(Domain::TemplateTextBox box, qint64 templateId, Cancel cancel = {}) override;

private:
    std::optional<QString> accountId() const;

    std::shared_ptr<MemeAPI> m_api;
    GiphyWebService m_giphy;
    std::shared_ptr<APICredentialsStore> m_credentials;
};

} // namespace DataLayer
