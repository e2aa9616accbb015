#include "DataLayer/Accounts/ProfileRepositoryImpl.h"
#include "DataLayer/Accounts/AccountDTO.h"

#include "DataLayer/Api/Base64Text.h"
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "Support/Kit/RunSync.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

using namespace DataLayer;
using TestKit::LoopbackAPI;
using TestKit::runSync;
using TestKit::ServedAnswer;
using Domain::ProfileList;
using Domain::ProfileMemeSort;

namespace {

// A success envelope with no data, accepted by calls that return nothing.
const QByteArray okStatus = R"({"status":{"code":200}})";
// Its "isBanned": true is where a profile's isBanned comes from when the profile record has no ban
// fields.
const QByteArray accountAnswer = R"({"status":{"code":200},"data":{"id":"5","username":"bo","isBanned":true}})";

// `count` meme rows the mapping keeps, then `broken` rows it rejects (no picture).
QByteArray memeRows(int count, int broken = 0)
{
    QByteArrayList rows;
    // Kept rows have ids "m0", "m1", … and an image_url; broken rows "b0", "b1", … lack image_url,
    // so memeRows(24, 1) sends 25 rows of which 24 survive.
    for (int i = 0; i < count; ++i)
        rows.append(R"({"id":"m)" + QByteArray::number(i) + R"(","image_url":"https://x.test/)" + QByteArray::number(i) + R"(.jpg"})");
    for (int i = 0; i < broken; ++i)
        rows.append(R"({"id":"b)" + QByteArray::number(i) + R"("})");
    return "[" + rows.join(',') + "]";
}

class ProfileRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loop;
    // Cover photo links are resolved against this base URL.
    ProfileRepositoryImpl repository{loop.api, loop.credentials, QUrl("https://api.example.com/")};
};

} // namespace

TEST_F(ProfileRepositoryTest, OperationsOnTheWire)
{
    const QList<TestKit::WireCase<ProfileRepositoryImpl>> cases = {
        {"account by name", true, "GET", "account/get.php", accountAnswer,
         [](auto& r) { return runSync(r.account("bo & co"))->id; }, {{"username", "bo & co"}}, nullptr, "5"},
        {"votes received", true, "GET", "users/profile_counts.php", R"({"likes":"12"})",
         [](auto& r) {
             // The answer is a bare object, not an envelope: "likes" given as the string "12" is
             // parsed to 12, and the missing count is 0, giving "12/0".
             const auto votes = runSync(r.votesReceived("5"));
             return QStringLiteral("%1/%2").arg(votes.laughs).arg(votes.nopes);
         },
         {{"account_id", "5"}}, nullptr, "12/0"},
        {"public memes by laughs", true, "GET", "users/get_public.php", memeRows(2),
         [](auto& r) { return QString::number(runSync(r.memes(ProfileList::memes, "5", 2, ProfileMemeSort::laughs)).memes.size()); },
         {{"account_id", "5"}, {"user_id", "7"}, {"page", "2"}, {"viewer_account_id", "42"}, {"viewer_user_id", "7"},
          {"sort", "laughs"}},
         nullptr, "2"},
        {"update", true, "POST", "profile/update.php", accountAnswer,
         [](auto& r) {
             return runSync(r.update(Domain::ProfileEdit{QString(""), std::nullopt, QString::fromUtf8("😂"),
                                                         QString("c/1.jpg"), std::nullopt}))
                 .id;
         },
         {}, R"({"account_id":"42","changes":{"bio":"","preferredEmoji":"\\ud83d\\ude02","coverPhotoPath":"c/1.jpg"}})",
         "5"},
        {"upload avatar", true, "POST", "account/upload_profile_picture.php",
         R"({"status":{"code":200},"data":{"avatar_url":"https://cdn.test/a.jpg"}})",
         [](auto& r) { return runSync(r.uploadAvatar(QByteArray("\xff\xd8\xff\xe0jpeg", 8))).toString(); }, {},
         R"({"account_id":"42","media_data":"/9j/4GpwZWc="})", "https://cdn.test/a.jpg"},
        {"remove avatar", true, "POST", "account/remove_profile_picture.php", okStatus,
         [](auto& r) { runSync(r.removeAvatar()); return QString("done"); }, {}, R"({"account_id":"42"})", "done"},
        {"upload cover", true, "POST", "upload/get_media_url.php",
         R"({"status":{"code":200},"data":{"media_url":"cover-photos/x 1.jpg"}})",
         [](auto& r) { return runSync(r.uploadCover(QByteArray("ab"))); }, {},
         R"({"media_data":"YWI=","directory":"cover-photos"})", "cover-photos/x 1.jpg"},
        {"cover photos", true, "GET", "cover_photos/get_options.php",
         R"({"status":{"code":200},"data":[{"location":"b.jpg"},{"loc":"x"},{"location":"a/c.jpg"}]})",
         [](auto& r) {
             // Rows without "location" are dropped; each path is joined under
             // <base>/cover_photos/, keeping subfolders such as "a/c.jpg".
             QStringList urls;
             for (const auto& photo : runSync(r.coverPhotos()))
                 urls.append(photo.path + u'=' + photo.url.toString());
             return urls.join(u' ');
         },
         {}, nullptr,
         "b.jpg=https://api.example.com/cover_photos/b.jpg a/c.jpg=https://api.example.com/cover_photos/a/c.jpg"},
        {"post notifications", true, "POST", "profile/toggle_post_notifications.php", okStatus,
         [](auto& r) { runSync(r.setPostNotifications(false, "5")); return QString("done"); }, {},
         R"({"account_id":"42","subscribe_to_account_id":"5","subscribed":false})", "done"},
    };
    TestKit::checkWireCases(loop, repository, cases);
}

TEST_F(ProfileRepositoryTest, AProfileIsTheAccountAndItsRecordAskedForAtOnce)
{
    // Both answers are queued before the call because profile() sends the account and profile
    // requests together.
    loop.answer("GET", "account/get.php", accountAnswer);
    loop.answer("GET", "profile/get.php", R"({"status":{"code":200},"data":{}})");
    const Domain::Profile plain = runSync(repository.profile("5"));
    EXPECT_EQ(plain.account.id, "5");
    // An empty profile record gives zero counts and the default relationship {false, false, false,
    // true}.
    EXPECT_EQ(plain.counts, Domain::Profile::Counts{});
    EXPECT_EQ(plain.relationship, (Domain::Profile::Relationship{false, false, false, true}));
    EXPECT_TRUE(plain.isBanned) << "the account's own flag";
    EXPECT_EQ(plain.bannedUntil, std::nullopt);
    auto requests = loop.server.requests();
    ASSERT_EQ(requests.size(), 2);
    for (const auto& request : requests) {
        const auto query = LoopbackAPI::query(request);
        // Signed out, profile/get still sends account_id as "" and user_id as "0"; account/get
        // sends only the looked-up id.
        if (request.path == LoopbackAPI::path("profile/get.php"))
            EXPECT_EQ(query, (QMap<QString, QString>{{"follower_account_id", "5"}, {"account_id", ""}, {"user_id", "0"}}));
        else
            EXPECT_EQ(query, (QMap<QString, QString>{{"account_id", "5"}}));
    }

    // Signed in as account "42" with user id 7, which later profile/get queries must carry.
    loop.signIn("42", 7);
    loop.answer("GET", "profile/get.php", R"({"status":{"code":200},"data":{"does_follow":"1","hide_button":true,
        "is_banned":0,"ban_expires_at":0,"post_notifications_enabled":1,"is_account_blocked":true,"follower_count":"3",
        "following_count":4,"public_memes_count":5,"popular_memes_count":6,"total_templates_submitted":7}})");
    const Domain::Profile full = runSync(repository.profile("5"));
    // Counts accept strings ("3") as well as numbers.
    EXPECT_EQ(full.counts, (Domain::Profile::Counts{3, 4, 5, 6, 7}));
    EXPECT_EQ(full.relationship, (Domain::Profile::Relationship{true, true, true, false}));
    // ban_expires_at of 0 is a real date, the Unix epoch, not "no ban end".
    EXPECT_EQ(full.bannedUntil, Support::Date::fromUnixSeconds(0));
    requests = loop.server.requests();
    // Skips the two requests of the signed-out profile above.
    for (const auto& request : requests.mid(2)) {
        if (request.path == LoopbackAPI::path("profile/get.php"))
            EXPECT_EQ(LoopbackAPI::query(request),
                      (QMap<QString, QString>{{"follower_account_id", "5"}, {"account_id", "42"}, {"user_id", "7"}}));
    }
}

TEST_F(ProfileRepositoryTest, TheFirstFailureEndsTheProfile)
{
    // The first failure cancels the other request; a cancelled profile request never hides the account's failure.
    loop.answer("GET", "account/get.php", ServedAnswer{.status = 500});
    // The profile answer is delayed 50 ms, so the account's 500 arrives first and is the error
    // reported.
    loop.answer("GET", "profile/get.php", ServedAnswer{.status = 503, .delay = std::chrono::milliseconds(50)});
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.profile("5")); }), APIError::http(500))
        << "the profile request is cancelled by the account's failure";
    // Delays swapped: now the profile's 503 comes first and wins.
    loop.answer("GET", "account/get.php", ServedAnswer{.status = 500, .delay = std::chrono::milliseconds(50)});
    loop.answer("GET", "profile/get.php", ServedAnswer{.status = 503});
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.profile("5")); }), APIError::http(503));
    // An account id of "0" counts as no id, so the profile fails to decode even though both
    // answers succeeded.
    loop.answer("GET", "account/get.php", R"({"status":{"code":200},"data":{"id":"0"}})");
    loop.answer("GET", "profile/get.php", R"({"status":{"code":200},"data":{}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.profile("5")); }), APIError::decoding(accountWithoutId));
}

TEST_F(ProfileRepositoryTest, MemeListsPageAndStopByTheirOwnRules)
{
    const struct {
        ProfileList list;
        int page;
        ProfileMemeSort sort;
        QByteArray path;
        QByteArray answer;
        qsizetype memes;
        bool hasMore;
        // hasMore is true when the number of kept rows reaches the list's page size: 15 for voted
        // and 25 for public and popular. The public case with 24 kept and 1 broken row shows that
        // dropped rows do not count. Featured and favourites are single-page lists, so hasMore
        // stays false even with 30 rows. The sort is sent only for the public list and never for
        // new_.
        std::optional<QString> sortSent;
    } cases[] = {
        {ProfileList::voted, 0, ProfileMemeSort::new_, "users/get_memes_you_voted_on.php", memeRows(15), 15, true, {}},
        {ProfileList::voted, 1, ProfileMemeSort::new_, "users/get_memes_you_voted_on.php", memeRows(14), 14, false, {}},
        {ProfileList::memes, 0, ProfileMemeSort::new_, "users/get_public.php", memeRows(24, 1), 24, false, {}},
        {ProfileList::memes, 0, ProfileMemeSort::comments, "users/get_public.php", memeRows(25), 25, true, "comments"},
        {ProfileList::memes, 0, ProfileMemeSort::oldest, "users/get_public.php", "[]", 0, false, "oldest"},
        {ProfileList::popular, 3, ProfileMemeSort::laughs, "users/get_popular.php", memeRows(25), 25, true, {}},
        {ProfileList::hidden, 0, ProfileMemeSort::new_, "users/get_private.php", memeRows(1), 1, false, {}},
        {ProfileList::featured, 0, ProfileMemeSort::new_, "users/get_featured.php", memeRows(30), 30, false, {}},
        {ProfileList::favourites, -1, ProfileMemeSort::new_, "users/get_favorited.php", memeRows(30), 30, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.constData());
        loop.answer("GET", c.path, c.answer);
        const Domain::FeedPage page = runSync(repository.memes(c.list, "5", c.page, c.sort));
        EXPECT_EQ(page.memes.size(), c.memes);
        EXPECT_EQ(page.hasMore, c.hasMore);
        const auto query = LoopbackAPI::query(loop.take());
        // The page number goes out unchanged, including -1 for favourites.
        EXPECT_EQ(query.value("page"), QString::number(c.page));
        // Signed out, both user ids are "0" and no viewer_account_id is sent.
        EXPECT_EQ(query.value("user_id"), "0");
        EXPECT_EQ(query.value("viewer_user_id"), "0");
        EXPECT_FALSE(query.contains("viewer_account_id"));
        EXPECT_EQ(query.contains("sort") ? std::optional(query.value("sort")) : std::nullopt, c.sortSent);
    }
    // Lists of one page only answer later pages at once.
    EXPECT_EQ(runSync(repository.memes(ProfileList::featured, "5", 1, ProfileMemeSort::new_)), Domain::FeedPage{});
    EXPECT_EQ(runSync(repository.memes(ProfileList::favourites, "5", 2, ProfileMemeSort::new_)), Domain::FeedPage{});
    // Nothing was left unseen by the loop, so those single-page calls sent no request.
    EXPECT_EQ(loop.unseen(), 0);
    // An object where a list is expected is a decoding error.
    loop.answer("GET", "users/get_public.php", R"({"memes":[]})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.memes(ProfileList::memes, "5", 0, ProfileMemeSort::new_)); }).kind(),
              APIError::Kind::decoding);
}

TEST_F(ProfileRepositoryTest, ChangesNeedASignedInAccount)
{
    // Every profile change needs the signed-in account; reads such as account() and memes() are
    // absent here because they also work signed out.
    const std::function<void()> changes[] = {
        [&] { runSync(repository.update({})); },
        [&] { runSync(repository.uploadAvatar("x")); },
        [&] { runSync(repository.removeAvatar()); },
        [&] { runSync(repository.setPostNotifications(true, "5")); },
    };
    for (const auto& change : changes)
        EXPECT_EQ(TestKit::apiErrorOf(change), APIError::server(403, QString("No account")));
    EXPECT_TRUE(loop.server.requests().isEmpty());

    loop.signIn();
    loop.answer("POST", "profile/update.php", accountAnswer);
    // An empty ProfileEdit still sends the request, with an empty "changes" object.
    runSync(repository.update({}));
    EXPECT_EQ(LoopbackAPI::body(loop.take()), LoopbackAPI::json(R"({"account_id":"42","changes":{}})"));
}

TEST_F(ProfileRepositoryTest, AnswersThatAreNoAccountOrNoLink)
{
    // A 404 status inside the envelope means no such account (nullopt), not an error.
    loop.answer("GET", "account/get.php", R"({"status":{"code":404,"result":"No such user"}})");
    EXPECT_EQ(runSync(repository.account("nobody")), std::nullopt);
    loop.answer("GET", "account/get.php", R"({"status":{"code":200},"data":null})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.account("x")); }), APIError::decoding(noDataInSuccessfulEnvelope));
    loop.answer("GET", "account/get.php", "[1]");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.account("x")); }).kind(), APIError::Kind::decoding);

    loop.signIn();
    // An empty avatar_url and one with a space are both rejected as "Not a link: " followed by the
    // text.
    for (const char* text : {"", "http://a b"}) {
        loop.answer("POST", "account/upload_profile_picture.php",
                    QByteArray(R"({"status":{"code":200},"data":{"avatar_url":")") + text + R"("}})");
        EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.uploadAvatar("x")); }),
                  APIError::decoding(QString("Not a link: ") + text));
    }
}

TEST_F(ProfileRepositoryTest, CoverAddressesStayUnderTheCoverFolder)
{
    // Every path is treated as relative to cover_photos/, so even a full URL stays under the base
    // host.
    EXPECT_EQ(repository.coverURL("abc.jpg"), QUrl("https://api.example.com/cover_photos/abc.jpg"));
    EXPECT_EQ(repository.coverURL("https://evil.test/x.jpg"), QUrl("https://api.example.com/cover_photos/https://evil.test/x.jpg"));
    // Text that is not a valid URL reference, here one with a space, gives nullopt.
    EXPECT_EQ(repository.coverURL("a b.jpg"), std::nullopt) << "not a URL reference";
    // A base with a path segment (/v3/) keeps it before cover_photos/.
    ProfileRepositoryImpl deeper(loop.api, loop.credentials, QUrl("https://api.example.com/v3/"));
    EXPECT_EQ(deeper.coverURL("abc.jpg"), QUrl("https://api.example.com/v3/cover_photos/abc.jpg"));
}

TEST(Base64Text, MatchesTheStandardEncoding)
{
    QByteArray bytes;
    // Sizes 0 to 7 cover each remainder modulo 3, so every padding case ("", "=", "==") is
    // compared.
    for (int size = 0; size < 8; ++size) {
        EXPECT_EQ(base64Text(bytes), QString::fromLatin1(bytes.toBase64())) << size;
        bytes.append(char(0xf0 + size));
    }
    // 300 001 bytes is 1 more than a multiple of 3, so the large input also ends with "=="
    // padding; seed 7 makes the random bytes the same on every run.
    QByteArray large(300'001, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& byte : large)
        byte = char(generator.bounded(256));
    EXPECT_EQ(base64Text(large), QString::fromLatin1(large.toBase64()));
}
