#pragma once

namespace Domain {

// Whether rendered memes carry the watermark stamp, as the user chose. Synchronous, never fails.
class WatermarkPreference {
public:
    virtual ~WatermarkPreference() = default;
    virtual bool userKeepsWatermark() const = 0;
    virtual void setUserKeepsWatermark(bool keeps) = 0;
};

// For programs that keep no such choice: never keeps the watermark, and forgets what it is told.
class NoWatermarkPreference final : public WatermarkPreference {
public:
    bool userKeepsWatermark() const override { return false; }
    void setUserKeepsWatermark(bool) override {}
};

} // namespace Domain
