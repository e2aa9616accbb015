#pragma once

#include "Domain/App/DeepLink.h"
#include "Domain/App/NotificationKind.h"
#include "Support/Date.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// One row of the notifications list, as the server keeps it.
struct AppNotification {
    QString id;
    std::optional<NotificationKind> kind; // absent for a kind the app does not know
    QString text;                         // the server's text; may contain links
    std::optional<QString> contentId;
    std::optional<QString> memeId;
    std::optional<QUrl> previewURL;
    std::optional<Support::Date> createdAt;
    bool isRead = false;

    // The text with picture and GIF links shown as short labels.
    QString displayText() const;
    // The user name the display text starts with, for kinds whose text starts with the acting user.
    std::optional<QString> leadingName() const;
    // The grouping key: rows with the same subject are about the same thing.
    std::optional<QString> subject() const;
    // The screen the row opens.
    std::optional<DeepLink> destination() const;

    static QString memeSubject(const QString& memeId);

    bool operator==(const AppNotification&) const = default;
};

size_t qHash(const AppNotification& notification, size_t seed = 0);

} // namespace Domain
