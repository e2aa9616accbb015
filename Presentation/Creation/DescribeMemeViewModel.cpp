/*
 * Implements the describe-a-meme model. `setIdea` clips the typed idea, and `make` sends it to the
 * idea use case and turns the outcome into a phase: writing, then making, then made or failed, or
 * back to writing when cancelled. The view getters read only the current phase. A shared alive
 * flag, cleared in the destructor, lets a request that ends after the model is gone return without
 * touching it.
 */
#include "Presentation/Creation/DescribeMemeViewModel.h"
#include "Presentation/Creation/TemplateForView.h"

#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"

namespace Presentation {

using Domain::MemeIdeaError;
using Domain::TopicPack;
using Support::Observation::assign;
using Support::Observation::derive;

DescribeMemeViewModel::DescribeMemeViewModel(std::shared_ptr<Domain::MemeIdeaUseCases> ideas, const QString& idea,
                                             QObject* parent)
    : QObject(parent), m_ideas(std::move(ideas))
{
    using Self = DescribeMemeViewModel;
    // `canMake` reads both the idea and the phase, so its change signal is tied to both of theirs.
    derive(this, {&Self::ideaChanged, &Self::phaseChanged}, &Self::canMakeChanged);
    // Going through `setIdea` applies the 200-character clip to the starting idea too.
    setIdea(idea);
}

DescribeMemeViewModel::~DescribeMemeViewModel()
{
    *m_alive = false;
}

void DescribeMemeViewModel::setIdea(const QString& idea)
{
    if (idea == m_idea)
        return;
    // Whole graphemes only: a cut never splits a joined emoji sequence or a flag.
    m_idea = Support::Text::graphemeCount(idea) > longestIdea ? Support::Text::clippedToGraphemes(idea, longestIdea)
                                                               : idea;
    Q_EMIT ideaChanged();
}

void DescribeMemeViewModel::setPhase(Phase phase)
{
    // Phase equality ignores `error` unless the kind is `failed`.
    assign(this, m_phase, std::move(phase), &DescribeMemeViewModel::phaseChanged);
}

bool DescribeMemeViewModel::mayRequest(bool isMaking, QStringView idea)
{
    if (isMaking)
        return false;
    // Trimmed first, then counted: "  hi  " becomes "hi", 2 characters, below `shortestRequest`,
    // so no request.
    const qsizetype length = Support::Text::graphemeCount(Support::Text::trimmedWhitespaceAndNewlines(idea));
    return length >= shortestRequest && length <= longestIdea;
}

QString DescribeMemeViewModel::message(MemeIdeaError::Kind error)
{
    switch (error) {
    case MemeIdeaError::Kind::refused:
        return Support::Localization::text("Let's keep it light. Try another idea!");
    case MemeIdeaError::Kind::dailyLimit:
        return Support::Localization::text("That's a lot of memes for one day. Come back tomorrow!");
    case MemeIdeaError::Kind::nothingMade:
        return Support::Localization::text("Couldn't make that one. Try saying it another way.");
    case MemeIdeaError::Kind::unavailable:
        break;
    }
    // `unavailable`, and any value outside the enum, get the connection message.
    return Support::Localization::text("Something went wrong. Check your connection and try again.");
}

Support::Task<void> DescribeMemeViewModel::make()
{
    if (!canMake())
        co_return;
    setPhase(Phase::making());
    // Copied before suspending: after the await, the model's members may no longer exist.
    const auto alive = m_alive;
    const auto ideas = m_ideas;
    // As typed: the use case trims it.
    const QString idea = m_idea;

    std::optional<QList<TopicPack::ReadyMeme>> memes;
    std::exception_ptr failure;
    try {
        memes = co_await ideas->memes(idea);
    } catch (...) {
        failure = std::current_exception();
    }
    // The model was destroyed while waiting, so none of its state may be touched.
    if (!*alive)
        co_return;
    if (memes) {
        setPhase(Phase::made(*memes));
        co_return;
    }
    // A cancelled request shows no error and leaves the user writing again.
    if (Support::isCancellation(failure)) {
        setPhase(Phase::writing());
        co_return;
    }
    // Rethrown to sort by type: a `MemeIdeaError` keeps its kind, and any other failure counts as
    // `unavailable`.
    try {
        std::rethrow_exception(failure);
    } catch (const MemeIdeaError& error) {
        setPhase(Phase::failed(error.kind()));
    } catch (...) {
        setPhase(Phase::failed(MemeIdeaError::Kind::unavailable));
    }
}

void DescribeMemeViewModel::startMake()
{
    Support::spawn(make());
}

QString DescribeMemeViewModel::phaseName() const
{
    switch (m_phase.kind) {
    case Phase::Kind::writing:
        return QStringLiteral("writing");
    case Phase::Kind::making:
        return QStringLiteral("making");
    case Phase::Kind::made:
        return QStringLiteral("made");
    case Phase::Kind::failed:
        return QStringLiteral("failed");
    }
    // Reached only for a kind outside the enum.
    return QStringLiteral("writing");
}

QVariantList DescribeMemeViewModel::memesForView() const
{
    QVariantList result;
    for (const TopicPack::ReadyMeme& meme : m_phase.memes) {
        result.append(readyMemeForView(meme));
    }
    return result;
}

QVariant DescribeMemeViewModel::failureMessageForView() const
{
    return m_phase.kind == Phase::Kind::failed ? QVariant(message(m_phase.error)) : QVariant();
}

} // namespace Presentation
