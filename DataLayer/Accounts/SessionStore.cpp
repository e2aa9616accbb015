/*
 * Keeps the session in a JSON file with the account's access token held only in the secure store,
 * keyed by the service name and the account id: save hands the token over and writes the file
 * without it, and load puts it back. identifier reconciles the device identifier's copies in the
 * secure store and the settings on every call, and creates one when both are empty.
 */
#include "DataLayer/Accounts/SessionStore.h"

#include "Platform/Files.h"
#include "Support/Ids.h"
#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"
#include "Support/Logging.h"

#include <QUuid>

namespace DataLayer {

SessionStore::SessionStore(QString fileURL, std::shared_ptr<SecureStoring> secureStore)
    : m_fileURL(std::move(fileURL)), m_secureStore(std::move(secureStore))
{
}

std::optional<Domain::Session> SessionStore::load() const
{
    const std::optional<QByteArray> bytes = Platform::Files::read(m_fileURL);
    if (!bytes)
        return std::nullopt;
    std::optional<Domain::Session> session;
    try {
        session = Domain::Session::fromJson(Support::Json::parseObject(*bytes));
    } catch (const Support::Error&) {
        return std::nullopt;
    }
    // The token is taken from the secure store, replacing whatever the file carried for it.
    if (session->account)
        session->account->accessToken = m_secureStore->string(SessionTokenItem::service, session->account->id);
    return session;
}

void SessionStore::save(const Domain::Session& session) const
{
    // A copy, so the caller's session keeps its token while the written one loses it.
    Domain::Session onDisk = session;
    if (onDisk.account) {
        m_secureStore->set(onDisk.account->accessToken, SessionTokenItem::service, onDisk.account->id);
        onDisk.account->accessToken.reset();
    }
    try {
        Platform::Files::writeAtomically(m_fileURL, Support::Json::encode(onDisk.toJson()));
    } catch (const Support::Error& error) {
        // A write failure is only logged, and save returns normally.
        qCWarning(lcDaduzed) << "The session could not be saved:" << error.message();
    }
}

DeviceIdentifierStore::DeviceIdentifierStore(std::shared_ptr<SecureStoring> secureStore,
                                             Platform::SettingsSuites suites, std::optional<QString> defaultsSuite,
                                             std::function<std::optional<QString>()> vendorIdentifier)
    : m_secureStore(std::move(secureStore)), m_suites(std::move(suites)), m_defaultsSuite(std::move(defaultsSuite)),
      m_vendorIdentifier(std::move(vendorIdentifier))
{
}

QString DeviceIdentifierStore::identifier() const
{
    const std::shared_ptr<Platform::Settings> settings = m_suites.suiteOrStandard(m_defaultsSuite);
    const std::optional<QString> kept = m_secureStore->string(key, key);
    const std::optional<QString> mirrored = settings->text(key);
    // The secure store wins even when the settings hold a different value; the settings are filled
    // only when they are empty.
    if (kept) {
        if (!mirrored)
            settings->setText(key, *kept);
        return *kept;
    }
    if (mirrored) {
        m_secureStore->set(mirrored, key, key);
        return *mirrored;
    }
    // Neither copy exists: the injected vendor identifier is tried first, then a random UUID, and
    // both copies are written before returning.
    std::optional<QString> made = m_vendorIdentifier ? m_vendorIdentifier() : std::nullopt;
    if (!made)
        made = Support::Ids::text(QUuid::createUuid());
    settings->setText(key, *made);
    m_secureStore->set(made, key, key);
    return *made;
}

} // namespace DataLayer
