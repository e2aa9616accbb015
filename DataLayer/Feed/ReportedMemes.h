#pragma once

#include "Platform/Settings.h"

#include <QSet>
#include <QString>
#include <optional>

namespace DataLayer {

// The memes the viewer reported or hid on this device, under "report_key" in the settings suite `suiteName`
// (the standard settings when it is absent or cannot be opened; chosen afresh on every call): a dictionary from
// meme id to true. Never fails.
class UserDefaultsReportedMemes {
public:
    static inline const QString key = QStringLiteral("report_key");

    explicit UserDefaultsReportedMemes(Platform::SettingsSuites suites, std::optional<QString> suiteName = std::nullopt);

    void add(const QString& memeId) const;
    // Empty when the key is missing or holds no dictionary.
    QSet<QString> ids() const;

private:
    Platform::SettingsSuites m_suites;
    std::optional<QString> m_suiteName;
};

} // namespace DataLayer
