/*
 * Drives one profile screen. refresh asks the use cases for the viewer and the targeted profile,
 * and hands every result to setState, which strips the access token, raises the account epoch when
 * the shown account changes and emits stateChanged. Follow, post alerts and block each capture the
 * shown profile and the epoch before awaiting, then apply their answer through showIfStillShown,
 * so an answer about an account no longer shown is dropped. A shared alive flag, cleared by the
 * destructor, lets every suspended job return without touching the object. The constructor wires
 * derived signals so QML rebinds values that read several sources.
 */
#include "Presentation/Accounts/ProfileScreenViewModel.h"

#include "Domain/Accounts/AccountEmoji.h"
#include "Presentation/Common/OptionalText.h"
#include "Presentation/Common/ViewModelGone.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

#include <QVariantMap>

namespace Presentation {

using Domain::Profile;
using Support::Localization::text;

namespace {

// The server's own refusal words, unless they are its bare "Error".
std::optional<QString> profileServerReason(const std::exception_ptr& failure)
{
    // Rethrowing lets the catch clauses sort the failure by type: only a Support::Error can carry
    // server words, and any other exception falls through to nullopt.
    try {
        std::rethrow_exception(failure);
    } catch (const Support::Error& error) {
        const std::optional<QString> reason = error.serverReason();
        // A reason of "Error" is dropped, so the caller shows its own text; any other reason, such
        // as "User not found", is returned as is.
        if (reason && *reason != u"Error")
            return reason;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

ProfileScreenViewModel::ProfileScreenViewModel(ProfileTarget target, std::shared_ptr<Domain::ProfileUseCases> profiles,
                                               std::shared_ptr<Domain::PeopleUseCases> people,
                                               std::shared_ptr<MemeActions> actions, AccountEvents* events,
                                               std::shared_ptr<Domain::CoinUseCases> coins,
                                               std::shared_ptr<Support::Clock> clock,
                                               std::shared_ptr<Support::Sleeper> sleeper, QObject* parent)
    : QObject(parent), m_target(std::move(target)), m_profiles(std::move(profiles)), m_people(std::move(people)),
      m_actions(std::move(actions)), m_events(events), m_coins(std::move(coins)), m_clock(std::move(clock)),
      m_sleeper(std::move(sleeper)), m_lists(m_profiles, m_actions)
{
    // A target built by hand may still carry a token; stripping it here keeps every member of this
    // object token-free.
    if (m_target.account)
        m_target.account = m_target.account->withoutAccessToken();
    // isTemporary and hidesMemes read both the state and isMine, so shownAccountChanged fires when
    // either changes.
    Support::Observation::derive(this, {&ProfileScreenViewModel::stateChanged, &ProfileScreenViewModel::isMineChanged},
                                 &ProfileScreenViewModel::shownAccountChanged);
    // canPrank and undoPrice read all four of these sources, so a change to any of them re-emits
    // prankStateChanged.
    Support::Observation::derive(this,
                                 {&ProfileScreenViewModel::stateChanged, &ProfileScreenViewModel::isMineChanged,
                                  &ProfileScreenViewModel::queuedPrankChanged,
                                  &ProfileScreenViewModel::prankOffersChanged},
                                 &ProfileScreenViewModel::prankStateChanged);
}

// Clearing the shared flag first makes every job still suspended return on resume instead of using
// this object; cancelling ends the pending prank-expiry wait.
ProfileScreenViewModel::~ProfileScreenViewModel()
{
    *m_alive = false;
    m_expiryCancel.cancel();
}

// MARK: - Derived values

std::optional<QUrl> ProfileScreenViewModel::coverURL() const
{
    const auto shown = profile();
    // With no ready profile there is no cover; otherwise the use case builds the URL from the
    // shown account.
    return shown ? m_profiles->coverURL(shown->account) : std::nullopt;
}

bool ProfileScreenViewModel::isTemporary() const
{
    const auto shown = profile();
    // Only the viewer's own account can show as temporary; another user's temporary account reads
    // false.
    return m_isMine && shown && shown->account.isTemporary;
}

bool ProfileScreenViewModel::hidesMemes() const
{
    const auto shown = profile();
    // A banned account still shows its memes to its owner; only other viewers have them hidden.
    return !m_isMine && shown && shown->isBanned;
}

bool ProfileScreenViewModel::pranksOn() const
{
    // A null coins use case turns every prank member off.
    return m_coins && m_coins->pranksEnabled();
}

std::optional<Domain::Prank> ProfileScreenViewModel::livePrank(const Domain::Account& account) const
{
    // Live means the account's prank has not yet worn off at the clock's current time.
    return account.livePrank(m_clock->now());
}

bool ProfileScreenViewModel::canPrank() const
{
    // Pranking needs pranks on and another user's account that is not temporary, has no live prank
    // and has none queued on this screen.
    if (!pranksOn() || m_isMine)
        return false;
    const auto shown = profile();
    return shown && !shown->account.isTemporary && !livePrank(shown->account) && !m_queuedPrank;
}

std::optional<qint64> ProfileScreenViewModel::undoPrice() const
{
    if (!pranksOn())
        return std::nullopt;
    const auto shown = profile();
    if (!shown)
        return std::nullopt;
    const auto live = livePrank(shown->account);
    if (!live)
        return std::nullopt;
    // Until offers are loaded the default offers set the price; the live prank's kind is matched
    // against each offer id, and no match means no undo price.
    const QList<Domain::Prank::Offer>& offers = m_prankOffers.isEmpty() ? Domain::Prank::defaultOffers() : m_prankOffers;
    for (const Domain::Prank::Offer& offer : offers) {
        if (offer.id == live->kind)
            return offer.undoPrice;
    }
    return std::nullopt;
}

// MARK: - State

void ProfileScreenViewModel::setState(LoadState<Profile> state)
{
    // The profile shown before this call is read first so a change of account can be detected.
    const auto before = profile();
    if (state.isReady()) {
        Profile shown = *state.value();
        shown.account = shown.account.withoutAccessToken();
        // The epoch rises only when the account id differs: epoch 3 showing account A stays 3 when
        // A is shown again, as after an optimistic follow, and becomes 4 when B is shown.
        if (!before || before->account.id != shown.account.id)
            ++m_accountEpoch;
        state = LoadState<Profile>::ready(std::move(shown));
    } else if (before) {
        // The shown account is gone: late answers about it must not bring it back.
        ++m_accountEpoch;
    }
    // When assign reports a real change, the prank-expiry watch is restarted for the newly shown
    // profile.
    if (Support::Observation::assign(this, m_state, std::move(state), &ProfileScreenViewModel::stateChanged))
        watchPrankExpiry();
}

void ProfileScreenViewModel::setIsMine(bool mine)
{
    Support::Observation::assign(this, m_isMine, mine, &ProfileScreenViewModel::isMineChanged);
}

void ProfileScreenViewModel::setVotes(std::optional<Profile::Votes> votes)
{
    Support::Observation::assign(this, m_votes, votes, &ProfileScreenViewModel::votesChanged);
}

void ProfileScreenViewModel::showIfStillShown(quint64 accountEpoch, const Profile& profile)
{
    // An answer captured at epoch 4 is dropped once the screen has moved to epoch 5, that is, to
    // another account or to no profile.
    if (accountEpoch == m_accountEpoch)
        setState(LoadState<Profile>::ready(profile));
}

// MARK: - Loading

Support::Task<void> ProfileScreenViewModel::onAppear()
{
    // profile() is set only in the ready state, so loading, failed and empty all lead to a load.
    if (!profile())
        co_await refresh();
}

Support::Task<void> ProfileScreenViewModel::accountChanged()
{
    // Only the viewer's own profile depends on which account is signed in.
    if (m_target.kind == ProfileTarget::Kind::me)
        co_await refresh();
}

Support::Task<void> ProfileScreenViewModel::refresh()
{
    // Each refresh takes a new generation; after every await a refresh that is no longer the
    // newest returns without writing state.
    const quint64 generation = ++m_refreshGeneration;
    // The flag is held by copy so it stays readable after this object is destroyed.
    const auto alive = m_alive;

    // A failing lookup of the viewer counts as no one signed in rather than failing the whole
    // refresh.
    const std::optional<Domain::Account> viewer = co_await Support::valueOr(m_profiles->me(),
                                                                            std::optional<Domain::Account>());
    if (!*alive || generation != m_refreshGeneration)
        co_return;

    std::optional<Profile> loaded;
    bool failed = false;
    try {
        switch (m_target.kind) {
        case ProfileTarget::Kind::account:
            loaded = co_await m_profiles->profile(m_target.account.value_or(Domain::Account()).id);
            break;
        case ProfileTarget::Kind::username:
            loaded = co_await m_profiles->profileNamed(m_target.username);
            break;
        case ProfileTarget::Kind::me:
            // The viewer's own profile cannot be looked up without a signed-in account, so the
            // screen shows failure.
            if (!viewer) {
                setState(LoadState<Profile>::failed());
                co_return;
            }
            loaded = co_await m_profiles->profile(viewer->id);
            break;
        }
    } catch (const Support::CancellationError&) {
        // A cancelled load leaves the state as it was.
        co_return;
    } catch (...) {
        failed = true;
    }
    // A newer refresh (the signed-in account changed, or the user pulled again) decides what is shown.
    if (!*alive || generation != m_refreshGeneration)
        co_return;
    if (failed) {
        // A failed reload keeps a profile already shown; failure is shown only when nothing is
        // ready.
        if (!m_state.isReady())
            setState(LoadState<Profile>::failed());
        co_return;
    }
    // No profile in the answer, such as for an unknown username, gives the empty state.
    if (!loaded) {
        setState(LoadState<Profile>::empty());
        co_return;
    }

    Profile shown = *loaded;
    // The profile is the viewer's own when its account id matches the signed-in account's.
    const bool mine = viewer && viewer->id == shown.account.id;
    if (mine) {
        // The server's profile lacks what only the signed-in account knows. Its access token is not copied:
        // nothing on this screen needs it, and it must never become observable.
        if (!shown.account.email)
            shown.account.email = viewer->email;
        if (!shown.account.daroduvId)
            shown.account.daroduvId = viewer->daroduvId;
    }
    setIsMine(mine);
    setState(LoadState<Profile>::ready(shown));

    const Domain::Account account = shown.account.withoutAccessToken();
    // Asked alongside the lists; it never fails.
    auto votes = Support::valueOr(m_profiles->votesReceived(account), std::optional<Profile::Votes>());
    // hidesMemes reads the isMine and state just set, so a banned other user's lists are never
    // asked for.
    if (!hidesMemes())
        co_await m_lists.show(account);
    const std::optional<Profile::Votes> received = co_await std::move(votes);
    // The votes are stored only if no newer refresh started while the lists loaded.
    if (*alive && generation == m_refreshGeneration)
        setVotes(received);
}

// MARK: - Relationship

Support::Task<void> ProfileScreenViewModel::toggleFollow()
{
    // Applied at once: the flipped relationship and follower count are shown before the request,
    // and the earlier profile is put back if the server refuses.
    const auto shown = profile();
    if (!shown || m_isMine)
        co_return;
    const Profile before = *shown;
    const bool followed = before.relationship.follows;
    Profile changed = before;
    changed.relationship.follows = !followed;
    if (followed) {
        // Unfollowing also ends post alerts; the count is floored at zero, so a stale count of 0
        // stays 0 instead of becoming -1.
        changed.counts.followers = std::max<qint64>(0, changed.counts.followers - 1);
        changed.relationship.notifiesOnPost = false;
    } else {
        ++changed.counts.followers;
    }
    // Captured before setState; the changed profile keeps the same account id, so the epoch does
    // not move.
    const quint64 epoch = m_accountEpoch;
    const auto alive = m_alive;
    setState(LoadState<Profile>::ready(changed));

    const Domain::Account account = before.account;
    Support::Task<void> request = followed ? m_people->unfollow(account) : m_people->follow(account);
    const Support::Outcome outcome = co_await Support::outcomeOf(std::move(request));
    // Success and cancellation both keep the optimistic profile.
    if (!*alive || outcome.succeeded() || Support::isCancellation(outcome.failure))
        co_return;
    // The earlier profile returns only while the same account is still shown; the failure text
    // shows either way.
    showIfStillShown(epoch, before);
    m_actions->setFailure(text("Couldn't change that. Try again."));
}

Support::Task<void> ProfileScreenViewModel::setPostNotifications(bool on)
{
    // Not applied ahead: the server's answered profile replaces the shown one, and any failure
    // other than cancellation leaves answered empty.
    const auto shown = profile();
    if (!shown)
        co_return;
    const Profile before = *shown;
    const quint64 epoch = m_accountEpoch;
    const auto alive = m_alive;
    std::optional<Profile> answered;
    try {
        answered = co_await m_profiles->setPostNotifications(on, before);
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
    }
    if (!*alive)
        co_return;
    if (!answered) {
        m_actions->setFailure(text("Couldn't change post alerts."));
        co_return;
    }
    showIfStillShown(epoch, *answered);
    if (on)
        m_actions->setToast(text("🔔 You'll hear when %1 post", before.account.username.value_or(QStringLiteral("they"))));
    else
        m_actions->setToast(text("🔕 No more post alerts"));
}

Support::Task<void> ProfileScreenViewModel::block()
{
    co_await setBlocked(true);
}

Support::Task<void> ProfileScreenViewModel::unblock()
{
    co_await setBlocked(false);
}

Support::Task<void> ProfileScreenViewModel::setBlocked(bool blocking)
{
    // The profile changes only after the server agrees.
    const auto shown = profile();
    if (!shown)
        co_return;
    const Profile before = *shown;
    const quint64 epoch = m_accountEpoch;
    const auto alive = m_alive;
    Support::Task<void> request = blocking ? m_people->block(before.account) : m_people->unblock(before.account);
    const Support::Outcome outcome = co_await Support::outcomeOf(std::move(request));
    if (!*alive || Support::isCancellation(outcome.failure))
        co_return;
    if (!outcome.succeeded()) {
        // Only a refused block tells the server's own words.
        m_actions->setFailure(blocking ? profileServerReason(outcome.failure).value_or(text("Couldn't block them."))
                                       : text("Couldn't unblock them."));
        co_return;
    }
    Profile changed = before;
    if (blocking) {
        // A block drops the viewer's follow, so the follower count falls by one when they
        // followed, floored at zero.
        if (changed.relationship.follows)
            changed.counts.followers = std::max<qint64>(0, changed.counts.followers - 1);
        changed.relationship = Profile::Relationship{false, false, true, false};
    } else {
        // After unblocking, following is offered again unless the account is banned or has
        // following disabled.
        changed.relationship =
            Profile::Relationship{false, false, false, !before.isBanned && !before.account.disableFollow};
    }
    showIfStillShown(epoch, changed);
    const QString name = before.account.username.value_or(QString());
    m_actions->setToast(blocking ? text("🚫 Blocked %1", name) : text("Unblocked %1", name));
}

Support::Task<void> ProfileScreenViewModel::report(Domain::ReportReason reason, std::optional<QString> note)
{
    const auto shown = profile();
    if (!shown)
        co_return;
    const auto alive = m_alive;
    // A report does not change the shown profile, so no epoch is kept; only the toast or failure
    // follows.
    Support::Task<void> request = m_people->report(shown->account, reason, note);
    const Support::Outcome outcome = co_await Support::outcomeOf(std::move(request));
    if (!*alive || Support::isCancellation(outcome.failure))
        co_return;
    if (outcome.succeeded())
        m_actions->setToast(text("Reported. Our moderators will take a look 🙏"));
    else
        m_actions->setFailure(text("Couldn't send that report."));
}

// MARK: - QML

void ProfileScreenViewModel::startAppear()
{
    // spawn starts the job without awaiting it, so the QML call returns at once.
    Support::spawn(onAppear());
}

void ProfileScreenViewModel::startRefresh()
{
    Support::spawn(refresh());
}

void ProfileScreenViewModel::startAccountChanged()
{
    Support::spawn(accountChanged());
}

void ProfileScreenViewModel::startToggleFollow()
{
    Support::spawn(toggleFollow());
}

void ProfileScreenViewModel::startPostNotifications(bool on)
{
    Support::spawn(setPostNotifications(on));
}

void ProfileScreenViewModel::startBlock()
{
    Support::spawn(block());
}

void ProfileScreenViewModel::startUnblock()
{
    Support::spawn(unblock());
}

void ProfileScreenViewModel::startReport(const QString& reason, const QVariant& note)
{
    if (const auto chosen = Domain::reportReason(reason))
        Support::spawn(report(*chosen, optionalTextFromView(note)));
}

QVariant ProfileScreenViewModel::profileForView() const
{
    const auto shown = profile();
    // With nothing ready QML gets a null value.
    if (!shown)
        return {};
    const Domain::Account& account = shown->account;
    // Built field by field from the token-free account: only what the screen shows.
    return QVariantMap{
        {QStringLiteral("accountId"), account.id},
        {QStringLiteral("username"), optionalTextForView(account.username)},
        {QStringLiteral("emoji"), Domain::AccountEmoji::emoji(account)},
        {QStringLiteral("avatarURL"), account.avatarURL ? QVariant(*account.avatarURL) : QVariant()},
        {QStringLiteral("bio"), optionalTextForView(account.bio)},
        {QStringLiteral("website"), optionalTextForView(account.website)},
        {QStringLiteral("score"), account.score},
        {QStringLiteral("followers"), shown->counts.followers},
        {QStringLiteral("following"), shown->counts.following},
        {QStringLiteral("memes"), shown->counts.memes},
        {QStringLiteral("popularMemes"), shown->counts.popularMemes},
        {QStringLiteral("templatesSubmitted"), shown->counts.templatesSubmitted},
        {QStringLiteral("follows"), shown->relationship.follows},
        {QStringLiteral("notifiesOnPost"), shown->relationship.notifiesOnPost},
        {QStringLiteral("isBlocked"), shown->relationship.isBlocked},
        {QStringLiteral("canFollow"), shown->relationship.canFollow},
        {QStringLiteral("isBanned"), shown->isBanned},
        {QStringLiteral("prank"), account.prank ? QVariant(account.prank->kind) : QVariant()},
    };
}

QVariant ProfileScreenViewModel::votesForView() const
{
    // A null value lets QML tell votes not yet loaded from counts of zero.
    if (!m_votes)
        return {};
    return QVariantMap{{QStringLiteral("laughs"), m_votes->laughs}, {QStringLiteral("nopes"), m_votes->nopes}};
}

QVariant ProfileScreenViewModel::coverURLForView() const
{
    const auto url = coverURL();
    // No shown profile or no cover gives QML a null value.
    return url ? QVariant(*url) : QVariant();
}

} // namespace Presentation
