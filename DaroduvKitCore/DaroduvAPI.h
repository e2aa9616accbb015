#pragma once

#include "DaroduvKitCore/DaroduvError.h"
#include "DaroduvKitCore/ServerReplies.h"
#include "Platform/Http.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QJsonObject>
#include <QUrl>
#include <chrono>
#include <memory>

namespace DaroduvKitCore {

// What the kit's requests say about the app.
struct AppInfo {
    QString shortVersion; // "X-App-Version"
    QString build;        // "X-App-Build"
    QString platform;     // "X-Vossa-Platform"

    // From the bundle information of the running program and the running system.
    static AppInfo current();
};

// The kit's client of its own server. Every request is a POST under the base URL with the kit's headers and a
// JSON body. Failures are DaroduvErrors: `network` for transport failures and time limits, `server` for an
// HTTP status of 400 or more, `invalidResponse` for a reply that does not decode. The base URL must be https
// (http only to a loopback address); redirects never leave its origin.
class DaroduvAPI {
public:
    static constexpr auto idleLimit = std::chrono::seconds(20);
    static constexpr auto requestLimit = std::chrono::seconds(40);
    // The largest reply read, far above any real one; a larger one is a network failure, never read whole.
    static constexpr qint64 maximumAnswerBytes = 16 * 1024 * 1024;
    static inline const QString sdkVersion = QStringLiteral("1.12.1");

    DaroduvAPI(QUrl baseURL, QString apiKey, std::shared_ptr<Platform::Http> http, AppInfo app,
               std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper);

    // The reply body of a status below 400.
    Support::Task<QByteArray> request(QByteArray method, QString path, std::optional<QJsonObject> body);

    // Percent-encodes every character of an app user id that is not a letter, mark or digit of any script or
    // one of "-._~", so the id is one path segment.
    static QString escapedPathComponent(const QString& appUserID);
    // Whether a base URL is acceptable: https, or http to a loopback address; no user, query or fragment.
    static bool isAcceptableBaseURL(const QUrl& url);

    Support::Task<void> alias(QString from, QString to);
    Support::Task<RemoteConfigResponse> remoteConfig(QString appUserID);
    Support::Task<void> postEvents(QString appUserID, QJsonObject body);
    // Absent values are sent as null.
    Support::Task<void> postAttributes(QString appUserID, QMap<QString, std::optional<QString>> attributes);
    Support::Task<QString> postAppleSearchAdsToken(QString appUserID, QString token);

    // Reads a reply; logs "decode failed: ..." and throws invalidResponse when it does not decode.
    template<typename Reply>
    static Reply decode(const QByteArray& body);

private:
    static void logDecodeFailure(const std::exception& error);
    static QString customerPath(const QString& appUserID, const QString& endpoint);

    QUrl m_baseURL;
    bool m_baseAccepted;
    QString m_apiKey;
    std::shared_ptr<Platform::Http> m_http;
    AppInfo m_app;
    std::shared_ptr<Support::Clock> m_clock;
    std::shared_ptr<Support::Sleeper> m_sleeper;
};

template<typename Reply>
Reply DaroduvAPI::decode(const QByteArray& body)
{
    try {
        return Reply::decode(body);
    } catch (const std::exception& error) {
        logDecodeFailure(error);
    }
    throw DaroduvError::invalidResponse();
}

} // namespace DaroduvKitCore
