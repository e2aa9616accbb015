#pragma once

#include "Domain/Feed/FeaturedDigest.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// The featured selection's server side, implemented by the data layer. Seen marks may be held back and sent
// later and cannot fail; `flushPending` sends them.
class FeaturedRepository {
public:
    virtual ~FeaturedRepository() = default;
    // The drop after `after` (the server's first drop without one); absent when there is none.
    virtual Support::Task<std::optional<FeaturedDigest>> digest(std::optional<QString> after) = 0;
    virtual Support::Task<qint64> unseenCount() = 0;
    virtual Support::Task<void> markSeen(QString memeId) = 0;
    virtual Support::Task<std::optional<qint64>> secondsUntilNextDrop() = 0;
    virtual Support::Task<bool> notificationsEnabled() = 0;
    virtual Support::Task<void> setNotificationsEnabled(bool enabled) = 0;
    virtual Support::Task<QList<FeaturedSlot>> dropSlots() = 0;
    virtual Support::Task<void> flushPending() = 0;
};

} // namespace Domain
