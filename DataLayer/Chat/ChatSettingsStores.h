#pragma once

#include "Platform/Settings.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

// Chat state the server does not keep, in the settings suite `suiteName` (the standard settings when it is absent
// or cannot be opened; chosen afresh on every call). Each save reads and rewrites its whole value without a pause
// on the core's one thread. Never fail.
namespace DataLayer {

// The unsent text of each chat, per account: "inbox.chatDrafts", a dictionary from "<account id>/<thread id>" to
// the text.
class UserDefaultsChatDrafts {
public:
    static inline const QString key = QStringLiteral("inbox.chatDrafts");

    explicit UserDefaultsChatDrafts(Platform::SettingsSuites suites, std::optional<QString> suiteName = std::nullopt);

    // The stored drafts; an entry whose value is not a text is left out, so one bad entry costs only itself.
    QMap<QString, QString> drafts() const;
    // Empty when there is none.
    QString draft(const QString& accountId, const QString& threadId) const;
    // The empty text removes the entry (a text of spaces is kept).
    void saveDraft(const QString& text, const QString& accountId, const QString& threadId) const;

private:
    Platform::SettingsSuites m_suites;
    std::optional<QString> m_suiteName;
};

// The threads marked unread by hand, for the device (not per account): "inbox.markedUnread", an array of thread
// ids sorted by text, each once.
class UserDefaultsUnreadMarks {
public:
    static inline const QString key = QStringLiteral("inbox.markedUnread");

    explicit UserDefaultsUnreadMarks(Platform::SettingsSuites suites, std::optional<QString> suiteName = std::nullopt);

    // Empty when the value is missing or not an array of texts.
    QSet<QString> marks() const;
    // Writes the sorted set back, also when it did not change.
    void setMarked(bool marked, const QString& threadId) const;

private:
    Platform::SettingsSuites m_suites;
    std::optional<QString> m_suiteName;
};

} // namespace DataLayer
