#pragma once

#include "Platform/Settings.h"

#include <QSet>
#include <QString>
#include <optional>

namespace DataLayer {

// The comments the viewer reported on this device, under "comments.reported" in the settings suite `suiteName`
// (the standard settings when it is absent or cannot be opened; chosen afresh on every call): an array of ids,
// oldest first, each once, at most `limit`. Never fails.
class UserDefaultsReportedComments {
public:
    static inline const QString key = QStringLiteral("comments.reported");
    static constexpr qsizetype limit = 500;

    explicit UserDefaultsReportedComments(Platform::SettingsSuites suites,
                                          std::optional<QString> suiteName = std::nullopt);

    // Empty when the key is missing or holds anything but an array of texts.
    QSet<QString> ids() const;
    // Moves the id to the end (newest); the oldest ids beyond the limit are forgotten.
    void add(const QString& commentId) const;

private:
    Platform::SettingsSuites m_suites;
    std::optional<QString> m_suiteName;
};

} // namespace DataLayer
