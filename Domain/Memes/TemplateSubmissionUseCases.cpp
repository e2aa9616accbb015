/*
 * Decides what the signed-in account may do with submitted templates and turns approvals and
 * rejections into either a vote or a direct decision sent to the repository. Every rights question
 * goes through holds, which restores the session on each call and applies one of the account
 * predicates. Approving publishes at once for moderators and administrators, or after more than 5
 * listed reviews with at least 75 % accepting. Rejecting removes at once for moderators, or after
 * at least 2 rejections with none accepting. Each coroutine copies the repository pointer before
 * its first suspension.
 */
#include "Domain/Memes/TemplateSubmissionUseCases.h"

#include "Support/Text/Trimming.h"

#include <algorithm>

namespace Domain {

namespace {
// Plain functions, so they can be passed to holds as function pointers.
bool submissionReviews(const Account& a) { return a.reviewsTemplates(); }
bool submissionDecidesDirectly(const Account& a) { return a.isModerator || a.isAdmin(); }
bool submissionRejectsOutright(const Account& a) { return a.isModerator; }
// Administrators publish without review, remove declined templates and set template boxes; a moderator's own
// submission still waits for review.
bool submissionAdministers(const Account& a) { return a.isAdmin(); }

// Counts only the reviews the template was listed with.
qsizetype submissionAcceptingReviews(const Template& meme)
{
    return std::count_if(meme.reviews.begin(), meme.reviews.end(), [](const TemplateReview& r) { return r.isAccepted; });
}
} // namespace

TemplateSubmissionUseCasesImpl::TemplateSubmissionUseCasesImpl(std::shared_ptr<TemplateRepository> repository,
                                                               std::shared_ptr<SessionUseCases> session)
    : m_repository(std::move(repository)), m_session(std::move(session))
{
}

bool TemplateSubmissionUseCasesImpl::isDeclined(const Template& meme)
{
    // For example 3 reviews with 1 accepting give 0.33 and count as declined; 2 reviews with 1
    // accepting give 0.5 and do not.
    return meme.reviews.size() >= 2 && meme.acceptedShare().value_or(0) <= 0.35;
}

Support::Task<bool> TemplateSubmissionUseCasesImpl::holds(std::shared_ptr<SessionUseCases> session,
                                                          bool (*right)(const Account&))
{
    // The session is restored anew on every check, so a change of account takes effect at the next
    // call.
    const Session current = co_await session->restore();
    co_return current.account && right(*current.account);
}

Support::Task<bool> TemplateSubmissionUseCasesImpl::canReview()
{
    return holds(m_session, submissionReviews);
}

Support::Task<bool> TemplateSubmissionUseCasesImpl::decidesDirectly()
{
    return holds(m_session, submissionDecidesDirectly);
}

Support::Task<bool> TemplateSubmissionUseCasesImpl::rejectsOutright()
{
    return holds(m_session, submissionRejectsOutright);
}

Support::Task<bool> TemplateSubmissionUseCasesImpl::canRemoveDeclined()
{
    // Removing declined templates and setting boxes share the administrator predicate.
    return holds(m_session, submissionAdministers);
}

Support::Task<bool> TemplateSubmissionUseCasesImpl::setsTemplateBoxes()
{
    return holds(m_session, submissionAdministers);
}

Support::Task<bool> TemplateSubmissionUseCasesImpl::submit(QByteArray imageData, QString title)
{
    // The local copy keeps the repository alive across the suspensions below even if this object
    // is destroyed meanwhile.
    const auto repository = m_repository;
    const bool publishes = co_await holds(m_session, submissionAdministers);
    // Administrators send needsApproval false and publish at once; everyone else waits for review.
    // The title is sent trimmed of whitespace and newlines.
    co_await repository->submit(imageData, Support::Text::trimmedWhitespaceAndNewlines(title), !publishes);
    co_return publishes;
}

Support::Task<QList<Template>> TemplateSubmissionUseCasesImpl::mySubmissions()
{
    const auto repository = m_repository;
    QList<Template> templates = co_await repository->submittedTemplates();
    // A stable partition keeps the server's order within the waiting and the decided groups.
    std::stable_partition(templates.begin(), templates.end(), [](const Template& t) { return t.isAwaitingReview; });
    co_return templates;
}

Support::Task<QList<Template>> TemplateSubmissionUseCasesImpl::reviewQueue(int page)
{
    const auto repository = m_repository;
    QList<Template> templates = co_await repository->reviewQueue(page);
    // Descending by accepting reviews, ties keeping the server's order; the counts are recomputed
    // for every comparison.
    std::stable_sort(templates.begin(), templates.end(), [](const Template& a, const Template& b) {
        return submissionAcceptingReviews(a) > submissionAcceptingReviews(b);
    });
    co_return templates;
}

Support::Task<ReviewOutcome> TemplateSubmissionUseCasesImpl::approve(Template meme, std::optional<QString> searchText,
                                                                     bool demote)
{
    const auto id = meme.libraryId();
    // GIF-service templates have no library id.
    if (!id)
        co_return ReviewOutcome::voted; // GIF-service templates are never reviewed
    const auto repository = m_repository;
    if (co_await holds(m_session, submissionDecidesDirectly)) {
        // A direct decision publishes under the given search text, falling back to the template's
        // own title.
        co_await repository->decide(true, *id, searchText.value_or(meme.title), demote);
        co_return ReviewOutcome::published;
    }
    // The reviews counted are those the template was listed with; this approval is not among them.
    if (meme.reviews.size() > 5 && meme.acceptedShare().value_or(0) >= 0.75) {
        co_await repository->decide(true, *id, meme.title, false);
        co_return ReviewOutcome::published;
    }
    co_await repository->vote(true, *id);
    co_return ReviewOutcome::voted;
}

Support::Task<ReviewOutcome> TemplateSubmissionUseCasesImpl::reject(Template meme)
{
    const auto id = meme.libraryId();
    if (!id)
        co_return ReviewOutcome::voted;
    const auto repository = m_repository;
    const bool outright = co_await holds(m_session, submissionRejectsOutright);
    const qsizetype accepting = submissionAcceptingReviews(meme);
    const qsizetype rejections = meme.reviews.size() - accepting;
    // For example 2 rejections with no acceptance remove the template; 2 rejections and 1
    // acceptance only vote.
    if (outright || (rejections >= 2 && accepting == 0)) {
        co_await repository->decide(false, *id, std::nullopt, false);
        co_return ReviewOutcome::removed;
    }
    co_await repository->vote(false, *id);
    co_return ReviewOutcome::voted;
}

Support::Task<QList<Template>> TemplateSubmissionUseCasesImpl::removeDeclined(QList<Template> templates)
{
    const auto repository = m_repository;
    QList<Template> removed;
    // Without administrator rights nothing is sent and the empty list comes back.
    if (!co_await holds(m_session, submissionAdministers))
        co_return removed;
    for (const Template& meme : templates) {
        const auto id = meme.libraryId();
        if (!id || !isDeclined(meme))
            continue;
        // Decisions go out one at a time in list order; a failing one ends the operation with its
        // error, and those sent before it stay decided on the server.
        co_await repository->decide(false, *id, std::nullopt, false);
        removed.append(meme);
    }
    co_return removed;
}

Support::Task<void> TemplateSubmissionUseCasesImpl::saveTextBoxes(QList<TemplateTextBox> boxes, qint64 templateId)
{
    const auto repository = m_repository;
    if (!co_await holds(m_session, submissionAdministers))
        co_return;
    // One request per box, sent one after another in list order.
    for (const TemplateTextBox& box : boxes)
        co_await repository->addTextBox(box, templateId);
}

} // namespace Domain
