/*
 * Loads who gave awards to one meme, together with the award catalogue, and builds rows that name
 * each award from the catalogue or from the built-in defaults. giversChanged is derived from both
 * stateChanged and awardsChanged, because each row's award map depends on both.
 */
#include "Presentation/Economy/AwardGiversViewModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Presentation/Economy/MemeAwardsViewModel.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"

#include <QVariantMap>

namespace Presentation {

using Domain::MemeAward;

AwardGiversViewModel::AwardGiversViewModel(Domain::FeedMeme meme, std::shared_ptr<Domain::AwardUseCases> awards,
                                           QObject* parent)
    : QObject(parent), m_meme(std::move(meme)), m_useCases(std::move(awards))
{
    Support::Observation::derive(this, {&AwardGiversViewModel::stateChanged, &AwardGiversViewModel::awardsChanged},
                                 &AwardGiversViewModel::giversChanged);
}

AwardGiversViewModel::~AwardGiversViewModel()
{
    *m_alive = false;
}

std::optional<MemeAward> AwardGiversViewModel::award(const QString& id) const
{
    // The loaded catalogue is searched first, so its entry wins over a default with the same id.
    for (const QList<MemeAward>* list : {&m_awards, &MemeAward::defaults()}) {
        for (const MemeAward& award : *list) {
            if (award.id == id)
                return award;
        }
    }
    return std::nullopt;
}

Support::Task<void> AwardGiversViewModel::load()
{
    const auto alive = m_alive;
    // The catalogue is read alongside the givers; it never fails.
    auto catalogue = m_useCases->awards();
    std::optional<Givers> givers;
    bool cancelled = false;
    try {
        givers = co_await m_useCases->given(m_meme);
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
        // Shown as the failed state; the error itself never is.
    }
    // The catalogue, requested before the givers, is awaited even when the givers read failed or
    // was cancelled.
    const QList<MemeAward> awards = co_await std::move(catalogue);
    // A cancellation leaves both the catalogue and the state as they were.
    if (!*alive || cancelled)
        co_return;
    Support::Observation::assign(this, m_awards, awards, &AwardGiversViewModel::awardsChanged);
    // Givers that were never read mean the read failed; an empty list gives the empty state.
    LoadState<Givers> state = !givers            ? LoadState<Givers>::failed()
                              : givers->isEmpty() ? LoadState<Givers>::empty()
                                                  : LoadState<Givers>::ready(*givers);
    Support::Observation::assign(this, m_state, std::move(state), &AwardGiversViewModel::stateChanged);
}

void AwardGiversViewModel::startLoad()
{
    Support::spawn(load());
}

QVariantList AwardGiversViewModel::giversForView() const
{
    QVariantList rows;
    for (const MemeAward::Given& given : m_state.value().value_or(Givers{})) {
        // A row whose award id matches nothing gets a null award but keeps its awardId.
        const auto known = award(given.awardId);
        // The date goes out as unix seconds and is null when unknown; giverName is null when the
        // username is missing.
        rows.append(QVariantMap{
            {QStringLiteral("awardId"), given.awardId},
            {QStringLiteral("award"), known ? QVariant(memeAwardForView(*known)) : QVariant()},
            {QStringLiteral("giverId"), given.giver.id},
            {QStringLiteral("giverName"), optionalTextForView(given.giver.username)},
            {QStringLiteral("date"), given.date ? QVariant(given.date->unixSeconds()) : QVariant()},
        });
    }
    return rows;
}

QVariantList AwardGiversViewModel::awardsForView() const
{
    QVariantList result;
    for (const MemeAward& award : m_awards)
        result.append(memeAwardForView(award));
    return result;
}

} // namespace Presentation
