/*
 * Holds the picture, title and phase of one template submission, plus the list of the user's
 * earlier submissions. `submit` moves the phase to sending and awaits the use case. It then ends
 * in sent, in failed, or in the earlier phase on cancellation, and after a success it refreshes
 * the list. Each list refresh carries a generation number so that only the newest answer is shown.
 * Every coroutine checks the shared `m_alive` flag after awaiting.
 */
#include "Presentation/Creation/SubmitTemplateViewModel.h"
#include "Presentation/Creation/TemplateForView.h"

#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"
#include "Support/Text/Trimming.h"

namespace Presentation {

using Domain::Template;
using Support::Observation::assign;
using Support::Observation::derive;

SubmitTemplateViewModel::SubmitTemplateViewModel(std::shared_ptr<Domain::TemplateSubmissionUseCases> submissions,
                                                 const QString& title, QObject* parent)
    : QObject(parent), m_submissions(std::move(submissions))
{
    using Self = SubmitTemplateViewModel;
    // Ties `canSubmitChanged` to the three signals of the inputs `canSubmit` reads.
    derive(this, {&Self::imageDataChanged, &Self::titleChanged, &Self::phaseChanged}, &Self::canSubmitChanged);
    setTitle(Support::Text::trimmedWhitespaceAndNewlines(title));
}

SubmitTemplateViewModel::~SubmitTemplateViewModel()
{
    *m_alive = false;
}

void SubmitTemplateViewModel::setImageData(const std::optional<QByteArray>& imageData)
{
    assign(this, m_imageData, imageData, &SubmitTemplateViewModel::imageDataChanged);
}

void SubmitTemplateViewModel::setTitle(const QString& title)
{
    assign(this, m_title, title, &SubmitTemplateViewModel::titleChanged);
}

void SubmitTemplateViewModel::setPhase(Phase phase)
{
    assign(this, m_phase, phase, &SubmitTemplateViewModel::phaseChanged);
}

bool SubmitTemplateViewModel::canSubmit() const
{
    // Only the phase's kind matters here: while `sending`, a second submission is refused.
    return m_imageData && !Support::Text::isBlank(m_title) && m_phase.kind != Phase::Kind::sending;
}

Support::Task<void> SubmitTemplateViewModel::submit()
{
    if (!canSubmit())
        co_return;
    // Copied into the coroutine, so edits made during the await do not change what was sent.
    const QByteArray image = *m_imageData;
    // As typed: the use case trims it.
    const QString title = m_title;
    const auto alive = m_alive;
    const auto submissions = m_submissions;
    // Kept so a cancelled submission can restore it; for example, `failed` from an earlier attempt
    // stays `failed`.
    const Phase before = m_phase;
    setPhase(Phase::sending());

    std::optional<bool> published;
    std::exception_ptr failure;
    try {
        published = co_await submissions->submit(image, title);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (!published) {
        // The screen words a failure; a cancelled submission is none and shows what was shown before.
        setPhase(Support::isCancellation(failure) ? before : Phase::failed());
        co_return;
    }
    setPhase(Phase::sent(*published));
    // Awaited after `sent` is set, so the screen shows success while the list reloads.
    co_await refreshMine();
}

Support::Task<void> SubmitTemplateViewModel::loadMine()
{
    co_await refreshMine();
}

Support::Task<void> SubmitTemplateViewModel::refreshMine()
{
    // For example, a submit's refresh numbered 2 may be overtaken by a load numbered 3; the answer
    // to 2 then finds 3 current and is dropped.
    const quint64 generation = ++m_mineGeneration;
    const auto alive = m_alive;
    const auto submissions = m_submissions;
    std::optional<QList<Template>> mine;
    try {
        mine = co_await submissions->mySubmissions();
    } catch (...) {
        // The list shown stays.
    }
    // A failed or outdated listing leaves `m_mine` as it was.
    if (*alive && mine && generation == m_mineGeneration)
        assign(this, m_mine, *mine, &SubmitTemplateViewModel::mineChanged);
}

void SubmitTemplateViewModel::startSubmit()
{
    Support::spawn(submit());
}

void SubmitTemplateViewModel::startLoadMine()
{
    Support::spawn(loadMine());
}

QVariant SubmitTemplateViewModel::imageDataForView() const
{
    return m_imageData ? QVariant(*m_imageData) : QVariant();
}

void SubmitTemplateViewModel::setImageDataForView(const QVariant& imageData)
{
    // An undefined or null QVariant clears the picture; anything else is converted to bytes.
    if (imageData.isNull() || !imageData.isValid())
        setImageData(std::nullopt);
    else
        setImageData(imageData.toByteArray());
}

QString SubmitTemplateViewModel::phaseName() const
{
    switch (m_phase.kind) {
    case Phase::Kind::sent:
        return QStringLiteral("sent");
    case Phase::Kind::editing:
        return QStringLiteral("editing");
    case Phase::Kind::sending:
        return QStringLiteral("sending");
    case Phase::Kind::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("editing");
}

QVariant SubmitTemplateViewModel::publishedForView() const
{
    // Null before `sent`, so QML can tell "no answer yet" apart from `false`.
    return m_phase.kind == Phase::Kind::sent ? QVariant(m_phase.published) : QVariant();
}

QVariantList SubmitTemplateViewModel::mineForView() const
{
    QVariantList result;
    for (const Template& submitted : m_mine)
        result.append(templateForView(submitted));
    return result;
}

} // namespace Presentation
