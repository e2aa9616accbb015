#pragma once

#include "Support/Date.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Domain {

// Moments after which the app may ask for a store review.
enum class ReviewMoment { savedMeme, sharedMeme, earnedAchievement };

QString rawValue(ReviewMoment moment);
std::optional<ReviewMoment> reviewMoment(QStringView rawValue);
const QList<ReviewMoment>& allReviewMoments();
// Occurrences before the first ask.
qint64 firstAsk(ReviewMoment moment);
// Further occurrences after an ask before the next one.
qint64 askAgainAfter(ReviewMoment moment);

// How often a moment occurred, and the count at which it next asks (0: not set yet).
struct ReviewMomentTally {
    qint64 count = 0;
    qint64 threshold = 0;

    QJsonObject toJson() const;
    // Throws Support::Json::JsonError when a key is missing or not an integer.
    static ReviewMomentTally fromJson(const QJsonValue& value);

    bool operator==(const ReviewMomentTally&) const = default;
};

// The review-prompt counters of the device. One shared object: every holder sees the same counters.
class ReviewCounterStore {
public:
    virtual ~ReviewCounterStore() = default;
    virtual qint64 laughs() const = 0;
    virtual void setLaughs(qint64 value) = 0;
    virtual qint64 memesMade() const = 0;
    virtual void setMemesMade(qint64 value) = 0;
    virtual qint64 laughThreshold() const = 0;
    virtual void setLaughThreshold(qint64 value) = 0;
    virtual qint64 creationThreshold() const = 0;
    virtual void setCreationThreshold(qint64 value) = 0;
    virtual std::optional<Support::Date> lastAskedAt() const = 0;
    virtual void setLastAskedAt(std::optional<Support::Date> value) = 0;
    // {0, 0} for a moment never recorded.
    virtual ReviewMomentTally tally(ReviewMoment moment) const = 0;
    virtual void setTally(ReviewMomentTally tally, ReviewMoment moment) = 0;
};

// Records one event and answers whether the store's review prompt should be shown now.
class ReviewPromptPolicy {
public:
    virtual ~ReviewPromptPolicy() = default;
    virtual bool recordCreation() = 0;
    virtual bool recordLaugh() = 0;
    virtual bool recordMoment(ReviewMoment moment) = 0;
};

class ReviewPromptRules final : public ReviewPromptPolicy {
public:
    static constexpr qint64 firstLaughs = 5;
    static constexpr qint64 laughsBetween = 30;
    static constexpr qint64 firstMemes = 2;
    static constexpr qint64 memesBetween = 10;
    // Seconds between an earlier ask and an ask for a moment: 7 days.
    static constexpr double momentGap = 604800.0;

    ReviewPromptRules(std::shared_ptr<ReviewCounterStore> store, std::function<Support::Date()> now,
                      std::function<bool()> enabled);

    bool recordCreation() override;
    bool recordLaugh() override;
    bool recordMoment(ReviewMoment moment) override;

private:
    std::shared_ptr<ReviewCounterStore> m_store;
    std::function<bool()> m_enabled;
    std::function<Support::Date()> m_now;
};

} // namespace Domain
