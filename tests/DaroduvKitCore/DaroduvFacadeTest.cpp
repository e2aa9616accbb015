/*
 * Runs the whole Daroduv kit through a fixture that supplies a loopback server, a test clock,
 * settings, an app lifecycle and an HTTP stack that can hold a request. Each test scripts answers
 * by customer path and starts a kit with a chosen start policy and user. It then drives the kit
 * through tracking, lifecycle changes, log-in and log-out or remote-config fetches, and checks the
 * recorded requests, the stored keys and the reporter's queue. Several tests drop one kit and
 * build another on the same services to see what carries over between launches: queued events, the
 * cached remote configuration and the search-ads attempt count.
 */
#include "DaroduvKitCore/Daroduv.h"
#include "DaroduvKitCore/EventStore.h"
#include "KitFixture.h"
#include "KitTestSupport.h"
#include "Support/Async/Spawn.h"
#include "Support/Kit/RunSync.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace DaroduvKitCore;
using namespace std::chrono_literals;
using TestKit::ServedAnswer;
using TestKit::runSync;

namespace {

class DaroduvFacadeTest : public KitTest::KitFixture {
protected:
    // Path of the event file that an EventStore for this API key uses under the services'
    // application-support folder, so tests can read what was saved.
    QString eventFile() const
    {
        return *EventStore(apiKey, services().applicationSupport).file();
    }
};

} // namespace

TEST_F(DaroduvFacadeTest, StartsRecordsFetchesAndUploadsWithTheKitsBody)
{
    scriptConfig(QStringLiteral("alice"), R"({"greeting":"hi","limit":3})");
    server.script("POST", pathOf(QStringLiteral("alice"), "events"), KitTest::statusOnly(202));
    auto kit = startKit(configuration(Daroduv::StartPolicy::automatic, QStringLiteral("alice")));
    // With the automatic policy the kit fetches its configuration by itself, and eventually polls
    // until the answer is applied.
    ASSERT_TRUE(eventually([&] { return kit->remoteConfig().has(QStringLiteral("greeting")); }));
    EXPECT_EQ(kit->remoteConfig().string(QStringLiteral("greeting"), QString()), "hi");
    EXPECT_EQ(kit->remoteConfig().integer(QStringLiteral("limit"), 0), 3);
    EXPECT_EQ(kit->remoteConfig().string(QStringLiteral("absent"), QStringLiteral("fallback")), "fallback");
    EXPECT_TRUE(kit->remoteConfig().isIn(QStringLiteral("exp"), QStringLiteral("blue")));
    // The configuration request carries the app build as a number.
    EXPECT_EQ(QJsonDocument::fromJson(requestsTo("/config").first().body).object(), (QJsonObject{{"build", 42}}));

    kit->track(QStringLiteral("shared_meme"), QVariantMap{{QStringLiteral("count"), 2}});
    // Draining lets the tracked event reach the reporter before the explicit flush uploads
    // everything queued.
    TestKit::drainEvents();
    runSync(kit->flushEvents());
    const auto uploads = requestsTo("/events");
    ASSERT_EQ(uploads.size(), 1);
    const TestKit::ServedRequest& upload = uploads.first();
    EXPECT_EQ(upload.header("Authorization"), "Bearer " + apiKey.toUtf8());
    EXPECT_EQ(upload.header("X-Vossa-SDK-Version"), QByteArray("1.12.1"));
    const QJsonObject body = QJsonDocument::fromJson(upload.body).object();
    EXPECT_FALSE(body["batchId"].toString().isEmpty());
    EXPECT_EQ(body["sentAt"].toInteger(), qint64(clock->now().unixSeconds() * 1000));
    EXPECT_EQ(body["installId"].toString(), stored(QStringLiteral("installID")));
    // The install id stored in settings is sent unchanged and is 36 characters long.
    EXPECT_EQ(body["installId"].toString().size(), 36);
    EXPECT_EQ(body["device"].toObject(),
              (QJsonObject{{"osVersion", "6.1"}, {"deviceModel", "x86_64"}, {"locale", "en_US"}}));
    const QJsonArray events = body["events"].toArray();
    // The launch events, the config-fetched event and the app's event go up in one batch. They
    // share one session with sequences 1 to 5, the Sandbox environment and first today set.
    EXPECT_EQ(uploadedNames(),
              (QStringList{"$session_start", "$first_open", "$app_open", "$config_fetched", "shared_meme"}));
    const QString session = events[0]["sessionId"].toString();
    for (int i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["sessionId"].toString(), session);
        EXPECT_EQ(events[i]["sessionSeq"].toInteger(), i + 1);
        EXPECT_EQ(events[i]["environment"].toString(), "Sandbox");
        EXPECT_TRUE(events[i]["firstToday"].toBool());
        // No appUserID field goes out with the events, even though alice is the user.
        EXPECT_FALSE(events[i].toObject().contains(QStringLiteral("appUserID")));
    }
    EXPECT_EQ(events[0]["props"].toObject(), (QJsonObject{{"reason", "launch"}}));
    // The config-fetched event carries counts: two params and one experiment in alice's answer.
    EXPECT_EQ(events[3]["props"].toObject(), (QJsonObject{{"params", 2}, {"experiments", 1}}));
    EXPECT_EQ(events[4]["props"].toObject(), (QJsonObject{{"count", 2}}));
    EXPECT_EQ(stored(QStringLiteral("appUserID")), "alice");
    EXPECT_EQ(stored(QStringLiteral("lastRunVersion")), "2.0");
    // A 202 answer counts as success and empties the queue.
    EXPECT_TRUE(kit->analytics()->reporter()->queue().isEmpty());
}

TEST_F(DaroduvFacadeTest, BackgroundFlushesAndTheForegroundRefetchesOnlyWhenStale)
{
    KitTest::CapturedLog log;
    scriptConfig(QStringLiteral("alice"), "{}");
    server.script("POST", pathOf(QStringLiteral("alice"), "events"), KitTest::statusOnly(200));
    auto kit = startKit(configuration(Daroduv::StartPolicy::automatic, QStringLiteral("alice")));
    // Started, and the configuration's answer applied (its "$config_fetched" event queued).
    ASSERT_TRUE(eventually([&] { return kit->remoteConfig().fetchedAt != RemoteConfig::distantPast; }));
    TestKit::drainEvents();

    // Entering the background flushes the four queued events: the three launch events and the
    // config-fetched one.
    lifecycle->didEnterBackground();
    ASSERT_TRUE(eventually([&] { return requestsTo("/events").size() == 1; }));
    EXPECT_TRUE(eventually([&] { return log.contains(QStringLiteral("analytics: sent 4 event(s) (backgrounding)")); }));

    // 100 s later is still within five minutes of the fetch, so the foreground queues an app open
    // but makes no configuration request.
    clock->advance(100s);
    lifecycle->willEnterForeground();
    TestKit::drainEvents();
    EXPECT_EQ(requestsTo("/config").size(), 1); // fetched 100 seconds ago: still fresh
    EXPECT_EQ(kit->analytics()->reporter()->queue().last().name, "$app_open");

    lifecycle->didEnterBackground();
    // Another 300 s puts the last fetch 400 s back, past the five-minute window, so this
    // foreground fetches again.
    clock->advance(300s);
    lifecycle->willEnterForeground();
    EXPECT_TRUE(eventually([&] { return requestsTo("/config").size() == 2; }));
    // A flush that finds the backgrounding upload still under way leaves the queue to that upload, and events
    // queued meanwhile wait for the next one: flushing whenever no upload runs empties the queue.
    TestKit::drainEvents();
    runSync(kit->flushEvents());
    EXPECT_TRUE(eventually([&] {
        const auto reporter = kit->analytics()->reporter();
        if (!reporter->queue().isEmpty() && !reporter->isSending())
            Support::spawn(kit->flushEvents());
        return reporter->queue().isEmpty();
    }));
}

TEST_F(DaroduvFacadeTest, AnonymousThenIdentifiedThenLoggedOut)
{
    // On demand and not yet started, the kit already has an anonymous id, stored as both
    // anonymousID and appUserID. A second kit built with an empty user reads the same id back.
    auto kit = Daroduv::make(configuration(Daroduv::StartPolicy::onDemand), services());
    const QString anonymous = kit->appUserID();
    EXPECT_TRUE(kit->isAnonymous());
    EXPECT_TRUE(anonymous.startsWith(QStringLiteral("$VossaAnonymousID:")));
    // 54 characters: the 18-character prefix plus a 36-character id.
    EXPECT_EQ(anonymous.size(), 54);
    // The part after the prefix is all lowercase: lowering the whole id and restoring the prefix
    // gives the id back unchanged.
    EXPECT_EQ(anonymous, anonymous.toLower().replace(QStringLiteral("$vossaanonymousid:"), QStringLiteral("$VossaAnonymousID:")));
    EXPECT_EQ(stored(QStringLiteral("anonymousID")), anonymous);
    EXPECT_EQ(stored(QStringLiteral("appUserID")), anonymous);
    EXPECT_EQ(Daroduv::make(configuration(Daroduv::StartPolicy::onDemand, QString()), services())->appUserID(), anonymous);
    kit->start();

    // The first alias answer is a 409, so the first log-in fails and the kit stays anonymous; the
    // second alias answer succeeds.
    server.script("POST", pathOf(anonymous, "alias"),
                  QList<ServedAnswer>{ServedAnswer::json(R"({"error":{"code":"conflict"}})", 409), KitTest::statusOnly(204)});
    scriptConfig(QStringLiteral("bob"), R"({"who":"bob"})");
    scriptConfig(QStringLiteral("carol"), R"({"who":"carol"})");

    const auto refused = KitTest::kitError([&] { runSync(kit->logIn(QStringLiteral("bob"))); });
    EXPECT_EQ(refused->status(), 409);
    EXPECT_TRUE(kit->isAnonymous());
    // An id made only of whitespace fails as an invalid response without sending an alias request,
    // which is why just two alias requests are counted below.
    EXPECT_EQ(KitTest::kitError([&] { runSync(kit->logIn(QStringLiteral(" \n"))); })->kind(),
              DaroduvError::Kind::invalidResponse);

    // Surrounding whitespace is trimmed. Logging in from anonymous aliases the anonymous id to bob
    // and loads bob's configuration, and the anonymous id stays stored.
    runSync(kit->logIn(QStringLiteral("  bob \n")));
    EXPECT_EQ(kit->appUserID(), "bob");
    EXPECT_FALSE(kit->isAnonymous());
    EXPECT_EQ(stored(QStringLiteral("appUserID")), "bob");
    EXPECT_EQ(stored(QStringLiteral("anonymousID")), anonymous);
    const auto aliases = requestsTo("/alias");
    ASSERT_EQ(aliases.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(aliases[1].body).object(), (QJsonObject{{"newAppUserId", "bob"}}));
    EXPECT_EQ(kit->remoteConfig().string(QStringLiteral("who"), QString()), "bob");

    runSync(kit->logIn(QStringLiteral("carol")));
    EXPECT_EQ(requestsTo("/alias").size(), 2); // no alias between known users
    EXPECT_EQ(kit->remoteConfig().string(QStringLiteral("who"), QString()), "carol");

    QSignalSpy published(kit.get(), &Daroduv::remoteConfigValuesChanged);
    // Holding the next configuration request shows the state that log-out leaves before the new
    // user's answer arrives: a fresh anonymous id in both stored keys, and an empty configuration
    // published once.
    http->holdNext(QStringLiteral("/config"));
    Support::spawn(kit->logOut());
    ASSERT_TRUE(eventually([&] { return kit->isAnonymous(); }));
    const QString next = kit->appUserID();
    EXPECT_NE(next, anonymous);
    EXPECT_EQ(stored(QStringLiteral("anonymousID")), next);
    EXPECT_EQ(stored(QStringLiteral("appUserID")), next);
    EXPECT_EQ(kit->remoteConfig(), RemoteConfig::empty());
    EXPECT_EQ(kit->remoteConfigValues(), RemoteConfig::empty());
    EXPECT_EQ(published.count(), 1);
    // The answer is scripted once the new id is known; opening the gate lets the held fetch finish
    // with it.
    scriptConfig(next, R"({"who":"next"})");
    http->gate.open();
    ASSERT_TRUE(eventually([&] { return kit->remoteConfig().has(QStringLiteral("who")); }));
    EXPECT_EQ(kit->remoteConfig().string(QStringLiteral("who"), QString()), "next");
}

TEST_F(DaroduvFacadeTest, RemoteConfigIsSharedFreshForFiveMinutesAndAnnounced)
{
    KitTest::CapturedLog log;
    // Four answers in order: two successes with a=1, a server error, then a=2.
    server.script("POST", pathOf(QStringLiteral("alice"), "config"),
                  QList<ServedAnswer>{ServedAnswer::json(R"({"params":{"a":1},"experiments":{}})"),
                                      ServedAnswer::json(R"({"params":{"a":1},"experiments":{}})"),
                                      ServedAnswer::json("{}", 500),
                                      ServedAnswer::json(R"({"params":{"a":2},"experiments":{}})")});
    Daroduv::Configuration made = configuration(Daroduv::StartPolicy::onDemand, QStringLiteral("alice"));
    made.analytics = Daroduv::Analytics::off;
    auto kit = startKit(made);
    QSignalSpy announced(kit.get(), &Daroduv::remoteConfigDidChange);

    RemoteConfig first, second;
    // Two concurrent fetches, one passed false and one true, share a single request, get the same
    // result and announce it once.
    Support::spawn([](std::shared_ptr<Daroduv> k, RemoteConfig* out) -> Support::Task<void> { *out = co_await k->fetchRemoteConfig(false); }(kit, &first));
    runSync([](std::shared_ptr<Daroduv> k, RemoteConfig* out) -> Support::Task<void> { *out = co_await k->fetchRemoteConfig(true); }(kit, &second));
    TestKit::drainEvents();
    EXPECT_EQ(requestsTo("/config").size(), 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.number(QStringLiteral("a"), 0), 1);
    EXPECT_EQ(announced.count(), 1);

    // 299 s after the fetch the cached configuration is still fresh and no request goes out; at
    // 300 s it is fetched again.
    clock->advance(299s);
    runSync(kit->fetchRemoteConfig(false));
    EXPECT_EQ(requestsTo("/config").size(), 1);
    clock->advance(1s);
    const RemoteConfig same = runSync(kit->fetchRemoteConfig(false));
    EXPECT_EQ(requestsTo("/config").size(), 2);
    EXPECT_EQ(announced.count(), 2); // the same values with a new fetch time
    EXPECT_EQ(same.fetchedAt, clock->now());

    clock->advance(300s);
    // A 500 keeps the previous configuration, returns it, and logs the failure with the server's
    // body.
    const RemoteConfig failed = runSync(kit->fetchRemoteConfig(false));
    EXPECT_EQ(requestsTo("/config").size(), 3);
    EXPECT_EQ(failed, same);
    EXPECT_TRUE(log.contains(QStringLiteral("remote config fetch failed: Server error 500 (http_500): {}")));
    runSync(kit->fetchRemoteConfig(false)); // the failure did not count as a fetch
    EXPECT_EQ(requestsTo("/config").size(), 4);
    EXPECT_EQ(kit->remoteConfig().number(QStringLiteral("a"), 0), 2);

    // Kept across launches.
    auto again = Daroduv::make(made, services());
    EXPECT_EQ(again->remoteConfig().number(QStringLiteral("a"), 0), 2);
    EXPECT_EQ(again->remoteConfigValues(), again->remoteConfig());
}

TEST_F(DaroduvFacadeTest, ServerFailuresAndThrottlingAreRetriedRefusalsAreDropped)
{
    struct Case {
        int status;
        bool retried;
    };
    // 5xx, 408 and 429 keep the batch queued for another try, while 400 and 422 drop it.
    for (const Case c : {Case{500, true}, Case{503, true}, Case{408, true}, Case{429, true}, Case{400, false},
                         Case{422, false}}) {
        SCOPED_TRACE(c.status);
        // Each status gets its own user, so its scripted path and request count stay apart from
        // the other rounds.
        const QString user = QStringLiteral("user%1").arg(c.status);
        server.script("POST", pathOf(user, "events"), QList<ServedAnswer>{ServedAnswer::json("{}", c.status), KitTest::statusOnly(200)});
        Daroduv::Configuration made = configuration(Daroduv::StartPolicy::onDemand, user);
        auto kit = startKit(made);
        kit->track(QStringLiteral("tap"));
        TestKit::drainEvents();
        runSync(kit->flushEvents());
        EXPECT_EQ(requestsTo(pathOf(user, "events")).size(), 1);
        EXPECT_EQ(!kit->analytics()->reporter()->queue().isEmpty(), c.retried);
        clock->advance(2s); // the first back-off, 1 to 1.25 seconds
        EXPECT_TRUE(eventually([&] { return requestsTo(pathOf(user, "events")).size() == (c.retried ? 2 : 1); }));
        EXPECT_TRUE(eventually([&] { return kit->analytics()->reporter()->queue().isEmpty(); }));
        runSync(kit->analytics()->reporter()->persistNow());
    }
}

TEST_F(DaroduvFacadeTest, EventsSurviveARestartAndAreUploadedOnce)
{
    // The first upload gets 503 and its events are kept; the upload in the second launch gets 200.
    server.script("POST", pathOf(QStringLiteral("alice"), "events"),
                  QList<ServedAnswer>{ServedAnswer::json("{}", 503), KitTest::statusOnly(200)});
    {
        // The first kit lives only in this block; persistNow writes the kept events to the file
        // before the kit is destroyed.
        auto kit = startKit(configuration(Daroduv::StartPolicy::onDemand, QStringLiteral("alice")));
        kit->track(QStringLiteral("one"));
        kit->track(QStringLiteral("two"));
        TestKit::drainEvents();
        runSync(kit->flushEvents()); // 503: kept and saved
        runSync(kit->analytics()->reporter()->persistNow());
    }
    ASSERT_EQ(KitTest::ids(EventStore::loadNow(eventFile())).size(), 3); // with "$session_start"

    scriptConfig(QStringLiteral("alice"), "{}");
    // The second launch starts automatically, reloads the three saved events and sends them along
    // with its own.
    auto kit = startKit(configuration(Daroduv::StartPolicy::automatic, QStringLiteral("alice")));
    ASSERT_TRUE(eventually([&] { return kit->remoteConfig().fetchedAt != RemoteConfig::distantPast; }));
    TestKit::drainEvents();
    // Advancing the clock 10 s lets the scheduled upload run.
    clock->advance(10s);
    ASSERT_TRUE(eventually([&] { return kit->analytics()->reporter()->queue().isEmpty(); }));
    const QStringList names = uploadedNames();
    EXPECT_EQ(names.count(QStringLiteral("one")), 2); // refused once, then sent once
    EXPECT_EQ(names.count(QStringLiteral("two")), 2);
    EXPECT_EQ(requestsTo("/events").size(), 2);
    runSync(kit->analytics()->reporter()->persistNow());
    // Once everything has been sent, saving removes the event file instead of leaving an empty
    // one.
    EXPECT_FALSE(QFile::exists(eventFile()));
}

// Started on demand, the kit still reads the last run's events before its first save, and sends nothing until
// the app asks.
TEST_F(DaroduvFacadeTest, OnDemandStartKeepsTheLastRunsEvents)
{
    {
        // First run: started on demand and never asked to send, so the session start and last_run
        // are only saved.
        auto kit = startKit(configuration(Daroduv::StartPolicy::onDemand, QStringLiteral("alice")));
        kit->track(QStringLiteral("last_run"));
        TestKit::drainEvents();
        runSync(kit->analytics()->reporter()->persistNow());
    }
    server.script("POST", pathOf(QStringLiteral("alice"), "events"), KitTest::statusOnly(200));
    auto kit = startKit(configuration(Daroduv::StartPolicy::onDemand, QStringLiteral("alice")));
    clock->advance(60s);
    // Foreground and background changes before the app asks trigger neither an upload nor a
    // configuration fetch.
    lifecycle->willEnterForeground();
    lifecycle->didEnterBackground();
    TestKit::drainEvents();
    EXPECT_TRUE(server.requests().isEmpty());

    // The app's own event is what asks for an upload; the save comes 3 s later and the upload 10 s
    // after that.
    kit->track(QStringLiteral("this_run"));
    TestKit::drainEvents();
    clock->advance(3s); // the delayed save
    ASSERT_TRUE(eventually([&] { return EventStore::loadNow(eventFile()).size() == 3; }));
    EXPECT_TRUE(server.requests().isEmpty());
    clock->advance(10s); // the upload the app's event asked for
    ASSERT_TRUE(eventually([&] { return requestsTo("/events").size() == 1; }));
    // The last run's events go up first, ahead of this run's.
    EXPECT_EQ(uploadedNames(), (QStringList{"$session_start", "last_run", "this_run"}));
    ASSERT_TRUE(eventually([&] { return kit->analytics()->reporter()->queue().isEmpty(); }));
    runSync(kit->analytics()->reporter()->persistNow());
}

// A configuration fetched for the previous user is never applied to the next one, and the next one's fetch
// starts at once.
TEST_F(DaroduvFacadeTest, ConfigurationFetchedForThePreviousUserIsNotApplied)
{
    Daroduv::Configuration made = configuration(Daroduv::StartPolicy::onDemand);
    // Turning analytics off keeps event uploads out of the request counts.
    made.analytics = Daroduv::Analytics::off;
    auto kit = startKit(made);
    const QString anonymous = kit->appUserID();
    scriptConfig(anonymous, R"({"who":"anonymous"})");
    scriptConfig(QStringLiteral("bob"), R"({"who":"bob"})");
    server.script("POST", pathOf(anonymous, "alias"), KitTest::statusOnly(204));

    // The anonymous user's configuration request is held while bob logs in, so its answer arrives
    // after bob's.
    http->holdNext(QStringLiteral("/config"));
    RemoteConfig anonymousAnswer;
    Support::spawn([](std::shared_ptr<Daroduv> k, RemoteConfig* out) -> Support::Task<void> { *out = co_await k->fetchRemoteConfig(true); }(kit, &anonymousAnswer));
    runSync(kit->logIn(QStringLiteral("bob")));
    EXPECT_EQ(kit->remoteConfig().string(QStringLiteral("who"), QString()), "bob");

    http->gate.open();
    ASSERT_TRUE(eventually([&] { return requestsTo(pathOf(anonymous, "config")).size() == 1; }));
    TestKit::drainEvents();
    // The caller of the held fetch receives bob's configuration, not the anonymous answer.
    EXPECT_TRUE(eventually([&] { return anonymousAnswer.string(QStringLiteral("who"), QString()) == u"bob"; }));
    EXPECT_EQ(kit->remoteConfig().string(QStringLiteral("who"), QString()), "bob");
    EXPECT_EQ(kit->remoteConfigValues().string(QStringLiteral("who"), QString()), "bob");
    // The ignored answer did not count as a fetch for bob: bob's own one did.
    const qsizetype requests = requestsTo("/config").size();
    runSync(kit->fetchRemoteConfig(false));
    EXPECT_EQ(requestsTo("/config").size(), requests);

    // And on log-out: bob's late answer does not become the new anonymous user's configuration.
    http->holdNext(QStringLiteral("/config"));
    // A fresh, closed gate holds the next request again.
    http->gate = TestKit::Gate<void>();
    // Bob's fetch is held while log-out runs. The new anonymous id is read just after spawning,
    // and its answer is scripted before log-out completes.
    Support::spawn(kit->fetchRemoteConfig(true));
    bool loggedOut = false;
    Support::spawn([](std::shared_ptr<Daroduv> k, bool* done) -> Support::Task<void> { co_await k->logOut(); *done = true; }(kit, &loggedOut));
    const QString next = kit->appUserID();
    scriptConfig(next, R"({"who":"next"})");
    ASSERT_TRUE(eventually([&] { return loggedOut; }));
    EXPECT_EQ(kit->remoteConfig().string(QStringLiteral("who"), QString()), "next");
    http->gate.open();
    // Bob's path gets two requests, one from the log-in and the released held one, whose answer is
    // discarded.
    ASSERT_TRUE(eventually([&] { return requestsTo(pathOf(QStringLiteral("bob"), "config")).size() == 2; }));
    TestKit::drainEvents();
    EXPECT_EQ(kit->remoteConfig().string(QStringLiteral("who"), QString()), "next");
}

TEST_F(DaroduvFacadeTest, AttributesAndSearchAdsAttribution)
{
    KitTest::CapturedLog log;
    const QByteArray attributes = pathOf(QStringLiteral("alice"), "attributes");
    server.script("POST", attributes, QList<ServedAnswer>{KitTest::statusOnly(204), KitTest::statusOnly(204),
                                                          ServedAnswer::json("{}", 500)});
    Daroduv::Configuration made = configuration(Daroduv::StartPolicy::onDemand, QStringLiteral("alice"));
    made.analytics = Daroduv::Analytics::off;
    auto kit = startKit(made);
    // Clearing the email sends $email as null, and empty attributes send an empty object. The
    // third call meets a 500, which is logged rather than thrown.
    runSync(kit->setEmail(std::nullopt));
    runSync(kit->setAttributes({}));
    runSync(kit->setDisplayName(QStringLiteral("Alice Example")));
    const auto sent = requestsTo(attributes);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].body, R"({"attributes":{"$email":null}})");
    EXPECT_EQ(sent[1].body, R"({"attributes":{}})");
    EXPECT_TRUE(log.contains(QStringLiteral("setAttributes failed: Server error 500")));
    EXPECT_FALSE(log.all().contains(QStringLiteral("Alice Example")));

    // The platform provider has no token here; this is logged and not counted as an attempt.
    runSync(kit->sendAppleSearchAdsToken(&Daroduv::platformSearchAdsToken));
    EXPECT_TRUE(log.contains(QStringLiteral("no Apple Search Ads token: unavailable")));
    EXPECT_EQ(settings->integer(DaroduvStorage::prefixFor(apiKey) + QStringLiteral("searchAdsAttempts")), 0);

    server.script("POST", pathOf(QStringLiteral("alice"), "attribution/apple-search-ads"),
                  ServedAnswer::json(R"({"status":"pending"})"));
    int provided = 0;
    auto provider = [&provided] {
        ++provided;
        return QStringLiteral("token");
    };
    // Eleven calls, but the provider is asked only ten times: while the server answers pending,
    // attempts stop at ten, counted in settings.
    for (int i = 0; i < 11; ++i)
        runSync(kit->sendAppleSearchAdsToken(provider));
    EXPECT_EQ(provided, 10);
    EXPECT_EQ(QJsonDocument::fromJson(requestsTo("/apple-search-ads").first().body).object(), (QJsonObject{{"token", "token"}}));

    // Resetting the stored count allows one more attempt. After an already answer, a new kit on
    // the same settings does not ask the provider again: 10 + 1 = 11.
    settings->setInteger(DaroduvStorage::prefixFor(apiKey) + QStringLiteral("searchAdsAttempts"), 0);
    server.script("POST", pathOf(QStringLiteral("alice"), "attribution/apple-search-ads"),
                  ServedAnswer::json(R"({"status":"already"})"));
    runSync(kit->sendAppleSearchAdsToken(provider));
    runSync(Daroduv::make(made, services())->sendAppleSearchAdsToken(provider));
    EXPECT_EQ(provided, 11);
    EXPECT_TRUE(log.contains(QStringLiteral("Apple Search Ads attribution: already")));
}

TEST_F(DaroduvFacadeTest, ConfigureTwiceKeepsTheFirstKit)
{
    KitTest::CapturedLog log;
    // Clears the process-wide kit so configure starts from none, and clears it again at the end so
    // later tests also start from none.
    detail::setSharedDaroduvForTesting(nullptr);
    Daroduv::Configuration first = configuration(Daroduv::StartPolicy::onDemand, QStringLiteral("alice"));
    first.logLevel = DaroduvLogLevel::info;
    first.analytics = Daroduv::Analytics::off;
    auto kit = Daroduv::configure(first, services());
    EXPECT_TRUE(Daroduv::isConfigured());
    EXPECT_EQ(&Daroduv::shared(), kit.get());
    Daroduv::Configuration second = first;
    second.apiKey = QStringLiteral("another-key-00000000");
    second.logLevel = DaroduvLogLevel::error;
    // A second configure returns the first kit unchanged, keeping its log level and the storage
    // prefix of the first key.
    EXPECT_EQ(Daroduv::configure(second, services()), kit);
    EXPECT_EQ(minimumLogLevel(), DaroduvLogLevel::info);
    EXPECT_EQ(kit->storage().prefix, DaroduvStorage::prefixFor(apiKey));
    EXPECT_TRUE(log.contains(QStringLiteral("Daroduv.configure called twice; ignoring the second call")));
    EXPECT_FALSE(QFile::exists(eventFile()));
    detail::setSharedDaroduvForTesting(nullptr);
}
