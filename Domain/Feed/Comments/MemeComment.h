#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Feed/VoteChoice.h"
#include "Support/Date.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// A comment under a meme. Replies are one level deep: a reply's `parentId` names a top-level comment.
struct MemeComment {
    struct Votes {
        qint64 up = 0;
        qint64 down = 0;
        std::optional<VoteChoice> yours;

        qint64 score() const { return up - down; }
        // The votes after the viewer taps `choice`: the earlier vote is withdrawn, and tapping the same choice
        // again takes the vote back. Counts are not clamped, so counts that disagree with `yours` can go below 0.
        Votes choosing(VoteChoice choice) const;

        bool operator==(const Votes&) const = default;
    };
    struct Replies {
        qint64 count = 0;
        // The user names of those who replied, as the server lists them.
        QList<QString> usernames;
        bool operator==(const Replies&) const = default;
    };

    QString id;
    QString memeId;
    std::optional<QString> parentId;
    std::optional<Account> author;
    // Without its picture link.
    QString text;
    std::optional<QUrl> attachment;
    std::optional<Support::Date> createdAt;
    QList<Account> mentions;
    Votes votes;
    Replies replies;
    // Deleted, standing only as the placeholder of its replies.
    bool isDeleted = false;

    // The top-level comment of this comment's thread.
    const QString& threadId() const { return parentId ? *parentId : id; }
    bool isReply() const { return parentId.has_value(); }

    bool operator==(const MemeComment&) const = default;
};

} // namespace Domain
