#include "Presentation/Chat/InboxPages.h"
#include "Presentation/Chat/JoinedRun.h"

#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <gtest/gtest.h>

using Presentation::InboxPages;
using Presentation::JoinedRun;
using TestKit::runSync;

namespace {

QList<Domain::ChatThread> chats(const QString& ids)
{
    QList<Domain::ChatThread> result;
    for (const QString& id : ids.split(u' ', Qt::SkipEmptyParts))
        result.append(ChatFakes::thread(id));
    return result;
}

QString idsOf(const QList<Domain::ChatThread>& threads)
{
    QStringList ids;
    for (const Domain::ChatThread& thread : threads)
        ids.append(thread.id);
    return ids.join(u' ');
}

QString olderOf(const InboxPages& pages)
{
    QStringList ids(pages.olderIds.begin(), pages.olderIds.end());
    ids.sort();
    return ids.join(u' ');
}

} // namespace

// One inbox's paging, step after step: each row applies a page to the list the previous row left.
TEST(InboxPages, FirstAndOlderPagesMergeAsTheListGrowsAndIsFetchedAgain)
{
    struct Step {
        bool first;
        QString page;
        std::optional<QString> cursor;
        QString list;
        std::optional<QString> nextBefore;
        QString olderIds;
    };
    const std::vector<Step> steps = {
        {true, "A B", "c1", "A B", "c1", ""},
        // Chats already shown are not repeated; the new ones count as older.
        {false, "B C D", "c2", "A B C D", "c2", "C D"},
        // B came with the first page and is dropped; C is in the new first page; D stays; the cursor stays.
        {true, "E A C", "c3", "E A C D", "c2", "D"},
        // An empty older page with a cursor only moves the cursor.
        {false, "", "c4", "E A C D", "c4", "D"},
        // The first page lists the last older chat again: nothing older is retained, so its cursor is taken.
        {true, "D E", "c5", "D E", "c5", ""},
        // An empty older page without a cursor leaves no older page.
        {false, "", std::nullopt, "D E", std::nullopt, ""},
    };
    InboxPages pages;
    QList<Domain::ChatThread> list;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.page.toStdString());
        list = step.first ? pages.applyFirstPage(chats(step.page), step.cursor, list)
                          : pages.applyOlderPage(chats(step.page), step.cursor, list);
        EXPECT_EQ(idsOf(list), step.list);
        EXPECT_EQ(pages.nextBefore, step.nextBefore);
        EXPECT_EQ(olderOf(pages), step.olderIds);
    }
}

TEST(JoinedRun, CallersWhileAJobRunsJoinItAndCancelLetsANewOneStart)
{
    JoinedRun run;
    TestKit::Gate<> first;
    TestKit::Gate<> second;
    QStringList started;
    bool firstSawCancel = false;
    auto firstJob = [&](Support::CancelToken token) -> Support::Task<void> {
        started.append(QStringLiteral("first"));
        return [](TestKit::Gate<>* gate, Support::CancelToken token, bool* sawCancel) -> Support::Task<void> {
            co_await gate->wait();
            *sawCancel = token.isCancelled();
        }(&first, token, &firstSawCancel);
    };
    auto otherJob = [&](const char* name, TestKit::Gate<>* gate) {
        return [&started, name, gate](Support::CancelToken) -> Support::Task<void> {
            started.append(QString::fromLatin1(name));
            return gate->wait();
        };
    };

    auto a = run.run(firstJob);
    auto b = run.run(otherJob("joined", &second));
    EXPECT_EQ(started, QStringList{"first"});
    EXPECT_TRUE(run.isRunning());

    // After a cancel the next caller starts afresh, while the cancelled job goes on to its end.
    run.cancel();
    EXPECT_FALSE(run.isRunning());
    auto c = run.run(otherJob("second", &second));
    EXPECT_EQ(started, (QStringList{"first", "second"}));
    first.open();
    runSync(std::move(a));
    runSync(std::move(b));
    EXPECT_TRUE(firstSawCancel);
    // The first job's end does not clear the newer one.
    EXPECT_TRUE(run.isRunning());
    second.open();
    runSync(std::move(c));
    EXPECT_FALSE(run.isRunning());

    run.cancel();
    EXPECT_FALSE(run.isRunning());
}
