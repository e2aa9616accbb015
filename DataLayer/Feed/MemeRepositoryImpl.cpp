/*
 * Each method builds its request with MemeWebService, sends it through m_api and decodes the
 * answer with the envelope or wire helpers. The viewer's credentials are read afresh on each call.
 * Methods copy m_api into the coroutine frame, so the API object stays held across the awaited
 * send.
 */
#include "DataLayer/Feed/MemeRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Creation/TagDTO.h"
#include "DataLayer/Feed/MemeWebService.h"
#include "DataLayer/Feed/MemeWireRecords.h"

namespace DataLayer {

namespace MemeWeb = MemeWebService;

MemeRepositoryImpl::MemeRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials)
    : m_api(std::move(api)), m_credentials(std::move(credentials))
{
}

Support::Task<std::optional<Domain::FeedMeme>> MemeRepositoryImpl::meme(QString id)
{
    const auto api = m_api;
    const std::optional<APICredentials> viewer = m_credentials->credentials();
    const QByteArray answer = co_await api->send(MemeWeb::meme(id, userIdOf(viewer), accountIdOf(viewer)));
    // Read bare, not through decodeEnvelope; a result of 0 with content is the only success.
    const MemeResultDTO result = decodeJSON<MemeResultDTO>(answer);
    if (result.result.value != 0 || !result.content)
        co_return std::nullopt;
    co_return mapFeedMeme(*result.content);
}

Support::Task<Domain::MemeFeedback> MemeRepositoryImpl::feedback(QString memeId)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(MemeWeb::feedback(memeId));
    const FeedbackDTO record = decodeEnvelope<FeedbackDTO>(answer);
    // A missing "other_count" counts as 0.
    co_return Domain::MemeFeedback{mapAccountRows(record.likeUsers), mapAccountRows(record.dislikeUsers),
                                   record.otherCount ? record.otherCount->value : 0};
}

Support::Task<QList<Domain::Account>> MemeRepositoryImpl::attachedAccounts(QString memeId)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(MemeWeb::attachedAccounts(memeId));
    // Read with decodeEnvelopeIfPresent, unlike feedback's decodeEnvelope.
    co_return mapAccountRows(decodeEnvelopeIfPresent<QList<Lossy<UserRowDTO>>>(answer));
}

Support::Task<void> MemeRepositoryImpl::setPrivate(bool isPrivate, QString memeId)
{
    const auto api = m_api;
    co_await api->send(MemeWeb::setPrivate(isPrivate, memeId));
}

Support::Task<void> MemeRepositoryImpl::setCommentsDisabled(bool disabled, QString memeId)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(MemeWeb::setCommentsDisabled(disabled, memeId));
    // Unlike setPrivate and deleteMeme, this answer's status is checked.
    checkStatus(answer);
}

Support::Task<void> MemeRepositoryImpl::deleteMeme(QString memeId)
{
    const auto api = m_api;
    co_await api->send(MemeWeb::deleteMeme(memeId));
}

Support::Task<QList<Domain::MemeTag>> MemeRepositoryImpl::addTags(QList<QString> texts, QString memeId)
{
    // No texts means no request at all.
    if (texts.isEmpty())
        co_return QList<Domain::MemeTag>{};
    const auto api = m_api;
    const qint64 userId = userIdOf(m_credentials->credentials());
    QList<Domain::MemeTag> added;
    for (const QString& text : texts) {
        // One create request per text, awaited in turn; a throw here ends the call before
        // updateTags is sent.
        const QByteArray answer = co_await api->send(MemeWeb::createTag(text, userId));
        const TagDTO record = decodeJSON<TagDTO>(answer);
        // A created tag names itself by "id" first, unlike the rows of a tag list.
        const std::optional<FlexibleInt> id = record.id ? record.id : record.tagId;
        // Tags with no id, or an id below 1, are skipped. For example, texts cat and dog answered
        // with ids 5 and 0 yield [5 cat], and only id 5 goes to updateTags.
        if (!id || id->value < 1)
            continue;
        added.append(Domain::MemeTag{id->value, record.text});
    }
    // When no tag got a usable id, the meme's tags are left untouched.
    if (added.isEmpty())
        co_return added;
    QList<qint64> ids;
    for (const Domain::MemeTag& tag : added)
        ids.append(tag.id);
    co_await api->send(MemeWeb::updateTags(ids, memeId)); // the answer is not read
    co_return QList<Domain::MemeTag>(added);
}

Support::Task<QList<Domain::MemeTag>> MemeRepositoryImpl::suggestedTags(QList<QString> words)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(MemeWeb::suggestedTags(words));
    co_return mapTagRows(decodeJSON<QList<Lossy<TagDTO>>>(answer));
}

Support::Task<void> MemeRepositoryImpl::feature(QString memeId)
{
    const auto api = m_api;
    // Read before the request, so a signed-out viewer fails without any network traffic.
    const QString accountId = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(MemeWeb::feature(memeId, accountId));
    checkStatus(answer);
}

Support::Task<void> MemeRepositoryImpl::markRepost(QString memeId, QUrl originalLink)
{
    const auto api = m_api;
    const QString accountId = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(MemeWeb::markRepost(memeId, accountId, originalLink));
    checkStatus(answer);
}

Support::Task<void> MemeRepositoryImpl::unmarkRepost(QString memeId)
{
    const auto api = m_api;
    const QString accountId = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(MemeWeb::unmarkRepost(memeId, accountId));
    checkStatus(answer);
}

} // namespace DataLayer
