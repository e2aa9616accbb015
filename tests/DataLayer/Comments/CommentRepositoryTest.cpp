#include "DataLayer/Comments/CommentRepositoryImpl.h"

#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Support/Ids.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::CommentRepositoryImpl;
using Domain::MemeComment;
using TestKit::apiErrorOf;
using TestKit::LoopbackAPI;
using TestKit::runSync;

namespace {

const QByteArray statusOK = R"({"status": {"code": 200, "result": "Success"}})";
const QByteArray twoComments = R"({"result": 0, "has_next_page": "1", "has_viewer_commented": true, "content": [
    {"id": 1, "text": "first", "votes": [{"accountId": 42, "isUpvote": "1"}]}, {"id": "0"}, 5,
    {"id": "2", "meme_id": "other", "parent_comment_id": "1"}]})";

// "id@meme" of each comment, with "^" for the viewer's up vote and "<parent" for a reply.
QString summary(const QList<MemeComment>& comments)
{
    QStringList parts;
    for (const MemeComment& c : comments) {
        QString part = c.id + "@" + c.memeId;
        if (c.votes.yours == Domain::VoteChoice::up)
            part += "^";
        if (c.parentId)
            part += "<" + *c.parentId;
        parts.append(part);
    }
    return parts.join(u',');
}

QString summary(const std::optional<MemeComment>& comment)
{
    return comment ? summary(QList<MemeComment>{*comment}) : QStringLiteral("none");
}

class CommentRepositoryTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    Platform::SettingsSuites suites{Platform::Paths::inside(folder.path())};
    LoopbackAPI loop;
    CommentRepositoryImpl repository{loop.api, loop.credentials, suites};
};

} // namespace

TEST_F(CommentRepositoryTest, OperationsOnTheWire)
{
    const QByteArray oneComment = R"({"content": {"id": 9, "text": "hi"}})";
    const QByteArray deleted = R"({"status": {"code": 200}, "data": {"id": 9, "is_deleted": 1, "reply_data": {"count": 2}}})";
    const QList<TestKit::WireCase<CommentRepositoryImpl>> cases = {
        {"first page signed in", true, "GET", "comments/get_with_page.php", twoComments,
         [](auto& r) {
             const Domain::CommentPage page = runSync(r.comments("m", std::nullopt));
             return summary(page.comments) + (page.hasOlder ? " older" : "") + (page.viewerHasCommented ? " mine" : "");
         },
         {{"meme_id", "m"}, {"account_id", "42"}}, nullptr, "1@m^,2@other<1 older mine"},
        {"older page signed out", false, "GET", "comments/get_with_page.php", twoComments,
         [](auto& r) { return summary(runSync(r.comments("m", QString("7"))).comments); },
         {{"meme_id", "m"}, {"tail_comment_id", "7"}}, nullptr, "1@m,2@other<1"},
        {"newer", true, "GET", "comments/get_with_page.php", twoComments,
         [](auto& r) { return summary(runSync(r.commentsNewerThan("m", "3"))); },
         {{"meme_id", "m"}, {"head_comment_id", "3"}, {"account_id", "42"}}, nullptr, "1@m^,2@other<1"},
        {"one comment", false, "GET", "comments/get_by_id.php", oneComment,
         [](auto& r) { return summary(runSync(r.comment("9", "m"))); }, {{"meme_id", "m"}, {"comment_id", "9"}}, nullptr,
         "9@m"},
        {"replies take no meme", true, "GET", "comments/replies.php", twoComments,
         [](auto& r) { return summary(runSync(r.replies("1"))); }, {{"comment_id", "1"}, {"account_id", "42"}}, nullptr,
         "1@^,2@other<1"},
        {"delete top-level", true, "GET", "comments/delete.php", deleted,
         [](auto& r) {
             const auto comment = runSync(r.deleteComment("9", "m", false));
             return summary(comment) + (comment && comment->isDeleted ? " deleted" : "");
         },
         {{"comment_id", "9"}, {"meme_id", "m"}, {"account_id", "42"}}, nullptr, "9@m deleted"},
        {"delete reply", true, "GET", "comments/delete.php", deleted,
         [](auto& r) { return summary(runSync(r.deleteComment("9", "m", true))); },
         {{"comment_id", "9"}, {"meme_id", "m"}, {"account_id", "42"}}, nullptr, "none"},
        {"vote up", true, "POST", "comment_vote/add.php", statusOK,
         [](auto& r) { runSync(r.vote(Domain::VoteChoice::up, "9")); return QString("done"); }, {},
         R"({"comment_id": "9", "account_id": "42", "is_upvote": 1})", "done"},
        {"vote down is the number 0", true, "POST", "comment_vote/add.php", statusOK,
         [](auto& r) { runSync(r.vote(Domain::VoteChoice::down, "9")); return QString("done"); }, {},
         R"({"comment_id": "9", "account_id": "42", "is_upvote": 0})", "done"},
        {"remove vote", true, "POST", "comment_vote/delete.php", statusOK,
         [](auto& r) { runSync(r.removeVote("9")); return QString("done"); }, {},
         R"({"comment_id": "9", "account_id": "42"})", "done"},
        {"muted", true, "GET", "comments/notifications_enabled.php",
         R"({"status": {"code": 200}, "data": {"is_muted": "yes"}})",
         [](auto& r) { return QString(runSync(r.notificationsMuted("m")) ? "muted" : "on"); },
         {{"meme_id", "m"}, {"account_id", "42"}}, nullptr, "muted"},
        {"mute", true, "POST", "comments/toggle_notifications.php", statusOK,
         [](auto& r) { runSync(r.setNotificationsMuted(true, "m")); return QString("done"); }, {},
         R"({"meme_id": "m", "account_id": "42", "should_mute": true})", "done"},
    };
    TestKit::checkWireCases(loop, repository, cases);
}

TEST_F(CommentRepositoryTest, PostingSendsEveryMemberAndAFreshImageName)
{
    loop.answer("POST", "comments/add.php", R"({"result": 0, "content": {"id": 12, "text": "hey"}})");
    const MemeComment signedOut = runSync(repository.add(" hey ", std::nullopt, {}, "m", std::nullopt));
    EXPECT_EQ(summary(signedOut), "12@m");
    loop.signIn();
    runSync(repository.add("@bo look", QByteArray("\xff\x00jpeg", 6), {{"bo", "5"}}, "m", QString("3")));

    const QList<TestKit::ServedRequest> requests = loop.requests();
    ASSERT_EQ(requests.size(), 2);
    QJsonObject first = LoopbackAPI::body(requests[0]);
    QJsonObject second = LoopbackAPI::body(requests[1]);
    const QString firstName = first.take("image_name").toString();
    const QString secondName = second.take("image_name").toString();
    EXPECT_TRUE(Support::Ids::parse(firstName) && firstName == firstName.toUpper()) << firstName.toStdString();
    EXPECT_TRUE(Support::Ids::parse(secondName));
    EXPECT_NE(firstName, secondName);
    EXPECT_EQ(first, LoopbackAPI::json(R"({"meme_id": "m", "comment": " hey ", "user_id": 0, "mentioned_accounts": {},
        "image_data": null, "account_id": null, "parent_comment_id": null})"));
    EXPECT_EQ(second, LoopbackAPI::json(R"({"meme_id": "m", "comment": "@bo look", "user_id": 7,
        "mentioned_accounts": {"bo": "5"}, "image_data": "/wBqcGVn", "account_id": "42", "parent_comment_id": "3"})"));
}

TEST_F(CommentRepositoryTest, FailuresOfEachAnswer)
{
    loop.signIn();
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        QByteArray answer;
        std::function<void()> run;
        APIError error;
    };
    auto page = [&] { runSync(repository.comments("m", std::nullopt)); };
    auto post = [&] { runSync(repository.add("x", std::nullopt, {}, "m", std::nullopt)); };
    const QList<Case> cases = {
        {"status refuses before result", "GET", "comments/get_with_page.php",
         R"({"status": {"code": 500, "result": "Down"}, "result": 0})", page, APIError::server(500, "Down")},
        {"result refuses", "GET", "comments/get_with_page.php",
         R"({"status": {"code": 200}, "result": 3, "message": "Slow down"})", page, APIError::server(3, "Slow down")},
        {"content of the wrong kind", "GET", "comments/get_with_page.php", R"({"content": {"id": 1}})", page,
         APIError::decoding("")},
        {"not JSON", "GET", "comments/get_with_page.php", "<html>", page, APIError::decoding("")},
        {"http status", "GET", "comments/get_with_page.php", "", page, APIError::http(502)},
        {"posting without content", "POST", "comments/add.php", R"({"result": 0})", post,
         APIError::decoding("No comment in a successful answer")},
        {"posting a comment without id", "POST", "comments/add.php", R"({"content": {"id": "0"}})", post,
         APIError::decoding("Comment without an id")},
        {"reply deletion refused", "GET", "comments/delete.php", R"({"status": {"code": 401, "result": "Not yours"}})",
         [&] { runSync(repository.deleteComment("9", "m", true)); }, APIError::server(401, "Not yours")},
        {"deletion without data", "GET", "comments/delete.php", statusOK,
         [&] { runSync(repository.deleteComment("9", "m", false)); },
         APIError::decoding("No data in a successful envelope")},
        {"vote refused", "POST", "comment_vote/add.php", R"({"status": {"code": 409, "result": "Again?"}})",
         [&] { runSync(repository.vote(Domain::VoteChoice::up, "9")); }, APIError::server(409, "Again?")},
        {"mute status without the flag", "GET", "comments/notifications_enabled.php",
         R"({"status": {"code": 200}, "data": {}})", [&] { runSync(repository.notificationsMuted("m")); },
         APIError::decoding("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loop.answer(c.method, c.path, c.answer, c.error.kind() == APIError::Kind::http ? int(c.error.code()) : 200);
        const APIError error = apiErrorOf(c.run);
        if (c.error.kind() == APIError::Kind::decoding && c.error.description().isEmpty())
            EXPECT_EQ(error.kind(), APIError::Kind::decoding);
        else
            EXPECT_EQ(error, c.error);
    }

    // An accepted single read without a comment, or with one that has no id, is no comment and no failure.
    for (const QByteArray& answer : {QByteArray(R"({"result": 0})"), QByteArray(R"({"content": {"id": ""}})")}) {
        loop.answer("GET", "comments/get_by_id.php", answer);
        EXPECT_EQ(runSync(repository.comment("9", "m")), std::nullopt);
    }
    loop.answer("GET", "comments/get_with_page.php", R"({"content": []})");
    EXPECT_FALSE(runSync(repository.comments("m", std::nullopt)).hasOlder);
}

TEST_F(CommentRepositoryTest, ActingAsNobodyIsRefusedBeforeAnythingIsSent)
{
    const std::function<void()> acts[] = {
        [&] { runSync(repository.deleteComment("9", "m", false)); },
        [&] { runSync(repository.vote(Domain::VoteChoice::down, "9")); },
        [&] { runSync(repository.removeVote("9")); },
        [&] { runSync(repository.notificationsMuted("m")); },
        [&] { runSync(repository.setNotificationsMuted(false, "m")); },
    };
    for (const auto& act : acts)
        EXPECT_EQ(apiErrorOf(act), APIError::server(403, QString("No account")));
    EXPECT_TRUE(loop.requests().isEmpty());
}

TEST_F(CommentRepositoryTest, ReportsStayOnTheDeviceNewestLastAndAtMostFiveHundred)
{
    runSync(repository.report("a"));
    runSync(repository.report("b"));
    runSync(repository.report("a"));
    const auto stored = [&] { return suites.standard()->array(DataLayer::UserDefaultsReportedComments::key).value_or(QVariantList{}); };
    EXPECT_EQ(stored(), (QVariantList{"b", "a"}));
    // 500 earlier reports stored at once (each report rewrites the settings file), then one more.
    QVariantList full;
    for (int i = 0; i < 500; ++i)
        full.append(QString::number(i));
    suites.standard()->setArray(DataLayer::UserDefaultsReportedComments::key, full);
    runSync(repository.report("500"));
    const QVariantList ids = stored();
    ASSERT_EQ(ids.size(), 500);
    EXPECT_EQ(ids.first(), "1");
    EXPECT_EQ(ids.last(), "500");
    EXPECT_FALSE(runSync(repository.reportedCommentIds()).contains("0"));
    EXPECT_TRUE(loop.requests().isEmpty());

    // A stored value of another form reads as nothing; the next report starts afresh.
    suites.standard()->setArray(DataLayer::UserDefaultsReportedComments::key, QVariantList{"x", qint64(3)});
    EXPECT_TRUE(runSync(repository.reportedCommentIds()).isEmpty());
    runSync(repository.report("y"));
    EXPECT_EQ(runSync(repository.reportedCommentIds()), QSet<QString>{"y"});

    // A named suite keeps its own list.
    CommentRepositoryImpl named(loop.api, loop.credentials, suites, QString("shared"));
    runSync(named.report("z"));
    EXPECT_EQ(runSync(named.reportedCommentIds()), QSet<QString>{"z"});
    EXPECT_FALSE(runSync(repository.reportedCommentIds()).contains("z"));
}

TEST(CommentRepositoryUnits, ReadsAreMarkedAndDeletionIsNot)
{
    auto api = std::make_shared<TestKit::ScriptedMemeAPI>();
    auto credentials = std::make_shared<DataLayer::APICredentialsStore>(DataLayer::APICredentials{"42", QString("token"), 7});
    TestKit::TemporaryFolder folder;
    CommentRepositoryImpl repository(api, credentials, Platform::SettingsSuites{Platform::Paths::inside(folder.path())});
    api->answer("comments/get_with_page.php", "{}");
    api->answer("comments/delete.php", statusOK);
    api->answer("comments/notifications_enabled.php", R"({"status": {"code": 200}, "data": {"is_muted": 0}})");
    runSync(repository.comments("m", std::nullopt));
    runSync(repository.deleteComment("9", "m", true));
    runSync(repository.notificationsMuted("m"));
    QStringList seen;
    for (const DataLayer::APIRequest& request : api->requests()) {
        EXPECT_EQ(request.timeout, std::nullopt);
        EXPECT_EQ(request.cachePolicy, DataLayer::APIRequest::CachePolicy::networkOnly);
        seen.append(request.path + (request.isRead ? " read" : ""));
    }
    EXPECT_EQ(seen, (QStringList{"comments/get_with_page.php read", "comments/delete.php", "comments/notifications_enabled.php read"}));
}
