#pragma once

#include "DataLayer/Archive/LegacyAccountArchive.h"
#include "Domain/Accounts/Session.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace DataLayer {

// The old app's device user, archived as "JQUser". Read only.
struct LegacyUserArchive final : ArchivedRecord {
    static inline const QString archivedClassName = QStringLiteral("JQUser");

    qint64 userId = 0;
    bool acceptedEula = false;
    bool isBanned = false;
    std::optional<QString> deviceToken;
    std::shared_ptr<const LegacyAccountArchive> account;
    QSet<QString> preferredLanguages;

    static std::shared_ptr<const ArchivedRecord> decode(const KeyedDecoder& decoder);
};

// The session the old app kept in the keyed archive "user_cache" of its documents folder.
class LegacySessionReader {
public:
    static inline const QString fileName = QStringLiteral("user_cache");

    explicit LegacySessionReader(QString documentsDirectory);

    // None when there is no readable archive of the old session, whatever is wrong with it.
    std::optional<Domain::Session> session() const;
    static std::optional<Domain::Session> session(const QByteArray& archive);

    // The old account as the app's account; none without an account id.
    static std::optional<Domain::Account> account(const LegacyAccountArchive& archived);

private:
    QString m_documentsDirectory;
};

} // namespace DataLayer
