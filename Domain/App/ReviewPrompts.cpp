/*
 * Holds the tables for review moments and the rules that decide when to ask for a store review.
 * Laughs and created memes each run a counter against a stored threshold that starts at a fixed
 * first value and moves up by a fixed step after each ask. Moments keep a tally per moment and
 * also wait seven days after any earlier ask. All counters live in the shared ReviewCounterStore,
 * and each ask stamps lastAskedAt there.
 */
#include "Domain/App/ReviewPrompts.h"

#include "Support/Json/JsonReading.h"

namespace Domain {

QString rawValue(ReviewMoment moment)
{
    switch (moment) {
    case ReviewMoment::savedMeme:
        return QStringLiteral("savedMeme");
    case ReviewMoment::sharedMeme:
        return QStringLiteral("sharedMeme");
    case ReviewMoment::earnedAchievement:
        return QStringLiteral("earnedAchievement");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

std::optional<ReviewMoment> reviewMoment(QStringView text)
{
    for (const ReviewMoment moment : allReviewMoments()) {
        if (rawValue(moment) == text)
            return moment;
    }
    return std::nullopt;
}

const QList<ReviewMoment>& allReviewMoments()
{
    static const QList<ReviewMoment> moments{ReviewMoment::savedMeme, ReviewMoment::sharedMeme,
                                             ReviewMoment::earnedAchievement};
    return moments;
}

qint64 firstAsk(ReviewMoment moment)
{
    // A saved meme asks on its second occurrence; a share or an achievement asks on its first.
    return moment == ReviewMoment::savedMeme ? 2 : 1;
}

qint64 askAgainAfter(ReviewMoment moment)
{
    switch (moment) {
    case ReviewMoment::savedMeme:
        return 10;
    case ReviewMoment::sharedMeme:
        return 5;
    case ReviewMoment::earnedAchievement:
        return 3;
    }
    return 0;
}

QJsonObject ReviewMomentTally::toJson() const
{
    return QJsonObject{{QStringLiteral("count"), QJsonValue(count)}, {QStringLiteral("threshold"), QJsonValue(threshold)}};
}

ReviewMomentTally ReviewMomentTally::fromJson(const QJsonValue& value)
{
    const QJsonObject object = Support::Json::decode<QJsonObject>(value, QString());
    return ReviewMomentTally{Support::Json::required<qint64>(object, QStringLiteral("count")),
                             Support::Json::required<qint64>(object, QStringLiteral("threshold"))};
}

ReviewPromptRules::ReviewPromptRules(std::shared_ptr<ReviewCounterStore> store, std::function<Support::Date()> now,
                                     std::function<bool()> enabled)
    : m_store(std::move(store)), m_enabled(std::move(enabled)), m_now(std::move(now))
{
}

bool ReviewPromptRules::recordLaugh()
{
    const qint64 laughs = m_store->laughs() + 1;
    m_store->setLaughs(laughs);
    // A stored 0 means unset, so the first ask comes at laugh 5, then 35, then 65.
    const qint64 threshold = m_store->laughThreshold() != 0 ? m_store->laughThreshold() : firstLaughs;
    // While disabled the count still grows but the threshold stays, so the first enabled laugh at
    // or past it asks.
    if (laughs < threshold || !m_enabled())
        return false;
    // The next ask is counted from the threshold, not from this laugh.
    m_store->setLaughThreshold(threshold + laughsBetween);
    // Laugh and creation asks ignore the gap but still stamp the time, which holds moment asks
    // back for seven days.
    m_store->setLastAskedAt(m_now());
    return true;
}

bool ReviewPromptRules::recordCreation()
{
    const qint64 made = m_store->memesMade() + 1;
    m_store->setMemesMade(made);
    // Memes follow the same scheme: asks at the 2nd, then the 12th, then the 22nd creation.
    const qint64 threshold = m_store->creationThreshold() != 0 ? m_store->creationThreshold() : firstMemes;
    if (made < threshold || !m_enabled())
        return false;
    m_store->setCreationThreshold(threshold + memesBetween);
    m_store->setLastAskedAt(m_now());
    return true;
}

bool ReviewPromptRules::recordMoment(ReviewMoment moment)
{
    const ReviewMomentTally tally = m_store->tally(moment);
    const qint64 count = tally.count + 1;
    // E.g. a saved meme: tally {0, 0} gives threshold 2; the second save, with no ask in the last
    // seven days, asks and stores {2, 12}.
    const qint64 threshold = tally.threshold != 0 ? tally.threshold : firstAsk(moment);
    if (count >= threshold && m_enabled()) {
        const Support::Date now = m_now();
        const std::optional<Support::Date> last = m_store->lastAskedAt();
        if (last && now.secondsSince(*last) < momentGap) {
            // Held back: the stored threshold stays as it was, so the next occurrence after the gap asks.
            m_store->setTally({count, tally.threshold}, moment);
            return false;
        }
        m_store->setLastAskedAt(now);
        m_store->setTally({count, count + askAgainAfter(moment)}, moment);
        return true;
    }
    m_store->setTally({count, tally.threshold}, moment);
    return false;
}

} // namespace Domain
