/*
 * Declares the final implementation of TemplateUseCases, built on one TemplateRepository that it
 * shares with whoever constructs it. Each operation is an override that returns a Support::Task.
 * Browsing and the saved first page each come in two overloads, one with a TemplateSort and one
 * without.
 */
#pragma once

#include "Domain/Memes/TemplateRepository.h"
#include "Domain/Memes/TemplateUseCases.h"

#include <memory>

namespace Domain {

class TemplateUseCasesImpl final : public TemplateUseCases {
public:
    explicit TemplateUseCasesImpl(std::shared_ptr<TemplateRepository> repository);

    Support::Task<TemplatePage> browse(TemplateKind kind, int page, Cancel cancel = {}) override;
    // Unlike the other operations, this one takes no Cancel. It yields none when there is no saved
    // page.
    Support::Task<std::optional<TemplatePage>> savedFirstPage(TemplateKind kind) override;
    Support::Task<TemplatePage> browse(TemplateKind kind, TemplateSort sort, int page, Cancel cancel = {}) override;
    Support::Task<std::optional<TemplatePage>> savedFirstPage(TemplateKind kind, TemplateSort sort) override;
    Support::Task<TemplatePage> search(TemplateKind kind, QString query, int page, Cancel cancel = {}) override;
    Support::Task<QList<Template>> promoted(Cancel cancel = {}) override;
    Support::Task<QList<Template>> favorites(Cancel cancel = {}) override;
    Support::Task<QList<TopicPack>> topics(Cancel cancel = {}) override;
    Support::Task<void> setFavorite(bool favorite, Template meme, Cancel cancel = {}) override;

private:
    // The only state the object keeps, and it is shared with the caller that passed it in.
    std::shared_ptr<TemplateRepository> m_repository;
};

} // namespace Domain
