/*
 * Exercises CachingMemeAPI in front of a scripted upstream: which answers it stores, when it falls
 * back to a stored one, how entries are scoped by account, and how ResponseCache names and seals
 * its files on disk. The fixture wires a ResponseCache in a temporary folder with a key-file
 * SecretBox, a shared credentials store and a ScriptedMemeAPI whose scripted replies are handed
 * out in order per path. Each call is driven to completion with runSync. The last test replaces
 * the scripted upstream with URLSessionMemeAPI over a loopback server, so that a decoding failure
 * on the wire is checked end to end.
 */
#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/CachingMemeAPI.h"
#include "DataLayer/Api/URLSessionMemeAPI.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Platform/Files.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace DataLayer;
using Reply = TestKit::ScriptedMemeAPI::Reply;

namespace {

using TestKit::apiErrorOf;

// ok is a success envelope whose token text is later searched for in the cache file. refused is a
// server-error envelope.
const QByteArray ok = R"({"status":{"code":200},"data":{"accessToken":"tok-secret-123"}})";
const QByteArray refused = R"({"status":{"code":401,"result":"Nope"}})";

class CacheTest : public ::testing::Test {
protected:
    // Lists every file under the cache directory, hidden ones included and searched recursively,
    // so any extra file written beside an entry would be counted.
    QStringList cacheFiles() const
    {
        QStringList files;
        QDirIterator it(cache->directory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    TestKit::TemporaryFolder root;
    // Both the cache and its key live under the temporary folder, so each test starts with nothing
    // stored.
    std::shared_ptr<ResponseCache> cache = std::make_shared<ResponseCache>(
        root.filePath("Caches/MemeAPI"), *Platform::SecretBox::fromKeyFile(root.filePath("Keychain/key")));
    std::shared_ptr<APICredentialsStore> credentials = std::make_shared<APICredentialsStore>();
    std::shared_ptr<TestKit::ScriptedMemeAPI> upstream = std::make_shared<TestKit::ScriptedMemeAPI>();
    CachingMemeAPI api{upstream, cache, credentials};
    // Only fallBackToCache requests are stored or read back, and cached is the request most tests
    // send.
    const APIRequest cached = APIRequest::get("t/list.php", {{"page", "0"}}, APIRequest::CachePolicy::fallBackToCache);
};

} // namespace

TEST_F(CacheTest, StoresSuccessesAndFallsBackOnNetworkAndServerFailures)
{
    // The replies come in order: a success that gets stored, a refusal that is returned as it is,
    // then four failures. Three of the failures fall back to the stored success, while the 404
    // reaches the caller.
    upstream->script("t/list.php", {Reply::answer(ok), Reply::answer(refused),
                                    Reply::fail(APIError::transport(-1009)), Reply::fail(APIError::http(503)),
                                    Reply::fail(APIError::http(500)), Reply::fail(APIError::http(404))});
    EXPECT_EQ(TestKit::runSync(api.send(cached)), ok);
    EXPECT_EQ(TestKit::runSync(api.send(cached)), refused) << "returned, not stored";
    // savedCopy reads the stored entry without sending anything, which shows the refusal did not
    // replace it.
    EXPECT_EQ(TestKit::runSync(api.savedCopy(cached)), ok) << "the earlier entry stays";
    EXPECT_EQ(TestKit::runSync(api.send(cached)), ok) << "offline";
    EXPECT_EQ(TestKit::runSync(api.send(cached)), ok) << "503";
    EXPECT_EQ(TestKit::runSync(api.send(cached)), ok) << "500";
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(cached)); }), APIError::http(404));
}

TEST_F(CacheTest, OtherFailuresAndMissingEntriesReachTheCaller)
{
    // A transport failure with nothing stored is thrown. After a stored success, a server error
    // still reaches the caller instead of the stored copy.
    upstream->script("t/list.php", {Reply::fail(APIError::transport(-1001)), Reply::answer(ok),
                                    Reply::fail(APIError::server(500, std::nullopt))});
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(cached)); }), APIError::transport(-1001)) << "nothing stored yet";
    TestKit::runSync(api.send(cached));
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(cached)); }), APIError::server(500, std::nullopt));

    // With the upstream reply held back, the cancel lands while the request is in flight.
    // Cancellation is thrown rather than answered from the cache.
    upstream->hold("t/list.php");
    Support::CancelSource source;
    auto task = api.send(cached, source.token());
    source.cancel();
    EXPECT_THROW(TestKit::runSync(std::move(task)), Support::CancellationError);
}

TEST_F(CacheTest, EntriesBelongToOneAccount)
{
    // The key puts the account id, or "-" when there are no credentials, in front of the canonical
    // request key.
    EXPECT_EQ(CachingMemeAPI::cacheKey(cached, std::nullopt), "-|GET t/list.php?page=0");
    EXPECT_EQ(CachingMemeAPI::cacheKey(cached, APICredentials{"17", QString("t"), 1}), "17|GET t/list.php?page=0");

    upstream->script("t/list.php", {Reply::answer("anonymous"), Reply::fail(APIError::transport(-1004))});
    TestKit::runSync(api.send(cached));
    // Once signed in, the anonymous entry is out of reach: savedCopy finds nothing, and a failure
    // is not covered by it.
    credentials->set(APICredentials{"17", QString("t"), 1});
    EXPECT_EQ(TestKit::runSync(api.savedCopy(cached)), std::nullopt);
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(cached)); }), APIError::transport(-1004));
    upstream->answer("t/list.php", "mine");
    TestKit::runSync(api.send(cached));
    // After signing out, the anonymous entry is still there, untouched by the account's own store.
    credentials->set(std::nullopt);
    EXPECT_EQ(TestKit::runSync(api.savedCopy(cached)), QByteArray("anonymous"));
}

TEST_F(CacheTest, NonEnvelopeAnswersAreStoredAndNetworkOnlyRequestsPassThrough)
{
    // Bodies that are not envelopes, including an empty one, are stored exactly as they came.
    upstream->answer("p/pic.php", QByteArray("\x89PNG", 4));
    upstream->answer("e/empty.php", QByteArray());
    const auto picture = APIRequest::get("p/pic.php", {}, APIRequest::CachePolicy::fallBackToCache);
    const auto empty = APIRequest::get("e/empty.php", {}, APIRequest::CachePolicy::fallBackToCache);
    TestKit::runSync(api.send(picture));
    TestKit::runSync(api.send(empty));
    EXPECT_EQ(TestKit::runSync(api.savedCopy(picture)), QByteArray("\x89PNG", 4));
    EXPECT_EQ(TestKit::runSync(api.savedCopy(empty)), QByteArray(""));

    // Same canonical text, but network only: never stored, never read.
    const auto plain = APIRequest::get("p/pic.php");
    EXPECT_EQ(TestKit::runSync(api.savedCopy(plain)), std::nullopt);
    upstream->fail("p/pic.php", APIError::transport(-1004));
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(plain)); }), APIError::transport(-1004));
}

TEST_F(CacheTest, FilesAreNamedByDigestAndHoldNothingReadable)
{
    upstream->answer("t/list.php", ok);
    // The token also appears in the ok body, so if neither it nor the JSON key name turns up in
    // the file, the entry was not written as plain text.
    credentials->set(APICredentials{"account-4711", QString("tok-secret-123"), 1});
    TestKit::runSync(api.send(cached));

    const QString key = CachingMemeAPI::cacheKey(cached, credentials->credentials());
    const QString file = cache->cacheFileURL(key);
    // The file name is 64 lower-case hex digits placed directly in the cache directory, so neither
    // the account nor the path shows in it.
    EXPECT_TRUE(QRegularExpression("\\A[0-9a-f]{64}\\z").match(QFileInfo(file).fileName()).hasMatch());
    EXPECT_EQ(QFileInfo(file).path(), cache->directory());
    // hexPairs keeps leading zeros and gives two lower-case digits per byte.
    EXPECT_EQ(hexPairs(QByteArray("\x00\x0f\xa0", 3)), (QStringList{"00", "0f", "a0"}));

    const QStringList files = cacheFiles();
    // One store leaves exactly one file, and under the test's mask its permissions are owner read
    // and write only.
    ASSERT_EQ(files, QStringList{file});
    EXPECT_EQ(QFileInfo(file).permissions() & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = *Platform::Files::read(file);
    EXPECT_FALSE(bytes.contains("tok-secret-123"));
    EXPECT_FALSE(bytes.contains("accessToken"));
    // The same bytes still open back to ok through the key they were stored under.
    EXPECT_EQ(cache->data(key), ok);

    // An entry copied over another key's file does not open as that key's.
    const QString otherKey = "-|GET t/list.php?page=1";
    Platform::Files::writeAtomically(cache->cacheFileURL(otherKey), bytes);
    EXPECT_EQ(cache->data(otherKey), std::nullopt);

    // removeAll empties the cache, and calling it again on an empty cache must not throw.
    cache->removeAll();
    EXPECT_EQ(cache->data(key), std::nullopt);
    cache->removeAll();
}

TEST(ResponseCacheDefault, LivesInCaches)
{
    TestKit::TemporaryFolder root;
    const auto box = *Platform::SecretBox::fromKeyFile(root.filePath("key"));
    // makeDefault puts the cache at Caches/MemeAPI under the given root and creates Caches at
    // once, but not MemeAPI itself.
    const auto cache = ResponseCache::makeDefault(Platform::Paths::inside(root.path()), box);
    EXPECT_EQ(cache->directory(), root.filePath("Caches/MemeAPI"));
    EXPECT_TRUE(QFileInfo(root.filePath("Caches")).isDir());
    EXPECT_FALSE(QFileInfo::exists(root.filePath("Caches/MemeAPI"))) << "made on the first store";

    // A file standing where the Caches folder should be makes makeDefault throw FileError.
    Platform::Files::writeAtomically(root.filePath("blocked/Caches"), "a file");
    EXPECT_THROW(ResponseCache::makeDefault(Platform::Paths::inside(root.filePath("blocked")), box), Platform::FileError);
}

TEST_F(CacheTest, AnAnswerThatCannotBeDecodedNeverReplacesTheStoredOne)
{
    // The whole stack over the wire: the body labelled gzip is not gzip.
    TestKit::LoopbackServer server;
    // The server first serves a valid envelope, then a body labelled gzip that URLSessionMemeAPI
    // cannot decode.
    const QByteArray path = URLSessionMemeAPI::basePath.toLatin1() + "t/list.php";
    server.script("GET", path,
                  {TestKit::ServedAnswer::json(ok),
                   TestKit::ServedAnswer{200, {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}}, "{}"}});
    auto network = std::make_shared<URLSessionMemeAPI>(URLSessionMemeAPI::baseURL(server.url()), "1", credentials,
                                                       std::make_shared<Platform::NetworkHttp>());
    CachingMemeAPI overWire{network, cache, credentials};

    EXPECT_EQ(TestKit::runSync(overWire.send(cached)), ok);
    EXPECT_EQ(TestKit::runSync(overWire.send(cached)), ok) << "the failure falls back to the stored answer";
    EXPECT_EQ(TestKit::runSync(overWire.savedCopy(cached)), ok);
    // Both sends reached the server, so the fallback happened after a real failed request and did
    // not skip the network.
    EXPECT_EQ(server.requests().size(), 2);
}
