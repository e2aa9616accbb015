/*
 * Drives one open conversation screen: the thread, message list, draft, viewer and view flags live
 * in observable fields, and the rows model and reactions model are fed from them. onAppear loads
 * the viewer, a saved draft, cached then latest messages, marks the thread read and fetches
 * members; stayLive runs live events and polling side by side, both leading to newerMessages and a
 * reactions refresh. Each coroutine copies its shared pointers and the alive flag before awaiting
 * and calls throwIfViewModelGone after. Changes the owner must see go through changed.
 */
#include "Presentation/Chat/ChatScreenViewModel.h"

#include "Domain/Feed/Comments/CommentText.h"
#include "Presentation/Chat/ChatMessageId.h"
#include "Presentation/Common/OptionalText.h"
#include "Presentation/Common/ViewModelGone.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Async/WhenAll.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/Trimming.h"

namespace Presentation {

using Domain::ChatMessage;
using Domain::ChatThread;
using Support::Observation::assign;

ChatScreenViewModel::ChatScreenViewModel(ChatThread thread, std::shared_ptr<Domain::ChatUseCases> chats,
                                         std::shared_ptr<Domain::ChatLiveUpdates> live, bool reactionsEnabled,
                                         std::shared_ptr<Support::Clock> clock,
                                         std::shared_ptr<Support::Sleeper> sleeper,
                                         std::shared_ptr<Domain::ChatPhotoReading> photos, QObject* parent)
    : QObject(parent), m_chats(std::move(chats)), m_live(std::move(live)), m_clock(std::move(clock)),
      m_sleeper(std::move(sleeper)), m_photos(std::move(photos)), m_thread(std::move(thread)),
      m_typists(new ChatTypists(m_clock, m_sleeper, this)),
      m_reactions(new ChatReactionsModel(m_chats, m_live, m_thread, reactionsEnabled, m_clock, this)),
      m_drafts(std::make_unique<ChatDraftKeeper>(
          m_chats, m_thread, std::make_unique<ChatTypingSignal>(m_live, m_thread.id, m_clock), m_sleeper))
{
    using Self = ChatScreenViewModel;
    // The derived properties' signals are tied to the signals of the fields they are computed
    // from, so views read them again.
    Support::Observation::derive(this, {&Self::threadChanged, &Self::viewerChanged}, &Self::titleChanged);
    Support::Observation::derive(this, {&Self::threadChanged, &Self::viewerChanged}, &Self::canPinChanged);
    Support::Observation::derive(
        this, {&Self::draftTextChanged, &Self::threadChanged, &Self::listChanged, &Self::viewerChanged},
        &Self::mentionSuggestionsChanged);
    // The rows read reactions through the reactions model; the lambda captures that pointer, not
    // the screen.
    m_rows.setReactions([reactions = m_reactions](const ChatMessage& message) { return reactions->reactions(message); });
    // Every list change hands the full item list to the rows model.
    connect(this, &Self::listChanged, this, [this] { m_rows.setRows(m_list.items); });
    connect(this, &Self::viewerChanged, this,
            [this] { m_rows.setViewerId(m_viewer ? std::optional<QString>(m_viewer->id) : std::nullopt); });
    connect(m_reactions, &ChatReactionsModel::byMessageChanged, this, [this] { m_rows.reactionsChanged(); });
}

ChatScreenViewModel::~ChatScreenViewModel()
{
    *m_alive = false;
    // Cancelling stops the live loops along with the flag set above.
    if (m_staying)
        m_staying->cancel();
}

// MARK: - Properties

void ChatScreenViewModel::setDraft(const QString& draft)
{
    assign(this, m_draft, draft, &ChatScreenViewModel::draftTextChanged);
}

void ChatScreenViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &ChatScreenViewModel::failureChanged);
}

void ChatScreenViewModel::setReplyingTo(const std::optional<ChatMessage>& message)
{
    assign(this, m_replyingTo, message, &ChatScreenViewModel::replyingToChanged);
}

void ChatScreenViewModel::setIsLoading(bool value)
{
    assign(this, m_isLoading, value, &ChatScreenViewModel::isLoadingChanged);
}

void ChatScreenViewModel::setLoadFailed(bool value)
{
    assign(this, m_loadFailed, value, &ChatScreenViewModel::loadFailedChanged);
}

void ChatScreenViewModel::setHasOlder(bool value)
{
    assign(this, m_hasOlder, value, &ChatScreenViewModel::hasOlderChanged);
}

void ChatScreenViewModel::setIsLoadingOlder(bool value)
{
    assign(this, m_isLoadingOlder, value, &ChatScreenViewModel::isLoadingOlderChanged);
}

void ChatScreenViewModel::setAnimatesScroll(bool value)
{
    assign(this, m_animatesScroll, value, &ChatScreenViewModel::animatesScrollChanged);
}

void ChatScreenViewModel::setViewer(std::optional<Domain::Account> viewer)
{
    // The access token is stripped before storing, so the screen never keeps it.
    if (viewer)
        viewer = viewer->withoutAccessToken();
    assign(this, m_viewer, std::move(viewer), &ChatScreenViewModel::viewerChanged);
}

void ChatScreenViewModel::setScrollTarget(std::optional<QString> target)
{
    assign(this, m_scrollTarget, std::move(target), &ChatScreenViewModel::scrollTargetChanged);
}

void ChatScreenViewModel::editList(const std::function<void(ChatMessageList&)>& edit)
{
    // Every list change goes through here, so listChanged always fires and the rows follow.
    Support::Observation::mutate(this, m_list, edit, &ChatScreenViewModel::listChanged);
}

void ChatScreenViewModel::editThread(const std::function<void(ChatThread&)>& edit)
{
    Support::Observation::mutate(this, m_thread, edit, &ChatScreenViewModel::threadChanged);
}

void ChatScreenViewModel::setThread(ChatThread thread)
{
    assign(this, m_thread, std::move(thread), &ChatScreenViewModel::threadChanged);
}

void ChatScreenViewModel::changed()
{
    // A copy: the owner may answer by changing this screen.
    const ChatThread thread = m_thread;
    m_onChange(thread);
}

// MARK: - Derived

QString ChatScreenViewModel::title() const
{
    return m_thread.title(m_viewer ? std::optional<QString>(m_viewer->id) : std::nullopt);
}

bool ChatScreenViewModel::canModerate() const
{
    return m_viewer && (m_viewer->isModerator || m_viewer->id == u"1" || m_viewer->isGod());
}

bool ChatScreenViewModel::showsModeration() const
{
    return canModerate() && m_thread.id == ChatMessage::moderatorsThreadId;
}

bool ChatScreenViewModel::canSend() const
{
    return !Support::Text::trimmedWhitespaceAndNewlines(m_draft).isEmpty();
}

QList<Domain::Account> ChatScreenViewModel::mentionSuggestions() const
{
    QList<Domain::Account> people;
    for (const Domain::ChatParticipant& participant : m_thread.people())
        people.append(participant.account);
    return m_list.mentionCandidates(m_draft, people, m_viewer ? std::optional<QString>(m_viewer->id) : std::nullopt);
}

Support::Duration ChatScreenViewModel::pollInterval() const
{
    // Read before every sleep, so a change of thread applies from the next wait.
    return m_thread.isPublic ? Support::Duration(publicPollInterval) : Support::Duration(privatePollInterval);
}

bool ChatScreenViewModel::isMine(const ChatMessage& message) const
{
    return m_viewer && message.authorId == m_viewer->id;
}

bool ChatScreenViewModel::canDelete(const ChatMessage& message) const
{
    // Messages sending, failed or from the bot can never be deleted; otherwise the author or a
    // moderator may.
    if (message.state != ChatMessage::State::sent || message.isFromBot())
        return false;
    return isMine(message) || canModerate();
}

// MARK: - Synchronous actions

void ChatScreenViewModel::reply(const ChatMessage& message)
{
    // Replies need the reactions feature, a sent message, and a human author.
    if (!m_reactions->isEnabled() || message.state != ChatMessage::State::sent || message.isFromBot())
        return;
    setReplyingTo(message);
}

void ChatScreenViewModel::mention(const Domain::Account& account)
{
    // An account without a username cannot be mentioned.
    if (!account.username)
        return;
    setDraft(Domain::CommentText::completingMention(*account.username, m_draft));
}

void ChatScreenViewModel::updated(const ChatThread& thread)
{
    // The thread from outside replaces the held one, and the owner gets a copy.
    setThread(thread);
    const ChatThread copy = thread;
    m_onChange(copy);
}

void ChatScreenViewModel::scrolled()
{
    setScrollTarget(std::nullopt);
}

// MARK: - Loading

Support::Task<void> ChatScreenViewModel::onAppear()
{
    const auto alive = m_alive;
    const auto chats = m_chats;

    const std::optional<Domain::Account> nobody;
    // A failed viewer fetch leaves no viewer instead of failing the appearance.
    std::optional<Domain::Account> viewer = co_await Support::valueOr(chats->viewer(), nobody);
    throwIfViewModelGone(alive);
    setViewer(std::move(viewer));

    // Only into an empty field and only once: what the user typed meanwhile is never overwritten.
    if (m_draft.isEmpty() && !m_draftRestoreAsked) {
        m_draftRestoreAsked = true;
        const QString saved = co_await Support::valueOr(chats->draft(m_thread), QString());
        throwIfViewModelGone(alive);
        // Checked again after the await: the user may have typed while the saved draft loaded.
        if (m_draft.isEmpty()) {
            m_drafts->setRestored(saved);
            setDraft(saved);
        }
    }

    // Cached messages are read only while nothing is listed, so coming back does not reload them.
    if (m_list.items.isEmpty()) {
        const QList<ChatMessage> cached = co_await Support::valueOr(chats->cachedMessages(m_thread), QList<ChatMessage>());
        throwIfViewModelGone(alive);
        if (!cached.isEmpty()) {
            // A message sent meanwhile stays below them.
            editList([&](ChatMessageList& list) {
                if (list.items.isEmpty())
                    list.items = cached;
                else
                    list.merge(cached);
            });
            m_reactions->took(cached);
            // Scrolls to the newest cached message.
            setScrollTarget(cached.last().id);
        }
    }

    // A failed join does not stop the loading below.
    co_await Support::ignoringFailure(chats->join(m_thread));
    throwIfViewModelGone(alive);

    std::optional<Domain::MessagePage> page;
    try {
        page = co_await chats->latest(m_thread);
    } catch (...) {
    }
    throwIfViewModelGone(alive);
    // A failed latest fetch sets loadFailed only when nothing is shown; cached messages stay.
    if (page) {
        setHasOlder(page->hasOlder);
        applyNewer(page->messages);
        setLoadFailed(false);
    } else if (m_list.items.isEmpty()) {
        setLoadFailed(true);
    }
    setIsLoading(false);
    setAnimatesScroll(true);

    // Marked read only after the latest page is in, so markRead sees the newest incoming message.
    co_await markRead();

    // Members are fetched only when the thread lists some; an empty answer keeps the thread as it
    // is.
    if (m_thread.listsSomeMembers()) {
        const QList<Domain::ChatParticipant> none;
        const QList<Domain::ChatParticipant> everyone =
            co_await Support::valueOr(chats->participants(m_thread), none);
        throwIfViewModelGone(alive);
        if (!everyone.isEmpty())
            setThread(m_thread.withEveryone(everyone));
    }
}

void ChatScreenViewModel::applyNewer(const QList<ChatMessage>& messages)
{
    // merge tells whether a new newest message arrived; only then does the view scroll.
    bool newest = false;
    editList([&](ChatMessageList& list) { newest = list.merge(messages); });
    m_reactions->took(messages);
    // A late page never puts an older message back as the latest.
    const auto newerValue = [](const ChatMessage& a, const ChatMessage& b) {
        const auto first = ChatMessageId::numericValue(a.id);
        const auto second = ChatMessageId::numericValue(b.id);
        return first && second && *first > *second;
    };
    // Example: latest "200", page ends "150": latest kept; page ends "210", or either id has no
    // numeric value: the page's last becomes latest.
    if (!messages.isEmpty()
        && !(m_thread.latestMessage && newerValue(*m_thread.latestMessage, messages.last())))
        editThread([&](ChatThread& thread) { thread.latestMessage = messages.last(); });
    if (newest)
        setScrollTarget(messages.last().id);
}

Support::Task<void> ChatScreenViewModel::markRead()
{
    const auto alive = m_alive;
    const auto chats = m_chats;
    std::optional<QString> newestIncoming;
    // Walks from the end for the newest sent message not by the viewer.
    for (auto it = m_list.items.crbegin(); it != m_list.items.crend(); ++it) {
        if (it->state == ChatMessage::State::sent && !isMine(*it)) {
            newestIncoming = it->id;
            break;
        }
    }
    const bool latestUnread = m_thread.latestMessage && !m_thread.latestMessage->isRead;
    // The server is asked only when the latest is unread or a newer incoming message came since
    // the last mark; otherwise only the owner is told.
    if (latestUnread || newestIncoming != m_markedReadId) {
        const std::optional<QString> askedFor =
            m_thread.latestMessage ? std::optional<QString>(m_thread.latestMessage->id) : std::nullopt;
        co_await Support::ignoringFailure(chats->markRead(m_thread));
        throwIfViewModelGone(alive);
        // Recorded after the call, even when it failed, since failures are ignored.
        m_markedReadId = newestIncoming;
        // A newer message that came in meanwhile stays unread.
        if (m_thread.latestMessage && std::optional<QString>(m_thread.latestMessage->id) == askedFor)
            editThread([](ChatThread& thread) { thread.latestMessage->isRead = true; });
    }
    // The owner is told on every call, marked or not.
    changed();
}

Support::Task<void> ChatScreenViewModel::newerMessages()
{
    const auto alive = m_alive;
    const auto chats = m_chats;
    const std::optional<ChatMessage> newest = m_list.newestSent();
    // With no sent message to page from, the whole appearance runs instead.
    if (!newest) {
        co_await onAppear();
        co_return;
    }
    std::optional<QList<ChatMessage>> batch;
    try {
        batch = co_await chats->newer(*newest, m_thread);
    } catch (...) {
    }
    throwIfViewModelGone(alive);
    // A failed or empty batch changes nothing and does not mark read.
    if (!batch || batch->isEmpty())
        co_return;
    applyNewer(*batch);
    co_await markRead();
}

Support::Task<void> ChatScreenViewModel::loadOlder()
{
    // Stops when the server said there is nothing older or a load is already running.
    if (!m_hasOlder || m_isLoadingOlder)
        co_return;
    const std::optional<ChatMessage> oldest = m_list.oldestSent();
    // Only pending entries listed: there is nothing to page back from.
    if (!oldest)
        co_return;
    const auto alive = m_alive;
    const auto chats = m_chats;
    setIsLoadingOlder(true);
    std::optional<Domain::MessagePage> page;
    try {
        page = co_await chats->older(*oldest, m_thread);
    } catch (...) {
    }
    throwIfViewModelGone(alive);
    // On failure hasOlder stays as it was, so the user can load again.
    if (page) {
        setHasOlder(page->hasOlder);
        editList([&](ChatMessageList& list) { list.prependOlder(page->messages); });
    }
    setIsLoadingOlder(false);
}

// MARK: - Staying live

Support::Task<void> ChatScreenViewModel::stayLive(Support::CancelToken token)
{
    std::vector<Support::ChildJob<void>> jobs;
    jobs.emplace_back([this](Support::CancelToken child) { return followLiveEvents(child); });
    jobs.emplace_back([this](Support::CancelToken child) { return poll(child); });
    // Both loops share the token; cancelling it ends both.
    co_await Support::whenAll<void>(std::move(jobs), token);
}

Support::Task<void> ChatScreenViewModel::followLiveEvents(Support::CancelToken token)
{
    const auto alive = m_alive;
    const auto live = m_live;
    // Only this thread's events are followed.
    QCoro::AsyncGenerator<Domain::ChatLiveEvent> events = live->events(m_thread.id);
    auto it = co_await events.begin();
    while (it != events.end()) {
        throwIfViewModelGone(alive);
        // Checked before and after each event, so a cancel during handling stops before the next
        // event.
        if (token.isCancelled())
            co_return;
        const Domain::ChatLiveEvent event = *it;
        if (std::holds_alternative<Domain::ChatLiveEvent::NewMessage>(event.value)) {
            co_await newerMessages();
        } else if (std::holds_alternative<Domain::ChatLiveEvent::Reactions>(event.value)) {
            co_await m_reactions->refresh();
        } else if (const auto* typing = std::get_if<Domain::ChatLiveEvent::Typing>(&event.value)) {
            // The typists are updated with the viewer's id when one is known.
            m_typists->update(typing->typists, m_viewer ? std::optional<QString>(m_viewer->id) : std::nullopt);
        }
        throwIfViewModelGone(alive);
        if (token.isCancelled())
            co_return;
        co_await ++it;
    }
}

Support::Task<void> ChatScreenViewModel::poll(Support::CancelToken token)
{
    const auto alive = m_alive;
    const auto sleeper = m_sleeper;
    while (!token.isCancelled()) {
        try {
            // A cancelled sleep ends polling.
            co_await sleeper->sleep(pollInterval(), token);
        } catch (const Support::CancellationError&) {
            co_return;
        }
        throwIfViewModelGone(alive);
        if (token.isCancelled())
            co_return;
        // Each tick fetches newer messages, then reactions changed since the last refresh.
        co_await newerMessages();
        co_await m_reactions->refresh();
        throwIfViewModelGone(alive);
    }
}

// MARK: - Pins and deletes

Support::Task<void> ChatScreenViewModel::pin(std::optional<ChatMessage> message)
{
    const auto alive = m_alive;
    const auto chats = m_chats;
    // The pin shown before and a number for this attempt, so a failure can put the old pin back.
    const std::optional<ChatMessage> previous = m_thread.pinnedMessage;
    const quint64 attempt = ++m_pins;
    // Shown at once, before the server answers.
    editThread([&](ChatThread& thread) { thread.pinnedMessage = message; });
    const ChatThread asked = m_thread;
    const Support::Outcome outcome = co_await Support::outcomeOf(chats->pin(message, asked));
    throwIfViewModelGone(alive);
    if (outcome.succeeded()) {
        changed();
        co_return;
    }
    // A later pin is shown now and decides for itself.
    if (attempt == m_pins)
        editThread([&](ChatThread& thread) { thread.pinnedMessage = previous; });
    // The failure is shown even when a later pin kept the display.
    setFailure(Support::Localization::text("Couldn't pin that."));
}

Support::Task<void> ChatScreenViewModel::deleteMessage(ChatMessage message)
{
    const auto alive = m_alive;
    const auto chats = m_chats;
    const QString id = message.id;
    // The message stays listed until the server agrees; it is removed only on success.
    const Support::Outcome outcome = co_await Support::outcomeOf(chats->deleteMessage(std::move(message)));
    throwIfViewModelGone(alive);
    if (outcome.succeeded())
        editList([&](ChatMessageList& list) { list.remove(id); });
    else
        setFailure(Support::Localization::text("Couldn't delete that message."));
}

// MARK: - For views

std::optional<ChatMessage> ChatScreenViewModel::listed(const QString& messageId) const
{
    // Returns a copy of the first item with the id, or nothing.
    for (const ChatMessage& item : m_list.items) {
        if (item.id == messageId)
            return item;
    }
    return std::nullopt;
}

void ChatScreenViewModel::startAppearing()
{
    Support::spawn(onAppear());
}

void ChatScreenViewModel::startStayingLive()
{
    // Restarting cancels the earlier run, so one pair of loops runs at a time.
    if (m_staying)
        m_staying->cancel();
    m_staying.emplace();
    Support::spawn(stayLive(m_staying->token()));
}

void ChatScreenViewModel::stopStayingLive()
{
    if (m_staying)
        m_staying->cancel();
    m_staying.reset();
}

void ChatScreenViewModel::startLoadingOlder()
{
    Support::spawn(loadOlder());
}

void ChatScreenViewModel::replyTo(const QString& messageId)
{
    if (const auto message = listed(messageId))
        reply(*message);
}

void ChatScreenViewModel::mentionUsername(const QString& username)
{
    // Only a username among the current suggestions is completed; others do nothing.
    for (const Domain::Account& account : mentionSuggestions()) {
        if (account.username == username) {
            mention(account);
            return;
        }
    }
}

void ChatScreenViewModel::startPinning(const QString& messageId)
{
    if (const auto message = listed(messageId))
        Support::spawn(pin(*message));
}

void ChatScreenViewModel::startUnpinning()
{
    Support::spawn(pin(std::nullopt));
}

void ChatScreenViewModel::startDeleting(const QString& messageId)
{
    if (const auto message = listed(messageId); message && canDelete(*message))
        Support::spawn(deleteMessage(*message));
}

void ChatScreenViewModel::startReacting(const QString& emoji, const QString& messageId)
{
    if (const auto message = listed(messageId))
        Support::spawn(m_reactions->toggle(emoji, *message, m_viewer ? std::optional<QString>(m_viewer->id) : std::nullopt));
}

bool ChatScreenViewModel::canDeleteMessage(const QString& messageId) const
{
    const auto message = listed(messageId);
    return message && canDelete(*message);
}

QVariant ChatScreenViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void ChatScreenViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

QVariant ChatScreenViewModel::replyingToIdForView() const
{
    return optionalTextForView(m_replyingTo ? std::optional<QString>(m_replyingTo->id) : std::nullopt);
}

QVariant ChatScreenViewModel::scrollTargetForView() const
{
    return optionalTextForView(m_scrollTarget);
}

QVariant ChatScreenViewModel::pinnedMessageIdForView() const
{
    return optionalTextForView(m_thread.pinnedMessage ? std::optional<QString>(m_thread.pinnedMessage->id)
                                                      : std::nullopt);
}

QStringList ChatScreenViewModel::mentionSuggestionNames() const
{
    QStringList names;
    // An account without a username gives an empty name, so positions match mentionSuggestions.
    for (const Domain::Account& account : mentionSuggestions())
        names.append(account.username.value_or(QString()));
    return names;
}

int ChatScreenViewModel::pollIntervalSeconds() const
{
    // Whole seconds, the fraction truncated.
    return int(std::chrono::duration_cast<std::chrono::seconds>(pollInterval()).count());
}

} // namespace Presentation
