/*
 * Keeps a table of reactions per message id next to the messages of one thread, and answers
 * reactions(message) from it before falling back to the message's own list. took seeds the table
 * from freshly loaded sent messages, toggle writes an optimistic entry and later the server's
 * answer or the earlier list, and refresh merges the changes fetched since m_since. Each coroutine
 * copies what it needs before its first await and checks the shared alive flag after it. Counters
 * per message and per refresh decide which late answer may still be applied.
 */
#include "Presentation/Chat/ChatReactionsModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Presentation/Common/ViewModelGone.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::ChatMessage;
using Domain::MessageReaction;

ChatReactionsModel::ChatReactionsModel(std::shared_ptr<Domain::ChatUseCases> chats,
                                       std::shared_ptr<Domain::ChatLiveUpdates> live, Domain::ChatThread thread,
                                       bool isEnabled, std::shared_ptr<Support::Clock> clock, QObject* parent)
    : QObject(parent), m_chats(std::move(chats)), m_live(std::move(live)), m_thread(std::move(thread)),
      m_isEnabled(isEnabled), m_since(clock->now())
{
}

// Coroutines still waiting hold the same flag and see it false at their next check.
ChatReactionsModel::~ChatReactionsModel()
{
    *m_alive = false;
}

void ChatReactionsModel::setFailure(const std::optional<QString>& failure)
{
    Support::Observation::assign(this, m_failure, failure, &ChatReactionsModel::failureChanged);
}

QVariant ChatReactionsModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void ChatReactionsModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

// An equal list skips the signal, so the rows are not asked to read reactions again for nothing.
void ChatReactionsModel::setEntry(const QString& messageId, const QList<MessageReaction>& reactions)
{
    const auto found = m_byMessage.constFind(messageId);
    if (found != m_byMessage.constEnd() && *found == reactions)
        return;
    m_byMessage.insert(messageId, reactions);
    Q_EMIT byMessageChanged();
}

QList<MessageReaction> ChatReactionsModel::reactions(const ChatMessage& message) const
{
    const auto found = m_byMessage.constFind(message.id);
    return found != m_byMessage.constEnd() ? *found : message.reactions;
}

// Works on a copy and assigns once, so a whole batch causes at most one byMessageChanged; messages
// still sending or failed are left out of the table.
void ChatReactionsModel::took(const QList<ChatMessage>& messages)
{
    Table table = m_byMessage;
    for (const ChatMessage& message : messages) {
        if (message.state == ChatMessage::State::sent)
            table.insert(message.id, message.reactions);
    }
    Support::Observation::assign(this, m_byMessage, std::move(table), &ChatReactionsModel::byMessageChanged);
}

Support::Task<void> ChatReactionsModel::toggle(QString emoji, ChatMessage message, std::optional<QString> viewerId)
{
    // Nothing happens without the feature, a known viewer, or a message the server holds.
    if (!m_isEnabled || !viewerId || message.state != ChatMessage::State::sent)
        co_return;
    const auto alive = m_alive;
    const auto chats = m_chats;
    const auto live = m_live;
    const QString threadId = m_thread.id;
    const QString messageId = message.id;

    const QList<MessageReaction> before = reactions(message);
    const std::optional<QString> mine = MessageReaction::mine(before, viewerId);
    // Tapping the emoji already the viewer's sends no choice, which takes it back; any other emoji
    // becomes the choice. Example: mine is "👍"; tapping "👍" gives no choice, tapping "❤" gives
    // "❤".
    const std::optional<QString> choice = mine == emoji ? std::nullopt : std::optional<QString>(emoji);
    setEntry(messageId, MessageReaction::applying(choice, *viewerId, before));
    // Each tap gets a higher number, stored as the latest for this message. Example: taps 3 and 4
    // on one message; tap 3's answer comes after tap 4 stored 4, so it is dropped.
    const quint64 tap = ++m_toggles;
    m_latestToggle.insert(messageId, tap);

    std::optional<QList<MessageReaction>> answer;
    try {
        // Any exception leaves answer empty, which is treated as a refusal below.
        answer = co_await chats->react(choice, message);
    } catch (...) {
    }
    // The server stored the change either way: the others may fetch it.
    if (answer)
        live->reacted(threadId);
    // Throws when the model is gone; members are read only after this point.
    throwIfViewModelGone(alive);
    // A later tap on the same message is shown now; its own answer decides.
    if (m_latestToggle.value(messageId) != tap)
        co_return;
    // The entry is cleared so the map holds only taps still waiting.
    m_latestToggle.remove(messageId);
    if (answer) {
        setEntry(messageId, *answer);
    } else {
        // Puts back the list read before the tap, optimistic change undone.
        setEntry(messageId, before);
        setFailure(Support::Localization::text("Couldn't react to that. Try again."));
    }
}

Support::Task<void> ChatReactionsModel::refresh()
{
    if (!m_isEnabled)
        co_return;
    const auto alive = m_alive;
    const auto chats = m_chats;
    const Domain::ChatThread thread = m_thread;
    const Support::Date since = m_since;
    // Numbered before awaiting, so the order of asking, not of answering, decides.
    const quint64 request = ++m_refreshes;
    std::optional<Domain::ReactionUpdates> updates;
    try {
        updates = co_await chats->reactionUpdates(thread, since);
    } catch (...) {
        co_return;
    }
    throwIfViewModelGone(alive);
    // An answer overtaken by a later refresh's answer would put older reactions back.
    if (request < m_appliedRefresh)
        co_return;
    m_appliedRefresh = request;
    // The next refresh asks from the server's time in this answer, not from the local clock.
    m_since = updates->now;
    Table table = m_byMessage;
    // Messages missing from the answer keep their entries; only those named are replaced.
    for (auto it = updates->byMessage.cbegin(); it != updates->byMessage.cend(); ++it)
        table.insert(it.key(), it.value());
    Support::Observation::assign(this, m_byMessage, std::move(table), &ChatReactionsModel::byMessageChanged);
}

} // namespace Presentation
