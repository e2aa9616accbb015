/*
 * Keeps the ordered messages of one chat: sent ones sorted by numeric id, followed by those still
 * sending or failed. `merge` folds in a server page, dropping local copies the server has echoed
 * and replacing duplicates by id; `prependOlder` adds earlier history; the rest look messages up,
 * change them and suggest mentions.
 */
#include "Presentation/Chat/ChatMessageList.h"

#include "Domain/Feed/Comments/CommentText.h"
#include "Presentation/Chat/ChatMessageId.h"
#include "Support/Text/Trimming.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace Presentation {

using Domain::ChatMessage;

namespace {
bool chatListIsSent(const ChatMessage& message)
{
    return message.state == ChatMessage::State::sent;
}
} // namespace

std::optional<ChatMessage> ChatMessageList::newestSent() const
{
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (chatListIsSent(*it))
            return *it;
    }
    return std::nullopt;
}

std::optional<ChatMessage> ChatMessageList::oldestSent() const
{
    for (const ChatMessage& message : items) {
        if (chatListIsSent(message))
            return message;
    }
    return std::nullopt;
}

bool ChatMessageList::merge(const QList<ChatMessage>& incoming)
{
    // The newest sent id before merging decides which incoming messages count as newer and whether
    // the end of the list moved.
    const std::optional<ChatMessage> newest = newestSent();
    const std::optional<QString> before = newest ? std::optional<QString>(newest->id) : std::nullopt;
    const std::optional<qint64> beforeValue = before ? ChatMessageId::numericValue(*before) : std::nullopt;

    QList<ChatMessage> pending;
    for (const ChatMessage& item : items) {
        if (!chatListIsSent(item))
            pending.append(item);
    }

    // The server's copy of a message still sending replaces it; a failed one waits for its retry.
    for (const ChatMessage& message : incoming) {
        const qint64 value = ChatMessageId::orderValue(message.id);
        // With no sent message yet, any positive id counts as newer; an id without a numeric value
        // (order 0) never does.
        const bool newer = beforeValue ? value > *beforeValue : value > 0;
        if (!newer)
            continue;
        // Matched by author and text, one local copy per incoming message, so two identical
        // pending messages need two echoes.
        const auto echo = std::find_if(pending.begin(), pending.end(), [&](const ChatMessage& local) {
            return local.state == ChatMessage::State::sending && local.authorId == message.authorId
                && local.text == message.text;
        });
        if (echo != pending.end())
            pending.erase(echo);
    }

    QList<ChatMessage> sent;
    QHash<QString, qsizetype> positions;
    // A later message with a listed id replaces the earlier one in its place, so incoming copies
    // win over held ones.
    const auto put = [&](const ChatMessage& message) {
        const auto found = positions.constFind(message.id);
        if (found != positions.constEnd()) {
            sent[*found] = message;
            return;
        }
        positions.insert(message.id, sent.size());
        sent.append(message);
    };
    for (const ChatMessage& item : items) {
        if (chatListIsSent(item))
            put(item);
    }
    for (const ChatMessage& message : incoming)
        put(message);

    // The stable sort keeps arrival order among equal values, e.g. several ids without a number
    // (all 0).
    std::stable_sort(sent.begin(), sent.end(), [](const ChatMessage& a, const ChatMessage& b) {
        return ChatMessageId::orderValue(a.id) < ChatMessageId::orderValue(b.id);
    });

    const std::optional<QString> last = sent.isEmpty() ? std::nullopt : std::optional<QString>(sent.last().id);
    items = sent + pending;
    if (incoming.isEmpty())
        return false;
    // True when nothing was sent before or the newest sent id changed; e.g. with "10" newest,
    // merging "8" and "9" returns false.
    return !before || last != before;
}

void ChatMessageList::prependOlder(const QList<ChatMessage>& older)
{
    QSet<QString> listed;
    listed.reserve(items.size());
    for (const ChatMessage& item : items)
        listed.insert(item.id);
    QList<ChatMessage> front;
    // Older messages keep their given order; ones already listed are skipped.
    for (const ChatMessage& message : older) {
        if (!listed.contains(message.id))
            front.append(message);
    }
    items = front + items;
}

void ChatMessageList::replace(const QString& id, const ChatMessage& message)
{
    for (ChatMessage& item : items) {
        if (item.id == id) {
            item = message;
            return;
        }
    }
}

void ChatMessageList::remove(const QString& id)
{
    items.removeIf([&](const ChatMessage& item) { return item.id == id; });
}

bool ChatMessageList::contains(const QString& id) const
{
    return std::any_of(items.cbegin(), items.cend(), [&](const ChatMessage& item) { return item.id == id; });
}

ChatMessage ChatMessageList::message(const Domain::MessageQuote& quote, const QString& threadId) const
{
    for (const ChatMessage& item : items) {
        if (item.id == quote.messageId)
            return item;
    }
    // A quoted message not in the list is rebuilt as a sent, read message from what the quote
    // carries.
    ChatMessage rebuilt;
    rebuilt.id = quote.messageId;
    rebuilt.threadId = threadId;
    rebuilt.authorId = quote.authorId.value_or(QString());
    rebuilt.text = quote.text;
    rebuilt.isRead = true;
    rebuilt.state = ChatMessage::State::sent;
    return rebuilt;
}

QList<Domain::Account> ChatMessageList::mentionCandidates(const QString& text, const QList<Domain::Account>& people,
                                                          const std::optional<QString>& viewerId) const
{
    // At most five suggestions.
    constexpr qsizetype limit = 5;
    const std::optional<QString> typed = Domain::CommentText::mentionBeingTyped(text);
    if (!typed)
        return {};
    const QString prefix = Support::Text::lowercased(*typed);

    // The viewer and the bot are never offered; every account is offered once, listed people
    // first, then message authors newest first.
    QSet<QString> excluded{viewerId.value_or(QString()), ChatMessage::botAccountId};
    QList<Domain::Account> result;
    const auto offer = [&](const Domain::Account& account) {
        // An account seen once is excluded even when its name did not match, so a later copy is
        // not reconsidered.
        if (result.size() >= limit || excluded.contains(account.id))
            return;
        excluded.insert(account.id);
        // A case-insensitive prefix match on the username; accounts without one are never offered.
        if (account.username && Support::Text::lowercased(*account.username).startsWith(prefix))
            result.append(account);
    };
    for (const Domain::Account& person : people)
        offer(person);
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (it->author)
            offer(*it->author);
    }
    return result;
}

} // namespace Presentation
