// The sending half of the chat screen: pending entries, their delivery, retry and discard, and the draft calls.
#include "Presentation/Chat/ChatScreenViewModel.h"

#include "Domain/Chat/ChatError.h"
#include "Presentation/Common/ViewModelGone.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Ids.h"
#include "Support/Localization.h"
#include "Support/Text/Trimming.h"

#include <QUuid>

namespace Presentation {

using Domain::ChatMessage;
using Domain::ChatThread;

// Local entry ids: a fixed prefix plus a fresh UUID, so each call gives a new id.
QString ChatScreenViewModel::newEntryId()
{
    return QStringLiteral("local-") + Support::Ids::text(QUuid::createUuid());
}

// The placeholder shown while a send is under way: by the viewer (empty author id while none is
// known), already read, state sending, stamped with the clock's current time.
ChatMessage ChatScreenViewModel::pendingEntry(QString id, Outgoing outgoing) const
{
    ChatMessage entry;
    entry.id = std::move(id);
    entry.threadId = m_thread.id;
    entry.authorId = m_viewer ? m_viewer->id : QString();
    entry.author = m_viewer;
    switch (outgoing.kind) {
    case Outgoing::Kind::text:
        entry.text = outgoing.text;
        if (outgoing.replyingTo)
            entry.replyTo = Domain::MessageQuote::of(*outgoing.replyingTo);
        break;
    case Outgoing::Kind::meme:
        entry.meme = outgoing.meme;
        break;
    case Outgoing::Kind::photo:
        // A photo has no text of its own, so a localized placeholder stands in until the server
        // copy replaces the entry.
        entry.text = Support::Localization::text("📷 Sending a photo…");
        break;
    case Outgoing::Kind::gif:
        // The GIF's fully encoded URL is the text, which pictureURL reads back for display and
        // retry.
        entry.text = outgoing.url.toString(QUrl::FullyEncoded);
        break;
    }
    entry.createdAt = m_clock->now();
    entry.isRead = true;
    entry.state = ChatMessage::State::sending;
    return entry;
}

// The entry is listed and scrolled to before any await, so the user sees it at once. A blocked
// link keeps the error's own reason; other chat or support errors keep the server's reason when
// there is one; anything else keeps none.
Support::Task<void> ChatScreenViewModel::deliver(ChatMessage entry, Outgoing outgoing)
{
    const auto alive = m_alive;
    const auto chats = m_chats;
    const auto live = m_live;
    const QString entryId = entry.id;
    editList([&](ChatMessageList& list) { list.items.append(entry); });
    setScrollTarget(entryId);

    const ChatThread thread = m_thread;
    std::optional<ChatMessage> stored;
    std::optional<QString> blockedReason;
    std::optional<QString> serverReason;
    try {
        switch (outgoing.kind) {
        case Outgoing::Kind::text:
            stored = co_await chats->send(outgoing.text, thread, outgoing.replyingTo);
            break;
        case Outgoing::Kind::meme:
            stored = co_await chats->send(*outgoing.meme, thread);
            break;
        case Outgoing::Kind::photo:
            stored = co_await chats->sendPhoto(outgoing.photo, thread);
            break;
        case Outgoing::Kind::gif:
            stored = co_await chats->sendGIF(outgoing.url, thread);
            break;
        }
    } catch (const Domain::ChatError& error) {
        if (error.kind() == Domain::ChatError::Kind::blockedLink)
            blockedReason = error.reason();
        else
            serverReason = error.serverReason();
    } catch (const Support::Error& error) {
        serverReason = error.serverReason();
    } catch (...) {
    }
    // Throws when the screen is gone; the list and the draft are touched only after this.
    throwIfViewModelGone(alive);

    if (stored) {
        ChatMessage message = *stored;
        // The server copy may lack its author; the viewer fills it, so the row shows their name.
        if (!message.author)
            message.author = m_viewer;
        // Replaced exactly once: a poll or a live event may have listed the server's copy already, or taken
        // the entry away as its echo.
        editList([&](ChatMessageList& list) {
            if (list.contains(message.id))
                list.remove(entryId);
            else if (list.contains(entryId))
                list.replace(entryId, message);
            else
                list.merge({message});
        });
        // Told after the list changed, with the server id, not the local entry id.
        live->sent(message.id, thread.id);
        editThread([&](ChatThread& current) { current.latestMessage = message; });
        // The owner hears of the new latest message only on success.
        changed();
        co_return;
    }

    // A failed copy takes the entry's place, so it can be retried or discarded.
    ChatMessage failed = entry;
    failed.state = ChatMessage::State::failed;
    editList([&](ChatMessageList& list) { list.replace(entryId, failed); });
    if (blockedReason) {
        // The user may change the link and send again.
        editList([&](ChatMessageList& list) { list.remove(entryId); });
        *outgoing.textPutBack = true;
        // The refused text goes back into the field, replacing anything typed meanwhile.
        setDraft(entry.text);
        setFailure(*blockedReason);
        co_return;
    }
    // Without a server reason a general retry hint is shown.
    setFailure(serverReason ? *serverReason : Support::Localization::text("Couldn't send that. Tap it to try again."));
}

Support::Task<void> ChatScreenViewModel::send()
{
    // Only the trimmed text is sent; whitespace-only drafts send nothing.
    const QString text = Support::Text::trimmedWhitespaceAndNewlines(m_draft);
    if (text.isEmpty())
        co_return;
    const QString sentText = m_draft;
    const std::optional<ChatMessage> quoted = m_replyingTo;
    // Draft and reply are cleared and the empty draft saved before awaiting, so a second tap finds
    // nothing to send.
    setDraft(QString());
    setReplyingTo(std::nullopt);
    m_drafts->saveNow(m_draft, m_viewer);

    Outgoing outgoing;
    // Spawned before delivery and sharing the textPutBack flag with it, so it watches the field
    // while the send runs.
    Support::spawn(guardDraft(QPointer<ChatScreenViewModel>(this), m_sleeper, sentText, outgoing.textPutBack));
    outgoing.kind = Outgoing::Kind::text;
    outgoing.text = text;
    outgoing.replyingTo = quoted;
    const ChatMessage entry = pendingEntry(newEntryId(), outgoing);
    co_await deliver(entry, outgoing);
}

// The text field may write the sent text back shortly after the send; it is cleared again.
Support::Task<void> ChatScreenViewModel::guardDraft(QPointer<ChatScreenViewModel> model,
                                                    std::shared_ptr<Support::Sleeper> sleeper, QString sentText,
                                                    std::shared_ptr<bool> textPutBack)
{
    // A cancelled sleep still goes on to the check below.
    for (const auto wait : draftGuardWaits) {
        try {
            co_await sleeper->sleep(wait);
        } catch (const Support::CancellationError&) {
        }
        // The text the user gets back to mend a refused link is theirs to keep.
        if (!model || *textPutBack)
            continue;
        const QString draft = model->draft();
        // Cleared when the field holds exactly the sent text or a non-empty tail of it. Example:
        // sent "hello there", field shows "there": cleared; field shows "hi": kept.
        if (draft == sentText || (!draft.isEmpty() && sentText.endsWith(draft)))
            model->setDraft(QString());
    }
}

Support::Task<void> ChatScreenViewModel::send(Domain::FeedMeme meme)
{
    Outgoing outgoing;
    outgoing.kind = Outgoing::Kind::meme;
    outgoing.meme = std::move(meme);
    const ChatMessage entry = pendingEntry(newEntryId(), outgoing);
    co_await deliver(entry, outgoing);
}

Support::Task<void> ChatScreenViewModel::sendPhoto(QByteArray jpeg)
{
    co_await sendPhotoAs(newEntryId(), std::move(jpeg));
}

// No photo reader, or a failed read, shows a failure and sends nothing.
Support::Task<void> ChatScreenViewModel::sendPhotoFile(QUrl file)
{
    const auto alive = m_alive;
    const auto photos = m_photos;
    std::optional<QByteArray> jpeg;
    if (photos) {
        try {
            jpeg = co_await photos->jpeg(std::move(file));
        } catch (...) {
        }
    }
    throwIfViewModelGone(alive);
    if (!jpeg) {
        setFailure(Support::Localization::text("Couldn't read that picture."));
        co_return;
    }
    co_await sendPhoto(*jpeg);
}

Support::Task<void> ChatScreenViewModel::sendPhotoAs(QString entryId, QByteArray jpeg)
{
    const auto alive = m_alive;
    // Stored under the entry id before delivery, so a failed entry can be sent again with the same
    // bytes.
    m_pendingPhotos.insert(entryId, jpeg);
    Outgoing outgoing;
    outgoing.kind = Outgoing::Kind::photo;
    outgoing.photo = std::move(jpeg);
    const ChatMessage entry = pendingEntry(entryId, outgoing);
    co_await deliver(entry, outgoing);
    throwIfViewModelGone(alive);
    // Kept only while its entry is failed, for a retry.
    const auto listedEntry = listed(entryId);
    // Example: delivered, the entry id is no longer listed (the server id replaced it), so the
    // bytes go; failed, the entry stays failed and the bytes stay.
    if (!listedEntry || listedEntry->state != ChatMessage::State::failed)
        m_pendingPhotos.remove(entryId);
}

Support::Task<void> ChatScreenViewModel::sendGIF(QUrl url)
{
    Outgoing outgoing;
    outgoing.kind = Outgoing::Kind::gif;
    outgoing.url = std::move(url);
    const ChatMessage entry = pendingEntry(newEntryId(), outgoing);
    co_await deliver(entry, outgoing);
}

Support::Task<void> ChatScreenViewModel::sendSticker(QUrl url)
{
    // A sticker is sent as a GIF of the link stickerLink builds.
    co_await sendGIF(ChatMessage::stickerLink(url));
}

// The failed entry is removed first; every path below sends a new entry with a new id. Checked in
// order: stored photo bytes, a picture with no text around it, plain text, then a meme.
Support::Task<void> ChatScreenViewModel::retry(ChatMessage message)
{
    editList([&](ChatMessageList& list) { list.remove(message.id); });
    const auto photo = m_pendingPhotos.constFind(message.id);
    if (photo != m_pendingPhotos.constEnd()) {
        const QByteArray jpeg = *photo;
        m_pendingPhotos.remove(message.id);
        co_await sendPhoto(jpeg);
        co_return;
    }
    if (const std::optional<QUrl> picture = message.pictureURL(); picture && message.textAroundPicture().isEmpty()) {
        const QUrl url = *picture;
        co_await sendGIF(url);
        co_return;
    }
    if (!message.meme) {
        setDraft(message.text);
        if (message.replyTo)
            setReplyingTo(m_list.message(*message.replyTo, m_thread.id));
        // send reads the text just put into the draft, trims it and clears the field again.
        co_await send();
        co_return;
    }
    const Domain::FeedMeme meme = *message.meme;
    co_await send(meme);
}

// Only failed entries can be discarded; any photo bytes kept for them are dropped too.
void ChatScreenViewModel::discard(const ChatMessage& message)
{
    if (message.state != ChatMessage::State::failed)
        return;
    const QString id = message.id;
    editList([&](ChatMessageList& list) { list.remove(id); });
    m_pendingPhotos.remove(id);
}

void ChatScreenViewModel::draftChanged(bool sharesTyping)
{
    // The keeper gets the current draft and viewer; sharesTyping is passed on as is.
    m_drafts->changed(m_draft, m_viewer, sharesTyping);
}

void ChatScreenViewModel::stoppedTyping()
{
    m_drafts->saveNow(m_draft, m_viewer);
}

// MARK: - For views

void ChatScreenViewModel::startSending()
{
    // The start methods are what views call: each spawns its task and returns at once.
    Support::spawn(send());
}

void ChatScreenViewModel::startSendingGIF(const QUrl& url)
{
    Support::spawn(sendGIF(url));
}

void ChatScreenViewModel::startSendingSticker(const QUrl& url)
{
    Support::spawn(sendSticker(url));
}

void ChatScreenViewModel::startSendingPhoto(const QByteArray& jpeg)
{
    Support::spawn(sendPhoto(jpeg));
}

void ChatScreenViewModel::startSendingPhotoFile(const QUrl& file)
{
    Support::spawn(sendPhotoFile(file));
}

void ChatScreenViewModel::startRetrying(const QString& messageId)
{
    // Only a listed failed entry can be retried; any other id does nothing.
    if (const auto message = listed(messageId); message && message->state == ChatMessage::State::failed)
        Support::spawn(retry(*message));
}

void ChatScreenViewModel::discardMessage(const QString& messageId)
{
    if (const auto message = listed(messageId))
        discard(*message);
}

} // namespace Presentation
