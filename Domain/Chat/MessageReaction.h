#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Domain {

// One emoji reaction on a chat message. `accountIds` may list fewer accounts than `count` says, or none.
struct MessageReaction {
    // Compared as exact text.
    QString emoji;
    qint64 count = 0;
    // In the order the reactions came.
    QStringList accountIds;

    // The six quick reactions, in the order offered.
    static const QStringList& choices();
    // The 24 further reactions, in the order offered.
    static const QStringList& more();
    // Whether `emoji` is one of the 30 offered reactions, compared as exact text.
    static bool isOffered(const QString& emoji);

    bool includes(const std::optional<QString>& accountId) const;

    // The emoji of the first reaction listing the account; none without an account.
    static std::optional<QString> mine(const QList<MessageReaction>& reactions,
                                       const std::optional<QString>& accountId);
    // The reactions after the account's reaction was set to `emoji` (or taken away), largest count first;
    // shows a tap at once, before the server answers.
    static QList<MessageReaction> applying(const std::optional<QString>& emoji, const QString& accountId,
                                           QList<MessageReaction> reactions);

    bool operator==(const MessageReaction&) const = default;
};

} // namespace Domain
