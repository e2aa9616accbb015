#pragma once

#include "Domain/Memes/TemplateUseReporting.h"
#include "Support/Async/Cancellation.h"

#include <optional>

namespace Domain {

// The template library on the app's server and the GIF service's GIFs, as templates. Pages are numbered from 0;
// the signed-in user is the account whose credentials the data layer holds. Implemented by the data layer.
class TemplateRepository : public TemplateUseReporting {
public:
    using Cancel = Support::CancelToken;

    // The library in the server's default order.
    virtual Support::Task<TemplatePage> libraryTemplates(int page, Cancel cancel = {}) = 0;
    // The first library page as last received and kept; none when nothing is kept. Never fails.
    virtual Support::Task<std::optional<TemplatePage>> savedLibraryTemplates() = 0;
    virtual Support::Task<TemplatePage> rankedTemplates(TemplateSort sort, int page, Cancel cancel = {}) = 0;
    // Never fails.
    virtual Support::Task<std::optional<TemplatePage>> savedRankedTemplates(TemplateSort sort) = 0;
    virtual Support::Task<QList<Template>> promotedTemplates(Cancel cancel = {}) = 0;
    // Every matching library template, in one list.
    virtual Support::Task<QList<Template>> searchLibrary(QString query, Cancel cancel = {}) = 0;
    // Today's topic packs, in the server's order.
    virtual Support::Task<QList<TopicPack>> topics(Cancel cancel = {}) = 0;
    virtual Support::Task<TemplatePage> trendingGIFs(int page, Cancel cancel = {}) = 0;
    virtual Support::Task<TemplatePage> searchGIFs(QString query, int page, Cancel cancel = {}) = 0;
    virtual Support::Task<QList<Template>> favorites(Cancel cancel = {}) = 0;
    virtual Support::Task<void> setFavorite(bool favorite, qint64 templateId, Cancel cancel = {}) = 0;
    // Decided or not; those still waiting have `isAwaitingReview` set.
    virtual Support::Task<QList<Template>> submittedTemplates(Cancel cancel = {}) = 0;
    // Without approval the template is published at once, otherwise it waits for review.
    virtual Support::Task<void> submit(QByteArray imageData, QString title, bool needsApproval, Cancel cancel = {}) = 0;
    // Submitted templates waiting for review, each with its reviews so far.
    virtual Support::Task<QList<Template>> reviewQueue(int page, Cancel cancel = {}) = 0;
    virtual Support::Task<void> vote(bool approve, qint64 templateId, Cancel cancel = {}) = 0;
    // Approving publishes (under `title` when given, lower in the listings with `demote`); otherwise removes.
    virtual Support::Task<void> decide(bool approve, qint64 templateId, std::optional<QString> title, bool demote,
                                       Cancel cancel = {}) = 0;
    virtual Support::Task<void> addTextBox(TemplateTextBox box, qint64 templateId, Cancel cancel = {}) = 0;
};

} // namespace Domain
