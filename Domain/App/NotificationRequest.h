#pragma once

#include <QMap>
#include <QString>
#include <variant>

namespace Domain {

// A push the app asks its server to send to other accounts. `mentions` maps a mentioned user name to the
// account id, as the calling feature built it.
struct NotificationRequest {
    struct Comment {
        QString memeId;
        QString text;
        QMap<QString, QString> mentions;
        bool operator==(const Comment&) const = default;
    };
    struct Reply {
        QString commentId;
        QString memeId;
        QString text;
        QMap<QString, QString> mentions;
        bool operator==(const Reply&) const = default;
    };
    struct Follower {
        QString accountId;
        QString message;
        bool operator==(const Follower&) const = default;
    };
    struct Message {
        QString threadId;
        QString message;
        bool operator==(const Message&) const = default;
    };

    std::variant<Comment, Reply, Follower, Message> value;

    bool operator==(const NotificationRequest&) const = default;
};

} // namespace Domain
