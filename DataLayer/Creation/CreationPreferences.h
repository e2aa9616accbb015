#pragma once

#include "Domain/Memes/TextStyleMemory.h"
#include "Domain/Memes/WatermarkPreference.h"
#include "Platform/Settings.h"

#include <optional>

namespace DataLayer {

// The last caption style, as one JSON record under "previously_used_font" in the settings suite `suiteName`
// (the standard settings when it is absent or cannot be opened). Also reads the older record without
// "allCaps" (and maybe without "size"). A record that cannot be read gives no style.
class UserDefaultsTextStyleMemory final : public Domain::TextStyleMemory {
public:
    static inline const QString key = QStringLiteral("previously_used_font");

    explicit UserDefaultsTextStyleMemory(Platform::SettingsSuites suites, std::optional<QString> suiteName = std::nullopt);

    std::optional<Domain::TextStyle> lastStyle() override;
    void remember(const Domain::TextStyle& style) override;

    static QJsonObject record(const Domain::TextStyle& style);
    static std::optional<Domain::TextStyle> style(const QByteArray& record);

private:
    Platform::SettingsSuites m_suites;
    std::optional<QString> m_suiteName;
};

// Whether the user keeps the watermark, under "subscriberKeepsWatermark" in the standard settings.
class UserDefaultsWatermarkPreference final : public Domain::WatermarkPreference {
public:
    explicit UserDefaultsWatermarkPreference(Platform::SettingsSuites suites);

    bool userKeepsWatermark() const override;
    void setUserKeepsWatermark(bool keeps) override;

private:
    Platform::SettingsSuites m_suites;
};

} // namespace DataLayer
