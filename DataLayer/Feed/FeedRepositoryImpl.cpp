/*
 * Serves the feeds, search, tag pages and template lookups, and the viewer's actions on memes.
 * Page reads build the request from the credentials, send it, then map the rows and drop any meme
 * reported or forgotten on this device via feedPageOf. Votes and impressions are not sent inline:
 * vote and recordImpression hand them to two batchers whose sender functions, made in the
 * constructor, read the credentials only when a batch goes out. flushPending drains both batchers,
 * votes first.
 */
#include "DataLayer/Feed/FeedRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Creation/TemplateWireRecords.h"
#include "DataLayer/Feed/FeedWebService.h"

#include <QRegularExpression>

namespace DataLayer {

namespace FeedWeb = FeedWebService;

namespace {

// Votes are sent even when signed out; the user and account ids are then passed as none.
Support::Task<void> sendFeedVotes(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                                  VoteBatcher::Votes votes)
{
    const std::optional<APICredentials> viewer = credentials->credentials();
    co_await api->send(FeedWeb::sendVotes(votes, userIdOf(viewer), accountIdOf(viewer))); // the answer says nothing we use
}

Support::Task<void> sendFeedImpressions(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                                        QList<ImpressionBatcher::Impression> impressions)
{
    const std::optional<QString> accountId = accountIdOf(credentials->credentials());
    if (!accountId)
        co_return; // nobody to credit: the batch is dropped
    co_await api->send(FeedWeb::sendImpressions(impressions, *accountId));
}

// Example: 10 rows with 3 reported memes give 7 memes and hasMore true; 0 rows give no memes and
// hasMore false, which ends paging.
Domain::FeedPage feedPageOf(const QList<FeedMemeDTO>& rows, const QSet<QString>& reported)
{
    Domain::FeedPage page;
    for (Domain::FeedMeme& meme : mapFeedMemes(rows)) {
        if (!reported.contains(meme.id))
            page.memes.append(std::move(meme));
    }
    // Judged by the rows read, before rejected and hidden memes are left out.
    page.hasMore = !rows.isEmpty();
    return page;
}

} // namespace

// The language list is worked out once here from the locale and reused by every feed page.
FeedRepositoryImpl::FeedRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                                       Options options, Platform::SettingsSuites suites,
                                       std::shared_ptr<Support::Sleeper> sleeper)
    : m_api(std::move(api)),
      m_credentials(std::move(credentials)),
      m_reported(std::move(suites), options.reportedSuiteName),
      m_languages(languageList(options.locale))
{
    auto voteApi = m_api;
    auto voteCredentials = m_credentials;
    std::optional<VoteCache> cache;
    // Without a cache file the batcher gets no cache, and pending votes live in memory only.
    if (options.voteCache)
        cache.emplace(*options.voteCache);
    m_votes = VoteBatcher::make(options.voteDelay, options.voteRetry, std::move(cache),
                                [voteApi, voteCredentials](VoteBatcher::Votes votes) {
                                    return sendFeedVotes(voteApi, voteCredentials, std::move(votes));
                                },
                                sleeper);
    // The impression batcher uses the fixed class constants, 20 memes or 10 seconds, not anything
    // from Options; it shares the same sleeper as the vote batcher.
    m_impressions = ImpressionBatcher::make(
        impressionBatchSize, impressionInterval,
        [voteApi, voteCredentials](QList<ImpressionBatcher::Impression> impressions) {
            return sendFeedImpressions(voteApi, voteCredentials, std::move(impressions));
        },
        sleeper);
}

// Traces: "pt_BR.UTF-8@euro" gives "pt_BR,pt"; "zh-Hans-CN" skips the script and gives "zh_CN,zh";
// "es-419" gives "es_419,es"; "en" gives "en"; "C" has only one letter, fails the match and gives
// an empty list.
QString FeedRepositoryImpl::languageList(QStringView locale)
{
    // POSIX ("pt_BR.UTF-8@euro") and BCP 47 ("zh-Hans-CN") forms: language, optional script, optional region.
    static const QRegularExpression form(QStringLiteral("^([A-Za-z]{2,3})(?:[-_][A-Za-z]{4})?(?:[-_]([A-Za-z]{2}|[0-9]{3}))?(?:[-_.@].*)?$"));
    const QRegularExpressionMatch match = form.match(locale.toString());
    if (!match.hasMatch())
        return {};
    const QString language = match.captured(1).toLower();
    const QString region = match.captured(2).toUpper();
    if (region.isEmpty())
        return language;
    return language + u'_' + region + u',' + language;
}

Support::Task<Domain::FeedPage> FeedRepositoryImpl::page(Domain::FeedKind kind, qint64 number)
{
    const auto api = m_api;
    // The reported set is copied before the await so the filter does not go through this after
    // suspension.
    const UserDefaultsReportedMemes reported = m_reported;
    // This runs before the request is sent, so pending votes are resumed on every feed page load,
    // even when the page request then fails.
    m_votes->resumePending();
    const std::optional<APICredentials> viewer = m_credentials->credentials();
    const QByteArray answer = co_await api->send(FeedWeb::page(kind, number, userIdOf(viewer), accountIdOf(viewer), m_languages));
    co_return feedPageOf(FeedWeb::memeRows(answer), reported.ids());
}

Support::Task<Domain::FeedPage> FeedRepositoryImpl::search(QString query, qint64 page)
{
    const auto api = m_api;
    const UserDefaultsReportedMemes reported = m_reported;
    const QByteArray answer = co_await api->send(FeedWeb::search(query, page, userIdOf(m_credentials->credentials())));
    co_return feedPageOf(FeedWeb::memeRows(answer), reported.ids());
}

Support::Task<Domain::FeedPage> FeedRepositoryImpl::memesTaggedWith(qint64 tagId, qint64 page)
{
    const auto api = m_api;
    const UserDefaultsReportedMemes reported = m_reported;
    const QByteArray answer = co_await api->send(FeedWeb::tagMemes(tagId, page, userIdOf(m_credentials->credentials())));
    co_return feedPageOf(FeedWeb::memeRows(answer), reported.ids());
}

// The vote is only queued; the batcher sends it later, so this returns at once and never fails on
// the network.
Support::Task<void> FeedRepositoryImpl::vote(Domain::VoteChoice choice, QString memeId)
{
    m_votes->add(choice == Domain::VoteChoice::up, memeId);
    co_return;
}

Support::Task<void> FeedRepositoryImpl::removeVote(QString memeId)
{
    const auto api = m_api;
    // The pending vote goes first, so a queued vote cannot be sent after its removal; a signed-out
    // viewer stops after this.
    m_votes->remove(memeId);
    const std::optional<QString> accountId = accountIdOf(m_credentials->credentials());
    if (!accountId)
        co_return;
    const QByteArray answer = co_await api->send(FeedWeb::removeVote(memeId, *accountId));
    checkStatus(answer);
}

Support::Task<void> FeedRepositoryImpl::setBookmarked(bool bookmarked, QString memeId)
{
    const auto api = m_api;
    const QString accountId = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(FeedWeb::setBookmarked(bookmarked, memeId, accountId));
    checkStatus(answer);
}

Support::Task<void> FeedRepositoryImpl::recordImpression(QString memeId, Support::Date at)
{
    const std::shared_ptr<ImpressionBatcher> impressions = m_impressions;
    co_await impressions->record(memeId, at);
}

Support::Task<void> FeedRepositoryImpl::report(QString memeId, Domain::ReportReason reason, std::optional<QString> note)
{
    const auto api = m_api;
    m_reported.add(memeId);
    co_await api->send(FeedWeb::report(memeId, reason, accountIdOf(m_credentials->credentials()), note));
}

Support::Task<void> FeedRepositoryImpl::forget(QString memeId)
{
    // Only local: no request is sent, and the meme is hidden from later pages just as a reported
    // one is.
    m_reported.add(memeId);
    co_return;
}

Support::Task<Domain::Template> FeedRepositoryImpl::templateWithId(qint64 id)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(FeedWeb::creatable(id));
    const std::optional<Domain::Template> mapped = mapTemplate(decodeEnvelope<TemplateDTO>(answer));
    // A template that maps to none is reported as a decoding error naming its id.
    if (!mapped)
        throw APIError::decoding(QStringLiteral("Template ") + QString::number(id) + QStringLiteral(" has no picture"));
    co_return Domain::Template(*mapped);
}

Support::Task<void> FeedRepositoryImpl::flushPending()
{
    const std::shared_ptr<VoteBatcher> votes = m_votes;
    const std::shared_ptr<ImpressionBatcher> impressions = m_impressions;
    // The flushes run one after the other; an error from the vote flush ends the call before the
    // impressions are flushed.
    co_await votes->flushNow();
    co_await impressions->flushNow();
}

} // namespace DataLayer
