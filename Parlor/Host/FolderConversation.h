#pragma once

#include "Parlor/Controller/MessagesAppHost.h"

#include <QFileDevice>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>

namespace Parlor {

// The active conversation of parlor-host: a folder. An inserted attachment is copied there under a name of its
// own (the file's name, numbered when taken) on a worker thread; then `inserted` hears the copy's path (on the
// worker thread too) and the completion runs there, as the platform's may.
class FolderConversation final : public Conversation, public std::enable_shared_from_this<FolderConversation> {
public:
    using Inserted = std::function<void(const QString& path)>;

    FolderConversation(QString folder, Inserted inserted);

    QString folder() const { return m_folder; }

    void insertAttachment(QUrl file, std::optional<QString> alternateFilename, Completion completion) override;

    // Copies `source` into the folder under a free name derived from `name`; the copy's path. Throws
    // Support::Error with the reason when the file cannot be read or the folder written.
    QString copyIn(const QString& source, const QString& name);

    // Every attachment's permissions, whatever its source had: read and write for the user, read for others.
    static constexpr QFileDevice::Permissions attachmentPermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
        | QFileDevice::ReadGroup | QFileDevice::ReadOther;

    // "meme.jpg", "meme-2.jpg", "meme-3.jpg", ...: the n-th candidate name for `name` (n from 1).
    static QString candidateName(const QString& name, int n);

private:
    QString m_folder;
    Inserted m_inserted;
    // One copy at a time, so two insertions never pick the same free name.
    QMutex m_naming;
};

} // namespace Parlor
