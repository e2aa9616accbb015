/*
 * Checks NotificationRepositoryImpl's requests and reply handling against a loopback server, with
 * the app version fixed at "3.1". Two table-driven tests cover each call signed in and signed out.
 * Signed in, user_id 7 and account_id 42 go with the request; signed out, user_id becomes 0 and
 * account_id is left off. Further tests feed a mixed list of rows to see which map and which are
 * dropped, check which failures each write reports, and use a scripted API to read each request's
 * time limit and read flag.
 */
#include "DataLayer/Notifications/NotificationRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Support/Kit/RunSync.h"

#include <functional>
#include <gtest/gtest.h>

using namespace DataLayer;
using TestKit::LoopbackAPI;
using TestKit::runSync;
using Domain::NotificationKind;
using Domain::NotificationSettings;

namespace {

// Success envelope shared by the write cases.
const QByteArray okStatus = R"({"status":{"code":200}})";

class NotificationRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loop;
    NotificationRepositoryImpl repository{loop.api, loop.credentials, "3.1"};
};

// Prints the three switches as digits in the order votes, comments, comments on yours, so "011"
// means only votes are off.
QString settingsText(const NotificationSettings& s)
{
    return QStringLiteral("%1%2%3").arg(int(s.votes)).arg(int(s.comments)).arg(int(s.commentsOnYours));
}

} // namespace

TEST_F(NotificationRepositoryTest, OperationsOnTheWireSignedIn)
{
    // Signed in, paging adds tail_notification_id only when a tail id is given, and the count "12"
    // parses from a string. Mark read joins ids with commas and sends user_id as a number, while
    // delete sends only the ids. Mark all read, settings and update go as form bodies. A content
    // read sends commentReply as type 15, settings absent from the reply default to on, and update
    // ignores a 500 status inside its reply.
    TestKit::checkWireCases<NotificationRepositoryImpl>(loop, repository,
             {
                 {"newest page", true, "GET", "notifications/get.php", R"([{"id":"1","type":5}])",
                  [](auto& r) { return runSync(r.notifications(std::nullopt)).first().id; },
                  {{"user_id", "7"}, {"app_version", "3.1"}, {"account_id", "42"}}, nullptr, "1"},
                 {"older page", true, "GET", "notifications/get.php", "[]",
                  [](auto& r) { return QString::number(runSync(r.notifications(QString("n 9"))).size()); },
                  {{"user_id", "7"}, {"app_version", "3.1"}, {"account_id", "42"}, {"tail_notification_id", "n 9"}},
                  nullptr, "0"},
                 {"unread count", true, "GET", "notifications/count.php", R"({"count":"12"})",
                  [](auto& r) { return QString::number(runSync(r.unreadCount())); },
                  {{"user_id", "7"}, {"account_id", "42"}}, nullptr, "12"},
                 {"mark read", true, "POST", "notifications/mark_read.php", okStatus,
                  [](auto& r) { runSync(r.markRead(QList<QString>{"a", "b", "c"})); return QString("done"); }, {},
                  R"({"ids":"a,b,c","user_id":7,"account_id":"42"})", "done"},
                 {"delete", true, "POST", "notifications/delete.php", okStatus,
                  [](auto& r) { runSync(r.deleteNotifications({"a", "b"})); return QString("done"); }, {},
                  R"({"ids":"a,b"})", "done"},
                 {"mark all read", true, "POST", "notifications/mark_all_read.php", okStatus,
                  [](auto& r) { runSync(r.markAllRead()); return QString("done"); }, {}, "account_id=42&user_id=7",
                  "done"},
                 {"mark content read", true, "GET", "notifications/mark_content_id_read.php", okStatus,
                  [](auto& r) { runSync(r.markRead("m/1", NotificationKind::commentReply)); return QString("done"); },
                  {{"content_id", "m/1"}, {"notification_type", "15"}, {"account_id", "42"}}, nullptr, "done"},
                 {"settings", true, "POST", "notifications/user_settings/get.php", R"({"vote_notification":false})",
                  [](auto& r) { return settingsText(runSync(r.settings())); }, {}, "user_id=7", "011"},
                 {"update settings", true, "POST", "notifications/user_settings/update.php",
                  R"({"status":{"code":500,"result":"ignored"}})",
                  [](auto& r) { runSync(r.update({true, false, true})); return QString("done"); }, {},
                  "comment_notification=0&comment_your_notification=1&user_id=7&vote_notification=1", "done"},
                 {"register device", true, "POST", "notifications/register_device.php", okStatus,
                  [](auto& r) { runSync(r.registerDevice("beef")); return QString("done"); }, {},
                  R"({"device_token":"beef","user_id":7,"type":"ios","app_version":"3.1","account_id":"42"})", "done"},
                 {"update app version", true, "GET", "notifications/update_app_version.php", okStatus,
                  [](auto& r) { runSync(r.updateAppVersion("beef")); return QString("done"); },
                  {{"token", "beef"}, {"app_version", "3.1"}, {"account_id", "42"}}, nullptr, "done"},
             });
}

TEST_F(NotificationRepositoryTest, SignedOutTheDeviceUserIsZeroAndNoAccountIsSent)
{
    // Signed out, user_id is 0 and no account_id is sent; an empty settings reply leaves every
    // switch on, giving "111".
    TestKit::checkWireCases<NotificationRepositoryImpl>(loop, repository,
             {
                 {"newest page", false, "GET", "notifications/get.php", "[]",
                  [](auto& r) { return QString::number(runSync(r.notifications(std::nullopt)).size()); },
                  {{"user_id", "0"}, {"app_version", "3.1"}}, nullptr, "0"},
                 {"unread count", false, "GET", "notifications/count.php", R"({"count":3})",
                  [](auto& r) { return QString::number(runSync(r.unreadCount())); }, {{"user_id", "0"}}, nullptr, "3"},
                 {"mark read", false, "POST", "notifications/mark_read.php", okStatus,
                  [](auto& r) { runSync(r.markRead(QList<QString>{"a"})); return QString("done"); }, {},
                  R"({"ids":"a","user_id":0})", "done"},
                 {"mark all read", false, "POST", "notifications/mark_all_read.php", okStatus,
                  [](auto& r) { runSync(r.markAllRead()); return QString("done"); }, {}, "user_id=0", "done"},
                 {"settings", false, "POST", "notifications/user_settings/get.php", "{}",
                  [](auto& r) { return settingsText(runSync(r.settings())); }, {}, "user_id=0", "111"},
                 {"register device", false, "POST", "notifications/register_device.php", okStatus,
                  [](auto& r) { runSync(r.registerDevice("beef")); return QString("done"); }, {},
                  R"({"device_token":"beef","user_id":0,"type":"ios","app_version":"3.1"})", "done"},
                 {"update app version", false, "GET", "notifications/update_app_version.php", okStatus,
                  [](auto& r) { runSync(r.updateAppVersion("beef")); return QString("done"); },
                  {{"token", "beef"}, {"app_version", "3.1"}}, nullptr, "done"},
             });
    // Nothing to send: no request at all.
    runSync(repository.markRead("m1", NotificationKind::comment));
    runSync(repository.markRead(QList<QString>{}));
    runSync(repository.deleteNotifications({}));
    EXPECT_EQ(loop.unseen(), 0);
}

TEST_F(NotificationRepositoryTest, RowsMapOrAreDropped)
{
    // Rows with id "0", an empty id, no id, or text that is not a string are dropped, leaving a, 7
    // and c in that order.
    loop.answer("GET", "notifications/get.php", R"([
        {"id":"0","text":"dropped"},
        {"id":"","text":"dropped"},
        {"text":"no id: unreadable"},
        {"id":"a","type":99,"text":" \n hi \n","content_id":"0","meme_id":"","created_date":0,"is_read":1},
        {"id":7,"type":0,"content_id":"c1","meme_id":"m1","created_date":1,"preview_image_url":"https://x.test/p.jpg"},
        {"id":"b","text":5},
        {"id":"c","preview_image_url":"","created_date":-5}
    ])");
    const auto rows = runSync(repository.notifications(std::nullopt));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].id, "a");
    // Type 99 is not a known kind, and content_id "0", an empty meme_id and created_date 0 all
    // read as absent; the text is trimmed and is_read 1 reads as true.
    EXPECT_EQ(rows[0].kind, std::nullopt);
    EXPECT_EQ(rows[0].text, "hi");
    EXPECT_EQ(rows[0].contentId, std::nullopt);
    EXPECT_EQ(rows[0].memeId, std::nullopt);
    EXPECT_EQ(rows[0].createdAt, std::nullopt);
    EXPECT_TRUE(rows[0].isRead);
    // A numeric id reads as text, type 0 is a comment, missing text becomes empty and a missing
    // is_read is false.
    EXPECT_EQ(rows[1].id, "7");
    EXPECT_EQ(rows[1].kind, NotificationKind::comment);
    EXPECT_EQ(rows[1].text, "");
    EXPECT_EQ(rows[1].contentId, QString("c1"));
    EXPECT_EQ(rows[1].memeId, QString("m1"));
    EXPECT_EQ(rows[1].createdAt, Support::Date::fromUnixSeconds(1));
    EXPECT_EQ(rows[1].previewURL, QUrl("https://x.test/p.jpg"));
    EXPECT_FALSE(rows[1].isRead);
    // An empty preview URL and a negative date both read as absent.
    EXPECT_EQ(rows[2].id, "c");
    EXPECT_EQ(rows[2].previewURL, std::nullopt);
    EXPECT_EQ(rows[2].createdAt, std::nullopt);

    // A reply that is an object instead of a list, or a count reply without a count key, is a
    // decoding error.
    loop.answer("GET", "notifications/get.php", R"({"rows":[]})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.notifications(std::nullopt)); }).kind(), APIError::Kind::decoding);
    loop.answer("GET", "notifications/count.php", R"({"unread":3})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.unreadCount()); }).kind(), APIError::Kind::decoding);
}

TEST_F(NotificationRepositoryTest, RegisteringADeviceFollowsTheStatusRule)
{
    // A status refusal from register_device.php is reported as server error 1 with a fixed text,
    // not the server's 500 and words, while a body that is not JSON counts as success.
    loop.answer("POST", "notifications/register_device.php", R"({"status":{"code":500,"result":"Database down"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.registerDevice("beef")); }),
              APIError::server(1, QString("No device token supplied")));
    loop.answer("POST", "notifications/register_device.php", "<html>ok</html>");
    EXPECT_NO_THROW(runSync(repository.registerDevice("beef")));
    // An HTTP failure of register_device.php is still reported with its status.
    loop.answer("POST", "notifications/register_device.php", "", 500);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.registerDevice("beef")); }), APIError::http(500));
    // A refusal of the other writes keeps the server's words; a failed exchange of `update` is reported.
    loop.answer("POST", "notifications/mark_all_read.php", R"({"status":{"code":403,"result":"No"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.markAllRead()); }), APIError::server(403, QString("No")));
    // update ignores a refusal inside its reply, but an HTTP 503 is still reported.
    loop.answer("POST", "notifications/user_settings/update.php", "", 503);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.update({})); }), APIError::http(503));
}

TEST(NotificationRepository, OnlyMarkingAllReadHasItsOwnTimeLimit)
{
    // Built with an empty credentials store and a scripted API whose recorded requests carry a
    // time limit and a read flag.
    auto api = std::make_shared<TestKit::ScriptedMemeAPI>();
    auto credentials = std::make_shared<APICredentialsStore>();
    NotificationRepositoryImpl repository(api, credentials, "1");
    const QByteArray ok = R"({"status":{"code":200}})";
    api->answer("notifications/mark_all_read.php", ok);
    api->answer("notifications/get.php", "[]");
    api->answer("notifications/update_app_version.php", ok);
    runSync(repository.markAllRead());
    runSync(repository.notifications(std::nullopt));
    runSync(repository.updateAppVersion("t"));
    const auto requests = api->requests();
    ASSERT_EQ(requests.size(), 3);
    // Only mark all read sets a time limit, 15 seconds; the notification list has none and is
    // flagged as a read.
    EXPECT_EQ(requests[0].timeout, 15.0);
    EXPECT_EQ(requests[1].timeout, std::nullopt);
    EXPECT_TRUE(requests[1].isRead);
    EXPECT_FALSE(requests[2].isRead) << "a GET that changes state";
}
