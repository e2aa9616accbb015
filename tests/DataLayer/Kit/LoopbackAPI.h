#pragma once

#include "DataLayer/Api/URLSessionMemeAPI.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/TestClock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTest>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace TestKit {

// The real network client talking to a loopback server, for repository tests that check what goes over the
// wire: paths, methods, headers, query items and bodies.
struct LoopbackAPI {
    static constexpr const char* basePath = "/api/drollhub/v3/";

    LoopbackServer server;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<Platform::NetworkHttp> http = std::make_shared<Platform::NetworkHttp>(clock, clock);
    std::shared_ptr<DataLayer::APICredentialsStore> credentials = std::make_shared<DataLayer::APICredentialsStore>();
    std::shared_ptr<DataLayer::URLSessionMemeAPI> api = std::make_shared<DataLayer::URLSessionMemeAPI>(
        DataLayer::URLSessionMemeAPI::baseURL(server.url()), "3.1", credentials, http);

    static QByteArray path(const QByteArray& name) { return QByteArray(basePath) + name; }
    void answer(const QByteArray& method, const QByteArray& name, ServedAnswer answer)
    {
        server.script(method, path(name), std::move(answer));
    }
    void answer(const QByteArray& method, const QByteArray& name, const QByteArray& json, int status = 200)
    {
        answer(method, name, ServedAnswer::json(json, status));
    }
    void signIn(const QString& accountId = QStringLiteral("42"), qint64 userId = 7)
    {
        credentials->set(DataLayer::APICredentials{accountId, QStringLiteral("secret-token"), userId});
    }

    // The one request the server received since the last call, or a test failure.
    ServedRequest take()
    {
        const QList<ServedRequest> all = server.requests();
        EXPECT_EQ(all.size(), seen + 1) << "expected exactly one new request";
        seen = all.size();
        return all.isEmpty() ? ServedRequest{} : all.last();
    }
    // How many requests arrived since the last `take`.
    qsizetype unseen() const { return server.requests().size() - seen; }
    QList<ServedRequest> requests() const { return server.requests(); }
    // The one request the server got in all, or a test failure (and an empty request).
    ServedRequest onlyRequest() const
    {
        const QList<ServedRequest> all = server.requests();
        EXPECT_EQ(all.size(), 1) << "expected exactly one request";
        return all.size() == 1 ? all.first() : ServedRequest{};
    }
    // Waits, in real time and only for the exchange itself, until the server holds `count` requests: for
    // requests that work started on its own sends (a batch whose timer fired).
    bool waitForRequests(qsizetype count) const
    {
        return QTest::qWaitFor([&] { return server.requests().size() >= count; }, 10000);
    }

    // The query items, decoded.
    static QMap<QString, QString> query(const ServedRequest& request)
    {
        QMap<QString, QString> items;
        for (const auto& [key, value] : QUrlQuery(QString::fromLatin1(request.query)).queryItems(QUrl::FullyDecoded))
            items.insert(key, value);
        return items;
    }
    static QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }
    static QJsonObject body(const ServedRequest& request) { return json(request.body); }

    qsizetype seen = 0;
};

// One operation of a repository as the wire shows it, with the result it decodes written as a text.
template<typename Repository>
struct WireCase {
    const char* name;
    // Signed in as account "42" (user 7, token "secret-token"), or nobody.
    bool signedIn;
    QByteArray method;
    QByteArray path;
    QByteArray answer;
    std::function<QString(Repository&)> run;
    QMap<QString, QString> query;
    // A JSON body ("{...}"), a form body, or none (nullptr).
    const char* body;
    QString result;
};

// Runs each case against its scripted answer and checks the one request it made: method, path, the account
// headers, the query items and the body.
template<typename Repository>
void checkWireCases(LoopbackAPI& loop, Repository& repository, const QList<WireCase<Repository>>& cases)
{
    for (const WireCase<Repository>& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn)
            loop.signIn(QStringLiteral("42"), 7);
        else
            loop.credentials->set(std::nullopt);
        loop.answer(c.method, c.path, c.answer);
        // As standard strings, so that a failure prints the texts.
        EXPECT_EQ(c.run(repository).toStdString(), c.result.toStdString());
        const ServedRequest request = loop.take();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, LoopbackAPI::path(c.path));
        EXPECT_EQ(request.header("AccountId"), c.signedIn ? std::optional<QByteArray>("42") : std::nullopt);
        EXPECT_EQ(request.header("AccessToken"), c.signedIn ? std::optional<QByteArray>("secret-token") : std::nullopt);
        EXPECT_EQ(LoopbackAPI::query(request), c.query);
        if (!c.body) {
            EXPECT_TRUE(request.body.isEmpty());
        } else if (c.body[0] == '{') {
            EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
            EXPECT_EQ(LoopbackAPI::body(request), LoopbackAPI::json(c.body));
        } else {
            EXPECT_EQ(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
            EXPECT_EQ(request.body, c.body);
        }
    }
}

} // namespace TestKit
