/*
 * Tests ChatReads and ChatDay. ChatReads remembers the newest read message id per thread, and
 * applied marks a thread's latest message read when that id does not exceed the remembered one.
 * ChatDay labels a message's day relative to now, in a given zone and locale, and decides whether
 * a message starts a new day after the one before it.
 */
#include "Presentation/Chat/ChatDay.h"
#include "Presentation/Chat/ChatReads.h"

#include "tests/Presentation/Chat/FakeChatServices.h"

#include <gtest/gtest.h>

using namespace ChatFakes;
using Presentation::ChatReads;

namespace {

// Builds a thread whose latest message, when an id is given, has that id and the given read flag.
Domain::ChatThread withLatest(QString threadId, std::optional<QString> latestId, bool read = false)
{
    Domain::ChatThread result = thread(std::move(threadId));
    if (latestId) {
        result.latestMessage = message(*latestId);
        result.latestMessage->isRead = read;
    }
    return result;
}

// True only when applied returns exactly one thread and its latest message is marked read.
bool shownRead(const ChatReads& reads, const Domain::ChatThread& thread)
{
    const QList<Domain::ChatThread> shown = reads.applied({thread});
    return shown.size() == 1 && shown[0].latestMessage && shown[0].latestMessage->isRead;
}

// Parses an ISO UTC text into a Support::Date.
Support::Date at(const QString& isoUtc)
{
    return Support::Date::fromQDateTime(QDateTime::fromString(isoUtc, Qt::ISODate));
}

} // namespace

TEST(ChatReadsTest, AReadThreadStaysReadUntilANewerMessageArrives)
{
    ChatReads reads;
    // Nothing has been recorded yet, so the unread latest message stays unread.
    EXPECT_FALSE(shownRead(reads, withLatest(QStringLiteral("A"), QStringLiteral("10"))));

    reads.record(withLatest(QStringLiteral("A"), QStringLiteral("10")));
    reads.record(withLatest(QStringLiteral("B"), QStringLiteral("x-7")));
    reads.record(withLatest(QStringLiteral("C"), std::nullopt));
    // A thread without a latest message leaves no mark.
    EXPECT_FALSE(reads.newest.contains(QStringLiteral("C")));

    // Numeric ids compare by value, so 9 and 10 read under mark 10 while 11 does not. Non-numeric
    // ids count only on an exact match.
    const struct {
        const char* name;
        Domain::ChatThread thread;
        bool read;
    } cases[] = {
        {"the recorded message", withLatest(QStringLiteral("A"), QStringLiteral("10")), true},
        {"an older one", withLatest(QStringLiteral("A"), QStringLiteral("9")), true},
        {"a newer one", withLatest(QStringLiteral("A"), QStringLiteral("11")), false},
        {"non-numeric ids, exact match", withLatest(QStringLiteral("B"), QStringLiteral("x-7")), true},
        {"non-numeric ids, another one", withLatest(QStringLiteral("B"), QStringLiteral("x-6")), false},
        {"an unrecorded thread", withLatest(QStringLiteral("D"), QStringLiteral("1")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownRead(reads, c.thread), c.read) << c.name;

    // An older latest message never lowers the mark.
    reads.record(withLatest(QStringLiteral("A"), QStringLiteral("8")));
    EXPECT_EQ(reads.newest.value(QStringLiteral("A")), QStringLiteral("10"));

    const QList<Domain::ChatThread> threads{withLatest(QStringLiteral("D"), QStringLiteral("1")),
                                            withLatest(QStringLiteral("A"), QStringLiteral("10")),
                                            withLatest(QStringLiteral("C"), std::nullopt)};
    // applied keeps the count and order. Unrecorded and message-less threads come back unchanged.
    const QList<Domain::ChatThread> shown = reads.applied(threads);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], threads[0]);
    EXPECT_EQ(shown[2], threads[2]);
    EXPECT_TRUE(shown[1].latestMessage->isRead);
}

TEST(ChatDayTest, LabelsNameTheDayTheWeekdayOrTheShortDate)
{
    // Berlin is UTC+1 in January, so each UTC time below is one hour later on Berlin's calendar.
    const QTimeZone berlin("Europe/Berlin");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Support::Date now = at(QStringLiteral("2026-01-02T10:00:00Z")); // Friday, 11:00 in Berlin
    const struct {
        const char* name;
        QString date;
        QString label;
    } cases[] = {
        {"earlier today", QStringLiteral("2026-01-01T23:30:00Z"), QStringLiteral("Today")},
        {"23:59 yesterday", QStringLiteral("2026-01-01T22:59:00Z"), QStringLiteral("Yesterday")},
        {"three days back, across New Year", QStringLiteral("2025-12-30T12:00:00Z"), QStringLiteral("Tuesday")},
        {"six days back", QStringLiteral("2025-12-27T12:00:00Z"), QStringLiteral("Saturday")},
        {"seven days back, last year", QStringLiteral("2025-12-26T12:00:00Z"), QStringLiteral("Fri, Dec 26, 2025")},
        {"tomorrow", QStringLiteral("2026-01-03T12:00:00Z"), QStringLiteral("Sat, Jan 3")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Presentation::ChatDay::label(at(c.date), now, berlin, english), c.label) << c.name;

    const Support::Date june = at(QStringLiteral("2026-06-20T12:00:00Z"));
    // Ten days back in the same year gives the short date without a year.
    EXPECT_EQ(Presentation::ChatDay::label(at(QStringLiteral("2026-06-10T12:00:00Z")), june, berlin, english),
              QStringLiteral("Wed, Jun 10"))
        << "a week back within the year: no year";
    // A NaN date gets an empty label.
    EXPECT_EQ(Presentation::ChatDay::label(Support::Date{std::nan("")}, now, berlin, english), QString());
}

TEST(ChatDayTest, ADayStartsWhereTheCalendarDayChanges)
{
    const QTimeZone berlin("Europe/Berlin");
    const Support::Date lateEvening = at(QStringLiteral("2026-01-01T22:30:00Z")); // 23:30 in Berlin
    const Support::Date afterMidnight = at(QStringLiteral("2026-01-01T23:10:00Z")); // 00:10 next day
    // The first argument is the message and the second the one before it. With no message nothing
    // starts; with no earlier message the message starts a day.
    EXPECT_FALSE(Presentation::ChatDay::startsDay(std::nullopt, lateEvening, berlin));
    EXPECT_TRUE(Presentation::ChatDay::startsDay(lateEvening, std::nullopt, berlin));
    EXPECT_TRUE(Presentation::ChatDay::startsDay(afterMidnight, lateEvening, berlin));
    // In UTC both times fall on Jan 1, so no new day starts.
    EXPECT_FALSE(Presentation::ChatDay::startsDay(afterMidnight, lateEvening, QTimeZone::utc()));
}
