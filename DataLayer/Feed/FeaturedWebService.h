#pragma once

#include "DataLayer/Api/APIRequest.h"

#include <QList>
#include <QString>
#include <optional>

namespace DataLayer {

// The featured endpoints of the app's server: how each request is built.
namespace FeaturedWebService {

// An empty `after` asks for the first drop.
APIRequest digest(const std::optional<QString>& after, const QString& accountId);
APIRequest unseenCount(const QString& accountId);
APIRequest nextSlotTime();
APIRequest notificationStatus(const QString& accountId);
APIRequest setNotifications(bool enabled, const QString& accountId);
APIRequest slotCapacity(const QString& accountId);
APIRequest sendViews(const QList<QString>& memeIds, const QString& accountId);

} // namespace FeaturedWebService
} // namespace DataLayer
