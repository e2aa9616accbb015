#pragma once

#include "Domain/Memes/TemplateListing.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <optional>

namespace Domain {

// How every screen asks for templates. Pages are numbered from 0.
class TemplateUseCases {
public:
    using Cancel = Support::CancelToken;
    virtual ~TemplateUseCases() = default;

    // A catalogue in its default order: the library, or the GIF service's trending GIFs.
    virtual Support::Task<TemplatePage> browse(TemplateKind kind, int page, Cancel cancel = {}) = 0;
    virtual Support::Task<std::optional<TemplatePage>> savedFirstPage(TemplateKind kind) = 0;
    // A catalogue in the chosen order; GIFs have only one.
    virtual Support::Task<TemplatePage> browse(TemplateKind kind, TemplateSort sort, int page, Cancel cancel = {}) = 0;
    virtual Support::Task<std::optional<TemplatePage>> savedFirstPage(TemplateKind kind, TemplateSort sort) = 0;
    // Empty or blocked text gives the empty page without a request.
    virtual Support::Task<TemplatePage> search(TemplateKind kind, QString query, int page, Cancel cancel = {}) = 0;
    virtual Support::Task<QList<Template>> promoted(Cancel cancel = {}) = 0;
    virtual Support::Task<QList<Template>> favorites(Cancel cancel = {}) = 0;
    // Today's topic packs, each ready meme's template appearing once.
    virtual Support::Task<QList<TopicPack>> topics(Cancel cancel = {}) = 0;
    // GIFs cannot be favourites: marking one sends nothing.
    virtual Support::Task<void> setFavorite(bool favorite, Template meme, Cancel cancel = {}) = 0;
};

} // namespace Domain
