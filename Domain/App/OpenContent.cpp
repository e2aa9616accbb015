/*
 * Maps a push payload to the meme or chat it concerns, and hashes that result for Qt containers.
 * about() goes through the payload's deep link and keeps only meme and chat links. refreshed()
 * first checks the push kind, so only comment, mention, reply and message pushes refresh an open
 * screen.
 */
#include "Domain/App/OpenContent.h"

#include "Domain/App/DeepLink.h"

#include <QHash>

namespace Domain {

std::optional<OpenContent> OpenContent::about(const PushPayload& payload)
{
    const auto link = DeepLink::push(payload);
    if (!link)
        return std::nullopt;
    if (const auto* meme = std::get_if<DeepLink::Meme>(&link->value))
        return OpenContent::meme(meme->link.memeId);
    if (const auto* chat = std::get_if<DeepLink::Chat>(&link->value))
        return OpenContent::chat(chat->threadId);
    // Other link kinds have no open content here.
    return std::nullopt;
}

std::optional<OpenContent> OpenContent::refreshed(const PushPayload& payload)
{
    const auto kind = DeepLink::kindOfPush(payload);
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case NotificationKind::comment:
    case NotificationKind::commentOnYours:
    case NotificationKind::mention:
    case NotificationKind::newMessage:
    case NotificationKind::chatMention:
    case NotificationKind::commentReply:
        return about(payload);
    default:
        return std::nullopt;
    }
}

size_t qHash(const OpenContent& content, size_t seed)
{
    // The 0 and 1 tags keep a meme and a chat with the same id text from hashing alike.
    if (const auto* meme = std::get_if<OpenContent::Meme>(&content.value))
        return qHashMulti(seed, 0, meme->id);
    return qHashMulti(seed, 1, std::get<OpenContent::Chat>(content.value).threadId);
}

} // namespace Domain
