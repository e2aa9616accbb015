/*
 * Holds the three push switches, all off by default, with a hash that combines exactly the fields
 * equality compares.
 */
#pragma once

#include <QHash>

namespace Domain {

// The user's push switches.
struct NotificationSettings {
    bool votes = false;
    bool comments = false;
    bool commentsOnYours = false;

    bool operator==(const NotificationSettings&) const = default;
};

inline size_t qHash(const NotificationSettings& s, size_t seed = 0)
{
    return qHashMulti(seed, s.votes, s.comments, s.commentsOnYours);
}

} // namespace Domain
