/*
 * Keeps the ordered list of the others typing in one conversation and the banner text built from
 * their names. update drops the viewer, keeps the order of people already listed, appends
 * newcomers by end time and then calls expire. expire drops lapsed entries, republishes the names
 * and starts one cancellable sleep that calls expire again at the earliest end. The sleep reaches
 * the object through a QPointer and the destructor cancels it, so a sleep that outlives the object
 * does nothing.
 */
#include "Presentation/Chat/ChatTypists.h"

#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unicode/listformatter.h>
#include <vector>

namespace Presentation {

namespace {

// Caps any single wait at an hour, so a far or huge end time never schedules a longer sleep.
constexpr double typistLongestWaitSeconds = 3600;

// "A, B and C" in the device's language.
QString typistNamesJoined(const QStringList& names)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(QLocale().bcp47Name().toStdString(), status);
    std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(U_SUCCESS(status) ? locale : icu::Locale::getRoot(), status));
    // Any ICU failure falls back to a plain comma join, so the banner still names everyone.
    if (U_FAILURE(status))
        return names.join(QStringLiteral(", "));
    std::vector<icu::UnicodeString> items;
    items.reserve(names.size());
    // QString and ICU both hold UTF-16, so each name's code units are copied without conversion.
    for (const QString& name : names)
        items.emplace_back(reinterpret_cast<const UChar*>(name.utf16()), int32_t(name.size()));
    icu::UnicodeString joined;
    formatter->format(items.data(), int32_t(items.size()), joined, status);
    if (U_FAILURE(status))
        return names.join(QStringLiteral(", "));
    return QString(reinterpret_cast<const QChar*>(joined.getBuffer()), joined.length());
}

Support::Task<void> expireTypistsLater(QPointer<ChatTypists> typists, std::shared_ptr<Support::Sleeper> sleeper,
                                       Support::Duration wait, Support::CancelToken token)
{
    co_await sleeper->sleep(wait, token);
    // A cancelled token means a newer expire replaced this timer; a null QPointer means the object
    // is gone.
    if (token.isCancelled() || !typists)
        co_return;
    typists->expire();
}

} // namespace

ChatTypists::ChatTypists(std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper,
                         QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_sleeper(std::move(sleeper))
{
}

ChatTypists::~ChatTypists()
{
    // Nobody is left to update; the timer ends without waiting.
    if (m_expiry)
        m_expiry->cancel();
}

void ChatTypists::update(const QList<Domain::ChatTypist>& typists, const std::optional<QString>& viewerId)
{
    QList<Domain::ChatTypist> others;
    for (const Domain::ChatTypist& typist : typists) {
        if (!viewerId || typist.accountId != *viewerId)
            others.append(typist);
    }
    const auto findIn = [](const QList<Domain::ChatTypist>& list, const QString& accountId) {
        return std::find_if(list.cbegin(), list.cend(),
                            [&](const Domain::ChatTypist& typist) { return typist.accountId == accountId; });
    };
    QList<Domain::ChatTypist> kept;
    // People already shown keep their position but take the renewed entry, so their end time moves
    // forward.
    for (const Domain::ChatTypist& current : m_typists) {
        const auto renewed = findIn(others, current.accountId);
        if (renewed != others.cend())
            kept.append(*renewed);
    }
    QList<Domain::ChatTypist> added;
    for (const Domain::ChatTypist& other : others) {
        if (findIn(kept, other.accountId) == kept.cend())
            added.append(other);
    }
    // The stable sort keeps the channel's order for equal end times; example: shown [A], channel
    // [C until 9, A, B until 5] gives [A, B, C].
    std::stable_sort(added.begin(), added.end(),
                     [](const Domain::ChatTypist& a, const Domain::ChatTypist& b) { return a.until < b.until; });
    m_typists = kept + added;
    // Running expire here drops entries that arrived already lapsed and rearms the timer for the
    // new earliest end.
    expire();
}

void ChatTypists::expire()
{
    const Support::Date now = m_clock->now();
    // An end time that is no number never lapses by comparison, so it counts as lapsed.
    m_typists.removeIf([&](const Domain::ChatTypist& typist) {
        return !std::isfinite(typist.until.secondsSinceReferenceDate) || typist.until <= now;
    });
    QStringList names;
    for (const Domain::ChatTypist& typist : m_typists)
        names.append(typist.username);
    Support::Observation::assign(this, m_names, names, &ChatTypists::namesChanged);

    // The earlier timer is cancelled before rearming, so at most one waits at a time.
    if (m_expiry) {
        m_expiry->cancel();
        m_expiry.reset();
    }
    if (m_typists.isEmpty())
        return;
    const auto earliest = std::min_element(
        m_typists.cbegin(), m_typists.cend(),
        [](const Domain::ChatTypist& a, const Domain::ChatTypist& b) { return a.until < b.until; });
    // A far end time wakes the timer early; it then waits again for the rest.
    const double seconds = std::min(earliest->until.secondsSince(now), typistLongestWaitSeconds);
    const auto wait = std::chrono::duration_cast<Support::Duration>(std::chrono::duration<double>(seconds));
    m_expiry.emplace();
    Support::spawn(expireTypistsLater(QPointer<ChatTypists>(this), m_sleeper, wait, m_expiry->token()));
}

std::optional<QString> ChatTypists::text(const QStringList& names)
{
    if (names.isEmpty())
        return std::nullopt;
    // One name is shown alone, two or three are joined as a list, and four or more give a phrase
    // without names.
    if (names.size() == 1)
        return Support::Localization::text("%1 is typing…", names.first());
    if (names.size() <= 3)
        return Support::Localization::text("%1 are typing…", typistNamesJoined(names));
    return Support::Localization::text("A few people are typing…");
}

QVariant ChatTypists::textForView() const
{
    return optionalTextForView(text());
}

} // namespace Presentation
