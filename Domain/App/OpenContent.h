#pragma once

#include "Domain/App/PushPayload.h"

#include <QString>
#include <optional>
#include <variant>

namespace Domain {

// Content that can be open on screen: a meme or a chat.
struct OpenContent {
    struct Meme {
        QString id;
        bool operator==(const Meme&) const = default;
    };
    struct Chat {
        QString threadId;
        bool operator==(const Chat&) const = default;
    };

    std::variant<Meme, Chat> value;

    static OpenContent meme(QString id) { return {Meme{std::move(id)}}; }
    static OpenContent chat(QString threadId) { return {Chat{std::move(threadId)}}; }

    // The meme or chat that a push opens.
    static std::optional<OpenContent> about(const PushPayload& payload);
    // The meme or chat on screen that an arriving push brings news of (comments, mentions, messages).
    static std::optional<OpenContent> refreshed(const PushPayload& payload);

    bool operator==(const OpenContent&) const = default;
};

size_t qHash(const OpenContent& content, size_t seed = 0);

} // namespace Domain
