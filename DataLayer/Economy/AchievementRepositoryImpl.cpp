/*
 * Builds the server requests for achievements, trigger events, the leaderboard and score updates,
 * and maps their answers onto domain values. Each repository method copies what it needs from its
 * members into locals, sends one request built by the AchievementWebService functions, then
 * decodes the answer. The achievement list is read as a bare JSON list, while the leaderboard goes
 * through the envelope reader. Every account id except the one passed to achievements is read from
 * the credentials store at call time. Icon names become full addresses under the icon base through
 * iconURL, and absent or empty names give no icon.
 */
#include "DataLayer/Economy/AchievementRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Economy/AchievementWireRecords.h"

namespace DataLayer {

namespace AchievementWebService {

// Each requested id becomes its own indexed key, so ids {7, 9} give "achievement_ids[0]" = 7 and
// "achievement_ids[1]" = 9; without ids, or with an empty list, no id key is sent at all.
APIRequest achievements(const QString& accountId, const std::optional<QList<qint64>>& ids)
{
    APIRequest::Query query{{QStringLiteral("account_id"), accountId}};
    if (ids) {
        for (qsizetype i = 0; i < ids->size(); ++i)
            query.insert(QStringLiteral("achievement_ids[%1]").arg(i), QString::number(ids->at(i)));
    }
    return APIRequest::get(QStringLiteral("achievement/get.php"), query);
}

APIRequest trigger(Domain::AchievementTrigger trigger, const QString& accountId)
{
    // The trigger goes to the network only, and its number is the enum's raw value.
    return APIRequest::get(QStringLiteral("achievement/trigger.php"),
                           {{QStringLiteral("account_id"), accountId},
                            {QStringLiteral("trigger"), QString::number(Domain::rawValue(trigger))}},
                           APIRequest::CachePolicy::networkOnly, std::nullopt, true);
}

APIRequest leaderboard(qint64 days, bool byPoints, const std::optional<QString>& accountId)
{
    // The "by" key is sent only for the points ranking and the account id only when one is known,
    // so a signed-out viewer still gets a leaderboard.
    APIRequest::Query query{{QStringLiteral("days"), QString::number(days)}};
    if (byPoints)
        query.insert(QStringLiteral("by"), QStringLiteral("points"));
    if (accountId)
        query.insert(QStringLiteral("account_id"), *accountId);
    return APIRequest::get(QStringLiteral("leaderboard/get.php"), query);
}

APIRequest updateScore(qint64 userId, const std::optional<QString>& accountId)
{
    // The user id is always sent; the account id only when present.
    APIRequest::Query query{{QStringLiteral("user_id"), QString::number(userId)}};
    if (accountId)
        query.insert(QStringLiteral("account_id"), *accountId);
    return APIRequest::get(QStringLiteral("users/update_score.php"), query, APIRequest::CachePolicy::networkOnly,
                           std::nullopt, true);
}

} // namespace AchievementWebService

namespace AchievementWeb = AchievementWebService;

namespace {

std::optional<QUrl> achievementIcon(const QUrl& base, const std::optional<QString>& name)
{
    // An absent or empty name gives no icon, instead of an address that points at the icon folder
    // itself.
    if (!name || name->isEmpty())
        return std::nullopt;
    return AchievementRepositoryImpl::iconURL(base, *name);
}

} // namespace

AchievementRepositoryImpl::AchievementRepositoryImpl(std::shared_ptr<MemeAPI> api,
                                                     std::shared_ptr<APICredentialsStore> credentials, QUrl iconBase)
    : m_api(std::move(api)), m_credentials(std::move(credentials)), m_iconBase(std::move(iconBase))
{
}

QUrl AchievementRepositoryImpl::iconURL(const QUrl& base, const QString& icon)
{
    QUrl url = base;
    // The path is read decoded and given a trailing slash, so base paths "/api" and "/api/" both
    // give "/api/achievement/icons/star.png" for the icon "star.png"; the base's other parts are
    // kept.
    QString path = base.path(QUrl::FullyDecoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    // Decoded mode takes the joined path as plain text, so a "%" in an icon name stays a literal
    // character rather than starting an escape.
    url.setPath(path + QStringLiteral("achievement/icons/") + icon, QUrl::DecodedMode);
    return url;
}

Support::Task<QList<Domain::Achievement>> AchievementRepositoryImpl::achievements(QString accountId,
                                                                                 std::optional<QList<qint64>> ids)
{
    // Copies taken before the first co_await: the coroutine frame holds its own share of the API,
    // and nothing after the suspension reads a member.
    const auto api = m_api;
    const QUrl base = m_iconBase;
    const QByteArray answer = co_await api->send(AchievementWeb::achievements(accountId, ids));
    QList<Domain::Achievement> found;
    // Only entries that `kept` keeps from the lossy list are mapped.
    for (const AchievementDTO& record : kept(decodeJSON<QList<Lossy<AchievementDTO>>>(answer))) {
        if (record.id.value < 1)
            continue;
        Domain::Achievement achievement;
        achievement.id = record.id.value;
        achievement.name = record.name.value_or(QString());
        achievement.summary = record.description.value_or(QString());
        achievement.iconURL = achievementIcon(base, record.icon);
        // A category is attached only when its id is 1 or more; otherwise the achievement has
        // none.
        if (record.category && record.category->id.value >= 1)
            achievement.category = Domain::Achievement::Category{record.category->id.value,
                                                                 record.category->name.value_or(QString()),
                                                                 achievementIcon(base, record.category->icon)};
        // An absent earned flag counts as not earned.
        achievement.isEarned = record.earned && record.earned->value;
        found.append(achievement);
    }
    co_return found;
}

Support::Task<void> AchievementRepositoryImpl::trigger(Domain::AchievementTrigger trigger)
{
    const auto api = m_api;
    const std::optional<QString> accountId = accountIdOf(m_credentials->credentials());
    // Signed out, nothing is sent and the task simply completes.
    if (!accountId)
        co_return;
    co_await api->send(AchievementWeb::trigger(trigger, *accountId));
}

Support::Task<QList<Domain::LeaderboardEntry>> AchievementRepositoryImpl::leaderboard(qint64 days, bool byPoints)
{
    const auto api = m_api;
    const std::optional<QString> accountId = accountIdOf(m_credentials->credentials());
    const QByteArray answer = co_await api->send(AchievementWeb::leaderboard(days, byPoints, accountId));
    QList<Domain::LeaderboardEntry> entries;
    const auto rows = decodeEnvelopeIfPresent<QList<Lossy<LeaderboardRowDTO>>>(answer);
    // When the envelope gives no list, the result is an empty leaderboard rather than a failure.
    if (!rows)
        co_return entries;
    for (const LeaderboardRowDTO& row : kept(*rows)) {
        if (!row.user || !row.user->account)
            continue;
        // The catch is per row, so one bad account drops only its own entry and the rest of the
        // list is still returned.
        try {
            Domain::LeaderboardEntry entry;
            entry.account = mapAccount(*row.user->account);
            // A missing score becomes 0; the entry's rank is left unset unless the server gives 1
            // or more.
            entry.score = row.score ? row.score->value : 0;
            if (row.rank && row.rank->value >= 1)
                entry.rank = row.rank->value;
            entries.append(entry);
        } catch (const APIError&) {
            // an account without a usable id
        }
    }
    co_return entries;
}

Support::Task<void> AchievementRepositoryImpl::updateScore()
{
    const auto api = m_api;
    // The credentials are read once, so the user id and the account id come from the same
    // snapshot.
    const std::optional<APICredentials> viewer = m_credentials->credentials();
    co_await api->send(AchievementWeb::updateScore(userIdOf(viewer), accountIdOf(viewer)));
}

Support::Task<std::optional<QString>> AchievementRepositoryImpl::viewerAccountId()
{
    // No request is made; this only reads the stored credentials.
    co_return accountIdOf(m_credentials->credentials());
}

} // namespace DataLayer
