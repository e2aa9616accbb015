/*
 * Tests ConfigUseCasesImpl::load, which races a remote fetch against a time limit on an injected
 * clock and otherwise answers with the repository's current configuration. The fake repository's
 * fetch stays suspended on a gate until a test opens it with a config or nullopt. TestClock
 * advances place that answer before or after the limit. Each race is run to its end afterwards, in
 * TearDown or by the looping test itself, so no coroutine is left waiting. AppConfig defaults and
 * tab numbering are checked at the end.
 */
#include "Domain/App/ConfigUseCases.h"

#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Domain;
using namespace std::chrono_literals;

namespace {

AppConfig fetchedConfig()
{
    AppConfig config;
    config.startTab = AppTab::feed;
    config.memeIdeas = true;
    return config;
}

AppConfig storedConfig()
{
    AppConfig config;
    config.startTab = AppTab::profile;
    return config;
}

class FakeConfigRepository final : public ConfigRepository {
public:
    // Returned by hasRemoteValues. The first-launch cases show that false lets load wait for the
    // longer of its two limits.
    bool remoteValues = true;
    // Makes fetch throw before it awaits anything, so the failure reaches load with no clock time
    // passing.
    bool failAtOnce = false;
    TestKit::Gate<std::optional<AppConfig>> fetchGate;
    // fetches counts fetch calls and currents counts current calls, so a test can prove that the
    // fallback was never asked for.
    int fetches = 0;
    int currents = 0;

    Support::Task<AppConfig> current() override
    {
        ++currents;
        co_return storedConfig();
    }
    Support::Task<std::optional<AppConfig>> fetch() override
    {
        ++fetches;
        if (failAtOnce)
            throw std::runtime_error("offline");
        // Suspends until a test opens fetchGate; the value given to open() becomes the fetch
        // result.
        co_return co_await fetchGate.wait();
    }
    Support::Task<bool> hasRemoteValues() override { co_return remoteValues; }
};

class ConfigUseCasesTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeConfigRepository> repository = std::make_shared<FakeConfigRepository>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    ConfigUseCasesImpl useCases{repository, clock};

    // The race's losing side runs to its end, as it does in the app, so no work is left suspended.
    void TearDown() override { finishRace(*repository, *clock); }

public:
    // One hour passes every limit these tests use. The gate is opened with nullopt only if the
    // test left it shut, and drainEvents then runs what is still queued. The method is static so
    // the first-launch test can apply it to its own repository and clock.
    static void finishRace(FakeConfigRepository& repository, TestKit::TestClock& clock)
    {
        clock.advance(std::chrono::hours(1));
        if (!repository.fetchGate.isOpen())
            repository.fetchGate.open(std::nullopt);
        TestKit::drainEvents();
    }
};

} // namespace

TEST_F(ConfigUseCasesTest, AFetchWithinTheLimitWins)
{
    // The fetch answers at 1s, inside the 2s limit, so its config wins and current() is never
    // called.
    auto load = useCases.load(2s);
    clock->advance(1s);
    repository->fetchGate.open(fetchedConfig());
    EXPECT_EQ(TestKit::runSync(std::move(load)), fetchedConfig());
    EXPECT_EQ(repository->currents, 0);
}

TEST_F(ConfigUseCasesTest, ASlowFetchIsAnsweredByTheCurrentConfigurationAtTheLimit)
{
    bool done = false;
    auto load = [](ConfigUseCasesImpl& useCases, bool& done) -> Support::Task<AppConfig> {
        AppConfig config = co_await useCases.load(2s);
        done = true;
        co_return config;
    }(useCases, done);

    // No event drain follows the advance, so done flips as the clock reaches 2000ms; at 1999ms the
    // load is still waiting.
    clock->advance(1999ms);
    EXPECT_FALSE(done);
    clock->advance(1ms);
    EXPECT_TRUE(done);
    EXPECT_EQ(TestKit::runSync(std::move(load)), storedConfig());

    // The late answer is dropped without harm.
    repository->fetchGate.open(fetchedConfig());
    TestKit::drainEvents();
    // Still one fetch: the late answer does not start another.
    EXPECT_EQ(repository->fetches, 1);
}

TEST_F(ConfigUseCasesTest, AnImmediateFailureIsAnsweredAtOnce)
{
    repository->failAtOnce = true;
    auto load = useCases.load(5s);
    EXPECT_EQ(TestKit::runSync(std::move(load)), storedConfig());
    // An uptime of zero shows that the fallback answered without waiting out the 5s limit.
    EXPECT_EQ(clock->uptime(), Support::Duration::zero());
}

TEST_F(ConfigUseCasesTest, AnEmptyFetchFallsBackToTheCurrentConfiguration)
{
    auto load = useCases.load(2s);
    // A fetch that answers nullopt gives no config, so load falls back to current() without the
    // clock moving.
    repository->fetchGate.open(std::nullopt);
    EXPECT_EQ(TestKit::runSync(std::move(load)), storedConfig());
}

TEST_F(ConfigUseCasesTest, AFirstLaunchWaitsForTheLongerLimit)
{
    const struct {
        Support::Duration timeout;
        Support::Duration firstLaunch;
        bool remoteValues;
        Support::Duration limit;
    } cases[] = {
        {2s, 5s, false, 5s},
        {5s, 2s, false, 5s},
        {2s, 5s, true, 2s},
    };
    // With no remote values, the larger of timeout and firstLaunch applies: 2s and 5s give 5s, and
    // 5s and 2s also give 5s. With remote values stored, only the 2s timeout applies. Each case
    // gets a fresh repository and clock and finishes its own race.
    for (const auto& c : cases) {
        auto repository = std::make_shared<FakeConfigRepository>();
        repository->remoteValues = c.remoteValues;
        auto clock = std::make_shared<TestKit::TestClock>();
        ConfigUseCasesImpl useCases(repository, clock);
        bool done = false;
        auto load = [](ConfigUseCasesImpl& useCases, Support::Duration timeout, Support::Duration firstLaunch,
                       bool& done) -> Support::Task<void> {
            co_await useCases.load(timeout, firstLaunch);
            done = true;
        }(useCases, c.timeout, c.firstLaunch, done);
        clock->advance(c.limit - 1ms);
        EXPECT_FALSE(done);
        clock->advance(1ms);
        EXPECT_TRUE(done);
        TestKit::runSync(std::move(load));
        ConfigUseCasesTest::finishRace(*repository, *clock);
    }
}

TEST(AppConfig, HasItsDefaultsAndTabs)
{
    // The values follow AppConfig's field order: the create tab, two true flags, then the rest
    // false.
    const AppConfig built{AppTab::create, true, true, false, false, false, false, false, false, false, false, false, false};
    EXPECT_EQ(AppConfig::defaults(), built);
    // Raw numbers index the tabs in allAppTabs order, so 2 is create; 5 and -1 fall outside the
    // five tabs.
    EXPECT_EQ(appTab(2), AppTab::create);
    EXPECT_EQ(appTab(5), std::nullopt);
    EXPECT_EQ(appTab(-1), std::nullopt);
    EXPECT_EQ(allAppTabs(), (QList<AppTab>{AppTab::feed, AppTab::inbox, AppTab::create, AppTab::profile,
                                           AppTab::notifications}));
}
