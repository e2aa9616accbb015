#pragma once

#include "Domain/Accounts/SessionUseCases.h"
#include "Domain/Memes/TemplateRepository.h"

#include <memory>

namespace Domain {

// What a reviewer's approval or rejection came to.
enum class ReviewOutcome {
    // The vote was recorded (also the answer for a GIF, for which nothing is done).
    voted,
    published,
    removed,
};

// Submitting pictures as templates, reviewing what others submitted, sweeping away declined templates and giving
// library templates their caption boxes. Every operation reads the signed-in account anew; without one, every
// right is refused.
class TemplateSubmissionUseCases {
public:
    virtual ~TemplateSubmissionUseCases() = default;

    virtual Support::Task<bool> canReview() = 0;
    // Approvals decide at once instead of counting as a vote.
    virtual Support::Task<bool> decidesDirectly() = 0;
    // True when the template was published at once.
    virtual Support::Task<bool> submit(QByteArray imageData, QString title) = 0;
    // Those awaiting review first.
    virtual Support::Task<QList<Template>> mySubmissions() = 0;
    // Most-accepted first.
    virtual Support::Task<QList<Template>> reviewQueue(int page) = 0;
    virtual Support::Task<ReviewOutcome> approve(Template meme, std::optional<QString> searchText, bool demote) = 0;
    virtual Support::Task<ReviewOutcome> reject(Template meme) = 0;
    virtual Support::Task<bool> rejectsOutright() = 0;
    virtual Support::Task<bool> canRemoveDeclined() = 0;
    // The declined library templates among them, removed, in their order.
    virtual Support::Task<QList<Template>> removeDeclined(QList<Template> templates) = 0;
    virtual Support::Task<bool> setsTemplateBoxes() = 0;
    // Does nothing for a user who may not set boxes.
    virtual Support::Task<void> saveTextBoxes(QList<TemplateTextBox> boxes, qint64 templateId) = 0;
};

class TemplateSubmissionUseCasesImpl final : public TemplateSubmissionUseCases {
public:
    static constexpr int reviewPageSize = 20;

    TemplateSubmissionUseCasesImpl(std::shared_ptr<TemplateRepository> repository,
                                   std::shared_ptr<SessionUseCases> session);

    // At least 2 reviews, of which at most 35 % accept.
    static bool isDeclined(const Template& meme);

    Support::Task<bool> canReview() override;
    Support::Task<bool> decidesDirectly() override;
    Support::Task<bool> submit(QByteArray imageData, QString title) override;
    Support::Task<QList<Template>> mySubmissions() override;
    Support::Task<QList<Template>> reviewQueue(int page) override;
    Support::Task<ReviewOutcome> approve(Template meme, std::optional<QString> searchText, bool demote) override;
    Support::Task<ReviewOutcome> reject(Template meme) override;
    Support::Task<bool> rejectsOutright() override;
    Support::Task<bool> canRemoveDeclined() override;
    Support::Task<QList<Template>> removeDeclined(QList<Template> templates) override;
    Support::Task<bool> setsTemplateBoxes() override;
    Support::Task<void> saveTextBoxes(QList<TemplateTextBox> boxes, qint64 templateId) override;

private:
    // The signed-in account's answer to `right`; false without an account.
    static Support::Task<bool> holds(std::shared_ptr<SessionUseCases> session, bool (*right)(const Account&));

    std::shared_ptr<TemplateRepository> m_repository;
    std::shared_ptr<SessionUseCases> m_session;
};

} // namespace Domain
