#pragma once

#include "Herald/Notifications/AttachmentMediaType.h"
#include "Support/Errors.h"

#include <QString>
#include <QUrl>

namespace Herald {

// Where attachments may come from and how large they may be. The size limit also caps downloads.
struct AttachmentRules {
    QString folder;
    qint64 maximumBytes = defaultMaximumBytes;

    static constexpr qint64 defaultMaximumBytes = 50 * 1024 * 1024;
};

// Why a file was not accepted as an attachment.
class AttachmentRefused : public Support::Error {
public:
    enum class Kind { notLocalFile, notRegularFile, outsideFolder, tooLarge, unreadable, unsupportedContent };

    AttachmentRefused(Kind kind, const QString& path);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A media file shown with a notification.
struct NotificationAttachment {
    QString identifier;
    QUrl url;
    AttachmentMediaType type = AttachmentMediaType::jpeg;

    // Accepts only a regular file (not a link) inside the rules' folder, no larger than their limit, whose
    // leading bytes are GIF, PNG, JPEG, WebP or MP4; the type is read from those bytes. Throws AttachmentRefused.
    static NotificationAttachment make(const QString& identifier, const QUrl& url, const AttachmentRules& rules);

    bool operator==(const NotificationAttachment&) const = default;
};

} // namespace Herald
