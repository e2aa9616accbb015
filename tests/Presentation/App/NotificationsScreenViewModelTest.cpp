/*
 * Drives the notifications screen view model with fake notification use cases whose page, count
 * and change answers stay pending until a test opens or fails them. A test clock stands in for
 * real time in the unread-count poll. A refresh asks for the latest page and then the unread
 * count, and each count also reaches a badge callback the fixture records. Tests cover paging back
 * one request at a time, starting and stopping the poll and dropping answers meant for an earlier
 * account. They also cover optimistic reads, deletes and mark-all-read that are undone when
 * refused, and the row-level signals of the item model that views bind to.
 */
#include "Presentation/App/NotificationsScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/App/FakeShellServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ShellFakes;
using namespace std::chrono_literals;
using Domain::AppNotification;
using Domain::NotificationKind;
using Presentation::LoadKind;
using Presentation::NotificationsScreenViewModel;
using Rows = NotificationsScreenViewModel::Rows;
using TestKit::runSync;

namespace {

// A vote row about a meme (its subject is "meme:" + the meme id), or a row without subject.
AppNotification row(QString id, std::optional<QString> meme = std::nullopt, bool read = false)
{
    AppNotification result;
    result.id = std::move(id);
    if (meme) {
        // Only a row with a meme becomes a vote with contentId set; without one, kind and
        // contentId keep their defaults.
        result.kind = NotificationKind::vote;
        result.contentId = meme;
    }
    result.text = QStringLiteral("row");
    result.isRead = read;
    return result;
}

// Rows with ids counting up from `first`, each unread and without a subject.
Rows rows(int first, int count)
{
    Rows result;
    for (int i = first; i < first + count; ++i)
        result.append(row(QString::number(i)));
    return result;
}

// Suffixes each read row with "r", so "4r" is read row 4 and the read state is checked along with
// the order.
QStringList ids(const Rows& shown)
{
    QStringList result;
    for (const AppNotification& r : shown)
        result.append(r.id + (r.isRead ? QStringLiteral("r") : QString()));
    return result;
}

class NotificationsScreenTest : public ::testing::Test {
protected:
    // Runs a refresh answered with `page` and `count`.
    void show(const Rows& page, std::optional<qint64> count)
    {
        // The refresh asks for the page and then the count, so both are pending and each is
        // answered before runSync.
        auto task = model->refresh();
        notifications->pages.back().open(page);
        notifications->counts.back().open(count);
        runSync(std::move(task));
    }

    std::shared_ptr<FakeNotificationUseCases> notifications = std::make_shared<FakeNotificationUseCases>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // Every badge value the model reports through its callback, in order.
    QList<qint64> badges;
    std::unique_ptr<NotificationsScreenViewModel> model = std::make_unique<NotificationsScreenViewModel>(
        notifications, [this](qint64 badge) { badges.append(badge); }, clock);
};

} // namespace

TEST_F(NotificationsScreenTest, AFreshScreenShowsTheInitialValuesAndLoadsNothing)
{
    // Before any call the state is loading, and the failure property reads as a null QVariant.
    EXPECT_EQ(model->state().kind(), LoadKind::loading);
    EXPECT_FALSE(model->hasOlder());
    EXPECT_FALSE(model->isLoadingOlder());
    EXPECT_EQ(model->unreadCount(), 0);
    EXPECT_FALSE(model->failure());
    EXPECT_TRUE(model->list().isEmpty());
    EXPECT_TRUE(notifications->calls.isEmpty());
    EXPECT_TRUE(model->property("failure").isNull());
}

TEST_F(NotificationsScreenTest, TheFirstPageThenTheCount)
{
    // As the cases show, only a full page of 50 rows leaves hasOlder set, while 49 or fewer mean
    // no older page.
    const struct {
        const char* name;
        int size;
        LoadKind kind;
        bool hasOlder;
    } cases[] = {{"a full page", 50, LoadKind::ready, true},
                 {"one row short", 49, LoadKind::ready, false},
                 {"nothing", 0, LoadKind::empty, false}};
    for (const auto& c : cases) {
        show(rows(0, c.size), 7);
        EXPECT_EQ(model->state().kind(), c.kind) << c.name;
        EXPECT_EQ(model->list().size(), c.size) << c.name;
        EXPECT_EQ(model->hasOlder(), c.hasOlder) << c.name;
        // Each refresh asks for the latest page first and the count second.
        EXPECT_EQ(notifications->calls.mid(notifications->calls.size() - 2), (QStringList{"latest", "count"}));
    }
    EXPECT_EQ(model->unreadCount(), 7);
    EXPECT_EQ(badges, (QList<qint64>{7, 7, 7})) << "the badge is set on every count, also an equal one";
}

TEST_F(NotificationsScreenTest, AFailedRefreshFailsOnlyWhenNothingIsShown)
{
    // The page fails while the count still comes back as 2.
    auto first = model->refresh();
    notifications->pages.back().fail(Offline());
    notifications->counts.back().open(std::optional<qint64>(2));
    runSync(std::move(first));
    EXPECT_EQ(model->state().kind(), LoadKind::failed);
    EXPECT_EQ(model->unreadCount(), 2) << "the count is refreshed all the same";

    // The first page is shown here with a null count, which leaves the earlier 2 in place.
    show(rows(0, 3), std::nullopt);
    auto again = model->refresh();
    notifications->pages.back().fail(Offline());
    notifications->counts.back().open(std::optional<qint64>());
    runSync(std::move(again));
    EXPECT_EQ(model->list().size(), 3) << "shown rows stay";
    EXPECT_FALSE(model->failure()) << "no message";
    EXPECT_EQ(model->unreadCount(), 2) << "an unavailable count keeps the old one";
}

TEST_F(NotificationsScreenTest, PagingBackAppendsOnlyNewRowsOneRequestAtATime)
{
    show(rows(0, 50), 0);
    const AppNotification last = model->list().last();

    // Only the last shown row asks for rows older than it, and the call names its id, as in "older
    // 49".
    runSync(model->reached(model->list().first()));
    EXPECT_EQ(notifications->calls.count(QStringLiteral("older 49")), 0) << "only the last row pages";

    auto older = model->reached(last);
    EXPECT_TRUE(model->isLoadingOlder());
    // A second reach while the first request is pending adds no request.
    runSync(model->reached(last));
    EXPECT_EQ(notifications->calls.count(QStringLiteral("older 49")), 1) << "one request at a time";
    notifications->pages.back().fail(Offline());
    runSync(std::move(older));
    EXPECT_FALSE(model->isLoadingOlder());
    EXPECT_TRUE(model->hasOlder()) << "a failure keeps paging possible";

    // The retry's page overlaps the shown rows: only new ones are appended, in order.
    auto retry = model->reached(last);
    // Rows 45 to 54 overlap the shown 0 to 49, so only 50 to 54 are new: 50 + 5 = 55 rows ending
    // with "54". Ten rows is short of a full page, so hasOlder turns off.
    notifications->pages.back().open(rows(45, 10));
    runSync(std::move(retry));
    EXPECT_EQ(model->list().size(), 55);
    EXPECT_EQ(model->list().last().id, QStringLiteral("54"));
    EXPECT_FALSE(model->hasOlder()) << "ten rows is the last page";
    runSync(model->reached(model->list().last()));
    EXPECT_EQ(notifications->calls.last(), QStringLiteral("older 49")) << "no paging without an older page";
}

TEST_F(NotificationsScreenTest, PollsTheUnreadCountOnTheVirtualClockUntilStopped)
{
    // startWatching returns false for an interval of zero or less and starts nothing.
    EXPECT_FALSE(model->startWatching(0s));
    EXPECT_FALSE(model->startWatching(-5s));
    EXPECT_TRUE(notifications->calls.isEmpty()) << "a zero or negative interval is refused";

    // Starting asks for a count at once, and the next one comes only after a full 30 seconds of
    // test-clock time; 29 are not enough.
    ASSERT_TRUE(model->startWatching(30s));
    ASSERT_EQ(notifications->counts.size(), 1u) << "the first count at once";
    notifications->counts.back().open(std::optional<qint64>(1));
    clock->advance(29s);
    EXPECT_EQ(notifications->counts.size(), 1u);
    clock->advance(1s);
    ASSERT_EQ(notifications->counts.size(), 2u);
    notifications->counts.back().open(std::optional<qint64>(4));
    EXPECT_EQ(model->unreadCount(), 4);
    EXPECT_EQ(badges, (QList<qint64>{1, 4}));

    // Stopping leaves no sleeper on the clock, so time passing asks for nothing.
    model->stopWatching();
    clock->advance(60s);
    EXPECT_EQ(notifications->counts.size(), 2u);
    EXPECT_EQ(clock->sleeperCount(), 0u);

    // The screen going away ends its poll.
    ASSERT_TRUE(model->startWatching(30s));
    notifications->counts.back().open(std::optional<qint64>(4));
    EXPECT_EQ(clock->sleeperCount(), 1u);
    // Destroying the model takes its sleeper off the clock as well.
    model.reset();
    EXPECT_EQ(clock->sleeperCount(), 0u);
    clock->advance(60s);
    // Three counts: two from the first poll and one from the restarted poll.
    EXPECT_EQ(notifications->counts.size(), 3u);
}

TEST_F(NotificationsScreenTest, AnswersForAnotherAccountAreDropped)
{
    // The first account seen is recorded without loading, and the same account again changes
    // nothing.
    runSync(model->accountChanged(QStringLiteral("A")));
    EXPECT_TRUE(notifications->calls.isEmpty()) << "the first account is only recorded";
    runSync(model->accountChanged(QStringLiteral("A")));
    EXPECT_TRUE(notifications->calls.isEmpty());

    // A poll and a refresh asked for A answer after the switch to B.
    ASSERT_TRUE(model->startWatching(30s));
    auto stale = model->refresh();
    auto switched = model->accountChanged(QStringLiteral("B"));
    EXPECT_EQ(badges, QList<qint64>{0});
    // These answers belong to A and are dropped: the state stays loading, the count stays 0, and
    // the dropped page asks for no count.
    notifications->counts.front().open(std::optional<qint64>(9));
    notifications->pages.front().open(rows(0, 3));
    runSync(std::move(stale));
    EXPECT_EQ(model->state().kind(), LoadKind::loading);
    EXPECT_EQ(model->unreadCount(), 0);
    EXPECT_EQ(notifications->calls.count(QStringLiteral("count")), 1) << "no count on the dropped page's behalf";

    // The back entries belong to B's refresh.
    notifications->pages.back().open(rows(10, 2));
    notifications->counts.back().open(std::optional<qint64>(2));
    runSync(std::move(switched));
    EXPECT_EQ(ids(model->list()), (QStringList{"10", "11"}));
    EXPECT_EQ(model->unreadCount(), 2);
    model->stopWatching();

    // Signing out empties the screen and reloads; the next account is only recorded.
    auto signedOut = model->accountChanged(std::nullopt);
    EXPECT_EQ(model->unreadCount(), 0);
    notifications->pages.back().open(Rows{});
    notifications->counts.back().open(std::optional<qint64>());
    runSync(std::move(signedOut));
    const qsizetype calls = notifications->calls.size();
    runSync(model->accountChanged(QStringLiteral("C")));
    EXPECT_EQ(notifications->calls.size(), calls);
}

TEST_F(NotificationsScreenTest, OpeningARowMarksItAndItsCompanionsReadOnTheScreenFirst)
{
    // Rows 1, 2 and 4 are about meme "m", row 3 about another meme and row 5 about nothing; row 4
    // is already read.
    const Rows shown{row("1", "m"), row("2", "m"), row("3", "other"), row("4", "m", true), row("5")};
    show(shown, 5);
    // Opening row 1 also marks every unread row about the same meme, here row 2, so the count
    // drops by two, from 5 to 3.
    const auto destination = runSync(model->open(shown[0]));
    EXPECT_EQ(ids(model->list()), (QStringList{"1r", "2r", "3", "4r", "5"}));
    EXPECT_EQ(model->unreadCount(), 3);
    EXPECT_EQ(notifications->openedWith.last(), shown) << "the use case sees the rows as they were";
    EXPECT_EQ(destination, shown[0].destination());

    runSync(model->open(model->list()[0]));
    EXPECT_EQ(model->unreadCount(), 3) << "an already read row marks nothing";

    badges.clear();
    // readRows marks the rows about the given meme read; none are left unread for "m", so no badge
    // is reported.
    model->readRows(QStringLiteral("m"));
    EXPECT_TRUE(badges.isEmpty()) << "nothing unread about the meme";
    // Row 3 goes read and the count drops from 3 to 2.
    model->readRows(QStringLiteral("other"));
    EXPECT_EQ(ids(model->list()), (QStringList{"1r", "2r", "3r", "4r", "5"}));
    EXPECT_EQ(badges, QList<qint64>{2});
}

TEST_F(NotificationsScreenTest, DeleteIsUndoneWhenRefused)
{
    // One of the three rows is unread, matching the count of 1.
    show(Rows{row("1"), row("2", std::nullopt, true), row("3")}, 1);
    // The rows leave the list at once, and deleting the unread row 1 takes the count from 1 to 0.
    auto refused = model->deleteRows({QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_EQ(ids(model->list()), QStringList{"3"});
    EXPECT_EQ(model->unreadCount(), 0) << "never below zero";
    EXPECT_EQ(ids(notifications->deleted.last()), (QStringList{"1", "2r"}));
    notifications->changes.back().fail(Offline());
    runSync(std::move(refused));
    // The refusal restores the rows in their old order and the count.
    EXPECT_EQ(ids(model->list()), (QStringList{"1", "2r", "3"}));
    EXPECT_EQ(model->unreadCount(), 1);
    EXPECT_EQ(model->failure(), QStringLiteral("Couldn't delete them. Try again."));

    // Deleting every row turns the state to empty at once, and a successful answer keeps it empty.
    auto everything = model->deleteRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    EXPECT_EQ(model->state().kind(), LoadKind::empty);
    notifications->changes.back().open();
    runSync(std::move(everything));
    EXPECT_EQ(model->state().kind(), LoadKind::empty);
}

TEST_F(NotificationsScreenTest, MarkAllReadIsUndoneWhenRefused)
{
    show(Rows{row("1"), row("2", std::nullopt, true)}, 5);
    QSignalSpy failures(model.get(), &NotificationsScreenViewModel::failureChanged);
    // All rows show read and the count shows zero before the answer; a second call while the first
    // is pending sends nothing.
    auto marking = model->markAllRead();
    EXPECT_EQ(ids(model->list()), (QStringList{"1r", "2r"}));
    EXPECT_EQ(model->unreadCount(), 0);
    runSync(model->markAllRead());
    EXPECT_EQ(notifications->calls.count(QStringLiteral("markAllRead")), 1) << "one at a time";

    // A refresh during the marking shows its rows read and its count is ignored.
    show(Rows{row("0"), row("1"), row("2", std::nullopt, true)}, 6);
    EXPECT_EQ(ids(model->list()), (QStringList{"0r", "1r", "2r"}));
    EXPECT_EQ(model->unreadCount(), 0);

    notifications->changes.back().fail(Offline());
    runSync(std::move(marking));
    // Row 0 arrived after the marking began, so it stays read; row 1 was unread at the start and
    // goes back; the count returns to 5, not the 6 the refresh brought.
    EXPECT_EQ(ids(model->list()), (QStringList{"0r", "1", "2r"})) << "only the rows noted at the start";
    EXPECT_EQ(model->unreadCount(), 5) << "the count noted at the start";
    EXPECT_EQ(badges.last(), 5);
    EXPECT_EQ(model->failure(), QStringLiteral("Couldn't mark them read."));

    // The same message again notifies nobody.
    auto again = model->markAllRead();
    notifications->changes.back().fail(Offline());
    runSync(std::move(again));
    // Only the first failure message changed the failure property.
    EXPECT_EQ(failures.count(), 1);
}

TEST_F(NotificationsScreenTest, ViewsGetTheRowsChangedRowByRow)
{
    // rowsModel is the item model views bind to; the spies check that changes arrive as inserts,
    // row changes and removals rather than resets.
    Presentation::NotificationRowsModel* shown = model->rowsModel();
    QSignalSpy inserted(shown, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(shown, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(shown, &QAbstractItemModel::modelReset);

    // The first page arrives as one insert, leaving 50 rows.
    show(rows(0, 50), 3);
    EXPECT_EQ(shown->rowCount(), 50);
    EXPECT_EQ(inserted.count(), 1);
    auto older = model->reached(model->list().last());
    notifications->pages.back().open(rows(50, 2));
    runSync(std::move(older));
    EXPECT_EQ(shown->rowCount(), 52);
    EXPECT_EQ(inserted.count(), 2) << "an older page is inserted at the end";

    // No row is about "none", so readRows changes nothing; opening row 1 then changes just that
    // row.
    model->readRows(QStringLiteral("none"));
    runSync(model->open(model->list()[1]));
    EXPECT_EQ(changed.count(), 1) << "one row changed";
    EXPECT_TRUE(shown->data(shown->index(1), Presentation::NotificationRowsModel::IsReadRole).toBool());
    EXPECT_EQ(shown->data(shown->index(1), Presentation::NotificationRowsModel::IdRole).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(reset.count(), 0);

    QSignalSpy removed(shown, &QAbstractItemModel::rowsRemoved);
    // The removal shows before the change is answered.
    auto removing = model->deleteRows({QStringLiteral("0")});
    EXPECT_EQ(removed.count(), 1) << "a deleted row leaves as a removed row";
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(shown->rowCount(), 51);
    notifications->changes.back().open();
    runSync(std::move(removing));
}
