/*
 * Builds a full Daroduv kit against a loopback HTTP server, on a virtual clock that also acts as
 * the sleeper, with settings and application support in a temporary folder. Tests assemble a kit
 * with configuration and services, make and start it with startKit, then inspect the server's
 * recorded requests and the stored settings. HeldHttp wraps the network client so a test can stall
 * one chosen request until it opens the gate.
 */
#pragma once

#include "DaroduvKitCore/Daroduv.h"
#include "Platform/Http.h"
#include "Platform/Settings.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace KitTest {

// Http that holds back the next request whose path ends with a given text until the test opens the gate: a
// slow server whose answer comes when the test says.
class HeldHttp final : public Platform::Http {
public:
    explicit HeldHttp(std::shared_ptr<Platform::Http> inner) : m_inner(std::move(inner)) {}

    // Arms a hold for the next matching request only; calling again replaces the ending.
    void holdNext(QString pathEnding) { m_holding = std::move(pathEnding); }
    TestKit::Gate<void> gate;

    Support::Task<Platform::HttpResponse> send(Platform::HttpRequest request, Support::CancelToken token) override
    {
        // The hold is cleared before waiting, so one request waits on the gate and later matches
        // pass straight through.
        if (m_holding && request.url.path().endsWith(*m_holding)) {
            m_holding.reset();
            co_await gate.wait();
        }
        co_return co_await m_inner->send(std::move(request), std::move(token));
    }

private:
    std::shared_ptr<Platform::Http> m_inner;
    std::optional<QString> m_holding;
};

// A kit against a loopback server, on virtual time, with its settings and event file in a temporary folder.
class KitFixture : public ::testing::Test {
protected:
    // The settings prefix comes from the last eight characters of this key.
    static inline const QString apiKey = QStringLiteral("pk_test_abcdefgh12345678");

    DaroduvKitCore::Daroduv::Configuration configuration(
        DaroduvKitCore::Daroduv::StartPolicy policy = DaroduvKitCore::Daroduv::StartPolicy::automatic,
        std::optional<QString> appUserID = std::nullopt) const
    {
        DaroduvKitCore::Daroduv::Configuration made;
        made.apiKey = apiKey;
        made.appUserID = std::move(appUserID);
        // Every request the kit makes goes to the loopback server, which records it.
        made.baseURL = server.url("/");
        made.logLevel = DaroduvKitCore::DaroduvLogLevel::debug;
        made.startPolicy = policy;
        made.userDefaults = settings;
        return made;
    }

    DaroduvKitCore::Daroduv::Services services() const
    {
        DaroduvKitCore::Daroduv::Services made;
        made.http = http;
        made.clock = clock;
        // One test clock serves as both clock and sleeper, so the kit's waits run on virtual time.
        made.sleeper = clock;
        made.applicationSupport = folder.filePath(QStringLiteral("Application Support"));
        made.app = DaroduvKitCore::AppInfo{QStringLiteral("2.0"), QStringLiteral("42"), QStringLiteral("Linux 6.1")};
        made.device = DaroduvKitCore::EventRules::DeviceFields{QStringLiteral("6.1"), QStringLiteral("x86_64"),
                                                              QStringLiteral("en_US")};
        made.resolveEnvironment = []() -> Support::Task<DaroduvKitCore::AnalyticsEnvironment> {
            co_return DaroduvKitCore::AnalyticsEnvironment{QStringLiteral("Sandbox"), true};
        };
        made.lifecycle = lifecycle;
        made.timeZone = QTimeZone::utc();
        return made;
    }

    std::shared_ptr<DaroduvKitCore::Daroduv> startKit(DaroduvKitCore::Daroduv::Configuration made)
    {
        auto kit = DaroduvKitCore::Daroduv::make(std::move(made), services());
        kit->start();
        return kit;
    }

    QString stored(const QString& name) const
    {
        // Reads a setting under the key's storage prefix; a missing value reads as an empty
        // string.
        return settings->text(DaroduvKitCore::DaroduvStorage::prefixFor(apiKey) + name).value_or(QString());
    }

    QList<TestKit::ServedRequest> requestsTo(const QByteArray& pathEnding) const
    {
        QList<TestKit::ServedRequest> found;
        for (const auto& request : server.requests()) {
            if (request.path.endsWith(pathEnding))
                found.append(request);
        }
        return found;
    }

    // Names of the events of every upload so far, in order.
    QStringList uploadedNames() const
    {
        QStringList names;
        for (const auto& request : requestsTo("/events")) {
            for (const QJsonValue& wire : QJsonDocument::fromJson(request.body)["events"].toArray())
                names.append(wire["name"].toString());
        }
        return names;
    }

    static QByteArray pathOf(const QString& appUserID, const QByteArray& endpoint)
    {
        // The user ID is escaped, so IDs with slashes or spaces give the same path the kit
        // requests.
        return "/v1/customers/" + DaroduvKitCore::DaroduvAPI::escapedPathComponent(appUserID).toUtf8() + "/" + endpoint;
    }

    void scriptConfig(const QString& appUserID, const QByteArray& params, int status = 200)
    {
        server.script("POST", pathOf(appUserID, "config"),
                      TestKit::ServedAnswer::json(R"({"params":)" + params + R"(,"experiments":{"exp":"blue"}})", status));
    }

    template<typename Predicate>
    static bool eventually(Predicate predicate)
    {
        // Spins the event loop until the predicate holds or 10 seconds of real time pass.
        return QTest::qWaitFor(predicate, 10000);
    }

    // Member order matters: folder must exist before settings takes its path, and clock before
    // network and http.
    TestKit::TemporaryFolder folder;
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>(Support::Date{757000000.0});
    std::shared_ptr<Platform::NetworkHttp> network = std::make_shared<Platform::NetworkHttp>(clock, clock);
    std::shared_ptr<HeldHttp> http = std::make_shared<HeldHttp>(network);
    TestKit::LoopbackServer server;
    std::shared_ptr<Platform::Settings> settings
        = std::make_shared<Platform::Settings>(folder.filePath(QStringLiteral("settings.json")));
    std::shared_ptr<DaroduvKitCore::AppLifecycle> lifecycle = std::make_shared<DaroduvKitCore::AppLifecycle>();
};

} // namespace KitTest
