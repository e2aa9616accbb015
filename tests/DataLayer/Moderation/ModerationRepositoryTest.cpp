/*
 * Drives ModerationRepositoryImpl against a loopback server and checks both what it sends and how
 * it maps the replies. The helpers flatten each domain result into one line of text, printing "-"
 * for each absent value, so a whole decoded queue or log can be compared with one expected string.
 * OperationsOnTheWire runs table cases through checkWireCases, and each case pairs a scripted
 * reply with a call, the expected query or body and the flattened result. The other two tests
 * script a 404 from moderation/resolve.php. They then follow the separate admin/ban_account.php
 * and hide.php requests that come after it, and check which errors those requests report.
 */
#include "DataLayer/Moderation/ModerationRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "DataLayer/Moderation/ModerationWireRecords.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::ModerationDecision;
using Domain::ModerationTarget;
using Domain::ReportReason;
using TestKit::LoopbackAPI;
using TestKit::runSync;

namespace {

// Wraps a payload in a status-200 envelope, so okData("[]") gives
// {"status":{"code":200},"data":[]}.
QByteArray okData(const QByteArray& data)
{
    return R"({"status":{"code":200},"data":)" + data + "}";
}

// An envelope with no data field; the empty queue case shows the repository reads it as an empty
// list.
const QByteArray okOnly = R"({"status":{"code":200}})";

// Absent dates print as "-" and present ones as whole Unix seconds, so created_at 1 prints "1".
QString time(const std::optional<Support::Date>& date)
{
    return date ? QString::number(qint64(date->unixSeconds())) : "-";
}

// Prints the reason's raw wire value, or "-" when the reply named none or one the domain does not
// know, as "spammy" shows below.
QString reason(const std::optional<ReportReason>& reason)
{
    return reason ? Domain::rawValue(*reason) : "-";
}

// Fields are the open count, the first-report time, one "reasonxcount" per reason, then
// reporterId/name/reason/note@time per latest entry; the note sits in brackets so its leading and
// trailing spaces stay visible.
QString summaryText(const Domain::ReportSummary& s)
{
    QStringList parts{QString::number(s.openReports), time(s.firstReportedAt)};
    for (const auto& count : s.reasons)
        parts.append(reason(count.reason) + "x" + QString::number(count.count));
    for (const auto& entry : s.latest)
        parts.append(QStringLiteral("%1/%2/%3/%4@%5")
                         .arg(entry.reporterId.value_or("-"), entry.reporterName.value_or("-"), reason(entry.reason),
                              entry.note ? "[" + *entry.note + "]" : "-", time(entry.date)));
    return parts.join(u' ');
}

QString memesText(const QList<Domain::ReportedMeme>& memes)
{
    QStringList parts;
    for (const auto& meme : memes)
        parts.append(meme.meme.id + " " + summaryText(meme.reports));
    return parts.join(u'|');
}

// Each account prints as "id strike N until T: summary", and accounts are joined with "|".
QString accountsText(const QList<Domain::ReportedAccount>& accounts)
{
    QStringList parts;
    for (const auto& account : accounts)
        parts.append(QStringLiteral("%1 strike %2 until %3: %4")
                         .arg(account.account.id)
                         .arg(account.strike)
                         .arg(time(account.bannedUntil), summaryText(account.reports)));
    return parts.join(u'|');
}

QString logText(const QList<Domain::ModerationLogEntry>& entries)
{
    QStringList parts;
    // The placeholders are filled in two arg calls: the first fills %1 to %9 and the second fills
    // %10 to %12. The target kind comes from isAboutMeme, and every optional prints "-" when
    // absent.
    for (const auto& e : entries)
        parts.append(QStringLiteral("%1 %2/%3 %4 %5:%6/%7 %8 %9 strike %10 ends %11 at %12")
                         .arg(e.id, e.moderatorId.value_or("-"), e.moderatorName.value_or("-"), Domain::rawValue(e.action),
                              e.isAboutMeme ? "meme" : "account", e.targetId, e.targetName.value_or("-"), reason(e.reason),
                              e.note ? "[" + *e.note + "]" : "-")
                         .arg(e.strike ? QString::number(*e.strike) : "-", time(e.banEndsAt), time(e.date)));
    return parts.join(u'|');
}

QString outcomeText(const Domain::ModerationOutcome& outcome)
{
    return QStringLiteral("strike %1 ends %2").arg(outcome.strike ? QString::number(*outcome.strike) : "-", time(outcome.banEndsAt));
}

// The creator is set only when creatorId is given, and the fallback tests ban that creator's id
// when the target is a meme.
Domain::FeedMeme meme(const QString& id, std::optional<QString> creatorId)
{
    Domain::FeedMeme meme;
    meme.id = id;
    if (creatorId) {
        Domain::Account creator;
        creator.id = *creatorId;
        meme.creator = creator;
    }
    return meme;
}

Domain::Account account(const QString& id)
{
    Domain::Account account;
    account.id = id;
    return account;
}

// Each test gets a fresh loopback server and a repository wired to that server's API and
// credentials store.
class ModerationRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loop;
    ModerationRepositoryImpl repository{loop.api, loop.credentials};
};

} // namespace

TEST_F(ModerationRepositoryTest, OperationsOnTheWire)
{
    // Only m1 survives: the account row, m2 without an image URL and m3 without an open count are
    // left out. In m1, "SPAM" reads as spam, "spammy" as an unknown reason and the string "4" as a
    // count, and the reason with no count is dropped. The blank note and times of zero or below
    // read as absent, while a note with text keeps its spaces.
    const QByteArray memeQueue = R"([
        {"meme":{"id":"m1","image_url":"https://m.example/1.jpg"},"open_reports":"3","first_reported_at":0,
         "reasons":[{"reason":"SPAM","count":2},{"reason":"spammy","count":1},{"count":"4"},{"reason":"x"}],
         "latest":[{"reporter":{"id":5,"username":"al"},"reason":"nudity","note":" \n ","created_at":1},
                   {"note":"  keep spaces ","created_at":-4},{"reporter":{}}]},
        {"account":{"id":"5"},"open_reports":1},
        {"meme":{"id":"m2"},"open_reports":1},
        {"meme":{"id":"m3","image_url":"https://m.example/3.jpg"}}])";
    // Account 5 has no strike and prints 0. Account 6 keeps its strike of -1, while its ban time
    // of 0 reads as absent. Account 0 and the meme row are both left out.
    const QByteArray accountQueue = R"([
        {"account":{"id":"5"},"open_reports":2,"banned_until":1700000000},
        {"account":{"id":"6"},"open_reports":0,"strike":-1,"banned_until":0},
        {"account":{"id":"0"},"open_reports":1},{"meme":{"id":"m1","image_url":"https://m.example/1.jpg"},"open_reports":1}])";
    // Entry 1 shows numeric ids read as text, "Harassment" matched whatever its case, and a strike
    // of -1 read as absent. Entry 2 shows that any target_type other than "account", here
    // "Account", means a meme. Entries 3 and 4, with action "Keep" and an empty target id, are
    // left out, and entry 5's created_at of 0 reads as absent.
    const QByteArray log = R"([
        {"id":1,"moderator":{"id":"9","username":"mo"},"action":"ban","target_type":"account","target_id":5,
         "target_name":"bo","reason":"Harassment","note":"n","strike":-1,"ban_expires_at":100,"created_at":50},
        {"id":"2","action":"remove","target_type":"Account","target_id":"m1","strike":2},
        {"id":"3","action":"Keep","target_id":"m1"},{"id":"4","action":"keep","target_id":""},
        {"id":"5","action":"keep","target_id":"m2","target_type":"meme","created_at":0}])";
    using Case = TestKit::WireCase<ModerationRepositoryImpl>;
    // Each case gives a name, a flag read by checkWireCases, the expected method and path, the
    // scripted reply, the call, the expected query and body (nullptr when none is checked) and the
    // flattened result.
    const QList<Case> cases = {
        {"reported memes", true, "GET", "moderation/reports.php", okData(memeQueue),
         [](auto& r) { return memesText(runSync(r.reportedMemes(3))); }, {{"type", "meme"}, {"page", "3"}}, nullptr,
         "m1 3 - spamx2 -x1 -x4 5/al/nudity/-@1 -/-/-/[  keep spaces ]@- -/-/-/-@-"},
        {"reported accounts", false, "GET", "moderation/reports.php", okData(accountQueue),
         [](auto& r) { return accountsText(runSync(r.reportedAccounts(-1))); }, {{"type", "account"}, {"page", "-1"}},
         nullptr, "5 strike 0 until 1700000000: 2 -|6 strike -1 until -: 0 -"},
        {"empty queue", false, "GET", "moderation/reports.php", okOnly,
         [](auto& r) { return memesText(runSync(r.reportedMemes(0))); }, {{"type", "meme"}, {"page", "0"}}, nullptr, ""},
        {"log", true, "GET", "moderation/actions.php", okData(log), [](auto& r) { return logText(runSync(r.log(2))); },
         {{"page", "2"}}, nullptr,
         "1 9/mo ban account:5/bo harassment [n] strike - ends 100 at 50|"
         "2 -/- remove meme:m1/- - - strike 2 ends - at -|5 -/- keep meme:m2/- - - strike - ends - at -"},
        {"remove a meme", true, "POST", "moderation/resolve.php", okData(R"({"strike":0})"),
         [](auto& r) {
             // A removal sends "note":null for an absent note, and a strike of 0 in the reply
             // reads as no strike.
             return outcomeText(runSync(r.resolve(ModerationTarget::meme(meme("m1", "5")),
                                                  ModerationDecision{ModerationDecision::Remove{ReportReason::spam, std::nullopt}})));
         },
         {}, R"({"target_id":"m1","type":"meme","action":"remove","reason":"spam","note":null})", "strike - ends -"},
        {"ban an account", true, "POST", "moderation/resolve.php", okData(R"({"strike":2,"ban_expires_at":1700000000})"),
         [](auto& r) {
             // A ban adds remove_meme to the body, and the reply's strike and ban_expires_at come
             // back in the outcome.
             return outcomeText(runSync(r.resolve(ModerationTarget::account(account("5")),
                                                  ModerationDecision{ModerationDecision::Ban{ReportReason::other, QString("n"), false}})));
         },
         {}, R"({"target_id":"5","type":"account","action":"ban","reason":"other","note":"n","remove_meme":false})",
         "strike 2 ends 1700000000"},
        {"keep", true, "POST", "moderation/resolve.php", okOnly,
         [](auto& r) {
             // A default-made decision is a keep, whose body carries no reason or note.
             return outcomeText(runSync(r.resolve(ModerationTarget::meme(meme("m1", std::nullopt)), ModerationDecision{})));
         },
         {}, R"({"target_id":"m1","type":"meme","action":"keep"})", "strike - ends -"},
    };
    TestKit::checkWireCases(loop, repository, cases);
}

TEST_F(ModerationRepositoryTest, OlderServersGetTheSeparateRequests)
{
    // remove_meme is set, so the separate path also hides the meme after banning.
    const auto banWithMeme = ModerationDecision{ModerationDecision::Ban{ReportReason::spam, std::nullopt, true}};
    // A 404 from moderation/resolve.php sends the repository to the separate requests; the
    // non-JSON replies scripted for those two requests are accepted.
    loop.answer("POST", "moderation/resolve.php", "{}", 404);
    loop.answer("POST", "admin/ban_account.php", "banned");
    loop.answer("GET", "hide.php", "");

    loop.signIn("42");
    // Banning through a meme bans its creator 5 with a form body naming the signed-in account 42
    // as moderator, then hides m1 with a GET; the outcome stays empty.
    EXPECT_EQ(runSync(repository.resolve(ModerationTarget::meme(meme("m1", "5")), banWithMeme)), Domain::ModerationOutcome{});
    auto requests = loop.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].path, LoopbackAPI::path("admin/ban_account.php"));
    EXPECT_EQ(requests[1].body, "account_id=5&moderator_account_id=42");
    EXPECT_EQ(requests[2].path, LoopbackAPI::path("hide.php"));
    EXPECT_EQ(LoopbackAPI::query(requests[2]), (QMap<QString, QString>{{"meme_id", "m1"}}));

    // A meme without a creator, a keep, or a ban while signed out: nothing more is sent.
    runSync(repository.resolve(ModerationTarget::meme(meme("m1", std::nullopt)), banWithMeme));
    runSync(repository.resolve(ModerationTarget::meme(meme("m1", "5")), ModerationDecision{}));
    loop.credentials->set(std::nullopt);
    EXPECT_EQ(runSync(repository.resolve(ModerationTarget::account(account("5")), banWithMeme)), Domain::ModerationOutcome{});
    // Each of the three calls sent only the resolve request, which takes the count from 3 to 6.
    EXPECT_EQ(loop.requests().size(), 6);
    // A removal while signed out still hides the meme.
    runSync(repository.resolve(ModerationTarget::meme(meme("m1", "5")),
                               ModerationDecision{ModerationDecision::Remove{ReportReason::spam, std::nullopt}}));
    requests = loop.requests();
    // The removal added two requests: the resolve request and the hide.php request.
    ASSERT_EQ(requests.size(), 8);
    EXPECT_EQ(requests[7].path, LoopbackAPI::path("hide.php"));
}

TEST_F(ModerationRepositoryTest, RefusalsOfTheSeparateRequestsAreReported)
{
    loop.signIn("42");
    loop.answer("POST", "moderation/resolve.php", "{}", 404);
    const auto ban = ModerationDecision{ModerationDecision::Ban{ReportReason::spam, std::nullopt, true}};
    // A refusal inside the envelope is reported with its code and text, and the hide request is
    // never sent.
    loop.answer("POST", "admin/ban_account.php", R"({"status":{"code":403,"result":"Not a moderator"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.resolve(ModerationTarget::meme(meme("m1", "5")), ban)); }),
              APIError::server(403, QString("Not a moderator")));
    EXPECT_EQ(loop.requests().size(), 2) << "the meme stays when the ban was refused";
    // A status code written as the string "500" still counts as a refusal, which is reported
    // without text.
    loop.answer("GET", "hide.php", R"({"status":{"code":"500"}})");
    const auto remove = ModerationDecision{ModerationDecision::Remove{ReportReason::spam, std::nullopt}};
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.resolve(ModerationTarget::meme(meme("m1", "5")), remove)); }),
              APIError::server(500, std::nullopt));
    // An HTTP failure of hide.php reports the HTTP status instead.
    loop.answer("GET", "hide.php", "", 502);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.resolve(ModerationTarget::meme(meme("m1", "5")), remove)); }),
              APIError::http(502));

    // Only a 404 leads to the separate requests: an HTTP 500, or a refusal inside the envelope
    // from moderation/resolve.php, is reported as it is.
    loop.answer("POST", "moderation/resolve.php", "{}", 500);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.resolve(ModerationTarget::meme(meme("m1", "5")), remove)); }),
              APIError::http(500));
    EXPECT_EQ(loop.requests().last().path, LoopbackAPI::path("moderation/resolve.php")) << "no fallback after a 500";
    loop.answer("POST", "moderation/resolve.php", R"({"status":{"code":409,"result":"Done already"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.resolve(ModerationTarget::meme(meme("m1", "5")), remove)); }),
              APIError::server(409, QString("Done already")));
}
