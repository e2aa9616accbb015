/*
 * Sends user attributes and a search-ads attribution token for the current app user, logging
 * failures instead of throwing them. The convenience setters each wrap one reserved key into
 * setAttributes. The token path checks a done flag and an attempt count in storage, runs the
 * provider in a pool, posts the token, and records the reply's status so that later calls can stop
 * early.
 */
#include "DaroduvKitCore/Daroduv.h"

#include "DaroduvKitCore/DaroduvError.h"
#include "Support/Async/InPool.h"

namespace DaroduvKitCore {

namespace {

const QString searchAdsDoneKey = QStringLiteral("searchAdsDone");
const QString searchAdsAttemptsKey = QStringLiteral("searchAdsAttempts");

// These statuses end attribution for good; any other status counts as one more attempt.
bool isFinalAttributionStatus(const QString& status)
{
    return status == u"attributed" || status == u"not_attributed" || status == u"sample" || status == u"already";
}

class SearchAdsTokenUnavailable : public Support::Error {
public:
    SearchAdsTokenUnavailable() : Error(QStringLiteral("unavailable")) {}
};

} // namespace

QString Daroduv::platformSearchAdsToken()
{
    throw SearchAdsTokenUnavailable();
}

Support::Task<void> Daroduv::setAttributes(QMap<QString, std::optional<QString>> attributes)
{
    // Holding self keeps the facade alive across the await.
    auto self = shared_from_this();
    // The id is read before awaiting, so a login during the request does not change which user the
    // attributes go to.
    const QString user = appUserID();
    QString failure;
    try {
        co_await m_api->postAttributes(user, std::move(attributes));
        co_return;
    } catch (const std::exception& error) {
        failure = localizedDescription(error);
    }
    daroduvLog(DaroduvLogLevel::warn, QStringLiteral("setAttributes failed: ") + failure);
}

Support::Task<void> Daroduv::setEmail(std::optional<QString> email)
{
    return setAttributes({{QStringLiteral("$email"), std::move(email)}});
}

Support::Task<void> Daroduv::setDisplayName(std::optional<QString> name)
{
    return setAttributes({{QStringLiteral("$displayName"), std::move(name)}});
}

Support::Task<void> Daroduv::setPushToken(std::optional<QString> token)
{
    return setAttributes({{QStringLiteral("$apnsToken"), std::move(token)}});
}

Support::Task<void> Daroduv::sendAppleSearchAdsToken(TokenProvider provider)
{
    auto self = shared_from_this();
    if (m_storage.boolean(searchAdsDoneKey))
        co_return;
    // Attempts counts non-final replies. After ten of them the stored count is 10, the check
    // passes, and no further token is sent.
    if (m_storage.integer(searchAdsAttemptsKey) > 9)
        co_return;
    // The in-flight flag turns an overlapping call into a no-op, and every return below clears it.
    if (m_searchAdsInFlight)
        co_return;
    m_searchAdsInFlight = true;

    std::optional<QString> token;
    QString failure;
    try {
        // The provider runs off the calling thread. Any exception it throws, such as
        // platformSearchAdsToken's "unavailable", is logged at info level.
        auto job = Support::inPool(std::move(provider));
        token = co_await std::move(job);
    } catch (const std::exception& error) {
        failure = localizedDescription(error);
    }
    if (!token) {
        daroduvLog(DaroduvLogLevel::info, QStringLiteral("no Apple Search Ads token: ") + failure);
        m_searchAdsInFlight = false;
        co_return;
    }

    std::optional<QString> status;
    try {
        status = co_await m_api->postAppleSearchAdsToken(appUserID(), *token);
    } catch (const std::exception& error) {
        failure = localizedDescription(error);
    }
    if (!status) {
        daroduvLog(DaroduvLogLevel::warn, QStringLiteral("Apple Search Ads token not sent: ") + failure);
        m_searchAdsInFlight = false;
        co_return;
    }
    if (isFinalAttributionStatus(*status))
        m_storage.setBoolean(searchAdsDoneKey, true);
    else
        m_storage.setInteger(searchAdsAttemptsKey, m_storage.integer(searchAdsAttemptsKey) + 1);
    daroduvLog(DaroduvLogLevel::info, QStringLiteral("Apple Search Ads attribution: ") + *status);
    m_searchAdsInFlight = false;
}

} // namespace DaroduvKitCore
