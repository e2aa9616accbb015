/*
 * Carries out the domain's comment operations against the server. Each method copies the API
 * handle, reads the current credentials once, builds its request with CommentWebService, awaits
 * the answer and decodes it. Reads and posts go through decodeJSON and checkCommentResult and are
 * mapped with the viewer's account id. Votes, removing a vote and the mute switch only check the
 * answer's status. Reporting never touches the network: reported ids live in the device store held
 * in m_reported.
 */
#include "DataLayer/Comments/CommentRepositoryImpl.h"

#include "DataLayer/Api/Base64Text.h"
#include "DataLayer/Comments/CommentWebService.h"
#include "DataLayer/Comments/CommentWireRecords.h"
#include "Support/Ids.h"

namespace DataLayer {

namespace CommentWeb = CommentWebService;

CommentRepositoryImpl::CommentRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                                             Platform::SettingsSuites suites, std::optional<QString> reportedSuiteName)
    : m_api(std::move(api)), m_credentials(std::move(credentials)), m_reported(std::move(suites), std::move(reportedSuiteName))
{
}

Support::Task<Domain::CommentPage> CommentRepositoryImpl::comments(QString memeId, std::optional<QString> olderThan)
{
    // The shared_ptr copy keeps the API object alive for the whole coroutine, including after it
    // resumes from the await.
    const auto api = m_api;
    const std::optional<QString> viewer = accountIdOf(m_credentials->credentials());
    const QByteArray answer = co_await api->send(CommentWeb::page(memeId, olderThan, viewer));
    auto result = decodeJSON<CommentResultDTO<CommentListDTO>>(answer);
    // Both flags are read before result is moved into checkCommentResult below. A missing flag
    // counts as false.
    const bool hasOlder = result.hasNextPage && result.hasNextPage->value;
    const bool viewerHasCommented = result.hasViewerCommented && result.hasViewerCommented->value;
    const std::optional<CommentListDTO> content = checkCommentResult(std::move(result));
    // content may be none and is handed to mapComments as is. The same viewer id that went into
    // the query is used for mapping.
    co_return Domain::CommentPage{mapComments(content, memeId, viewer), hasOlder, viewerHasCommented};
}

Support::Task<QList<Domain::MemeComment>> CommentRepositoryImpl::commentsNewerThan(QString memeId, QString newerThan)
{
    const auto api = m_api;
    const std::optional<QString> viewer = accountIdOf(m_credentials->credentials());
    const QByteArray answer = co_await api->send(CommentWeb::newer(memeId, newerThan, viewer));
    const auto content = checkCommentResult(decodeJSON<CommentResultDTO<CommentListDTO>>(answer));
    co_return mapComments(content, memeId, viewer);
}

Support::Task<std::optional<Domain::MemeComment>> CommentRepositoryImpl::comment(QString id, QString memeId)
{
    const auto api = m_api;
    const std::optional<QString> viewer = accountIdOf(m_credentials->credentials());
    const QByteArray answer = co_await api->send(CommentWeb::comment(id, memeId, viewer));
    const auto content = checkCommentResult(decodeJSON<CommentResultDTO<CommentDTO>>(answer));
    // Unlike add, an accepted answer without a comment gives none here instead of throwing.
    if (!content)
        co_return std::nullopt;
    // mapComment can also give none, and that passes straight through to the caller.
    co_return mapComment(*content, memeId, viewer);
}

Support::Task<QList<Domain::MemeComment>> CommentRepositoryImpl::replies(QString threadId)
{
    const auto api = m_api;
    const std::optional<QString> viewer = accountIdOf(m_credentials->credentials());
    const QByteArray answer = co_await api->send(CommentWeb::replies(threadId, viewer));
    const auto content = checkCommentResult(decodeJSON<CommentResultDTO<CommentListDTO>>(answer));
    co_return mapComments(content, QString(), viewer);
}

Support::Task<Domain::MemeComment> CommentRepositoryImpl::add(QString text, std::optional<QByteArray> photo,
                                                              QMap<QString, QString> mentions, QString memeId,
                                                              std::optional<QString> parentId)
{
    const auto api = m_api;
    // One credentials snapshot feeds both user_id and account_id, so the two come from the same
    // sign-in even if the store changes while the photo is being encoded.
    const std::optional<APICredentials> credentials = m_credentials->credentials();
    CommentWeb::NewComment post;
    post.memeId = memeId;
    post.text = text;
    post.userId = userIdOf(credentials);
    post.imageName = Support::Ids::text(QUuid::createUuid());
    post.mentions = mentions;
    // The Base64 encoding is awaited before the request is built. Without a photo, imageData stays
    // none and goes out as JSON null.
    if (photo)
        post.imageData = co_await base64TextInPool(std::move(*photo));
    post.accountId = accountIdOf(credentials);
    post.parentId = parentId;
    APIRequest request = CommentWeb::add(post);
    const QByteArray answer = co_await api->send(std::move(request));
    // A successful answer with no comment is a decoding error here, since a post must yield the
    // comment it created.
    const auto content = checkCommentResult(decodeJSON<CommentResultDTO<CommentDTO>>(answer));
    if (!content)
        throw APIError::decoding(noCommentInAnswer);
    // Mapped with the account id the post carried, so the new comment is judged against the same
    // viewer who sent it.
    std::optional<Domain::MemeComment> comment = mapComment(*content, memeId, post.accountId);
    if (!comment)
        throw APIError::decoding(commentWithoutId);
    co_return *comment;
}

Support::Task<std::optional<Domain::MemeComment>> CommentRepositoryImpl::deleteComment(QString commentId, QString memeId,
                                                                                       bool isReply)
{
    const auto api = m_api;
    // requiredAccountId throws when nobody is signed in, before the request is built or sent.
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(CommentWeb::deleteComment(commentId, memeId, viewer));
    if (isReply) {
        // A deleted reply leaves nothing behind, but a refusal must not pass for a deletion.
        checkStatus(answer);
        co_return std::nullopt;
    }
    // For a top-level comment, the answer must be an envelope holding a CommentDTO. mapComment may
    // still turn it into none.
    co_return mapComment(decodeEnvelope<CommentDTO>(answer), memeId, viewer);
}

Support::Task<void> CommentRepositoryImpl::vote(Domain::VoteChoice choice, QString commentId)
{
    const auto api = m_api;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    // Only the answer's status is checked; the body is not decoded.
    checkStatus(co_await api->send(CommentWeb::vote(choice, commentId, viewer)));
}

Support::Task<void> CommentRepositoryImpl::removeVote(QString commentId)
{
    const auto api = m_api;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    checkStatus(co_await api->send(CommentWeb::removeVote(commentId, viewer)));
}

Support::Task<bool> CommentRepositoryImpl::notificationsMuted(QString memeId)
{
    const auto api = m_api;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(CommentWeb::notificationsMuted(memeId, viewer));
    co_return decodeEnvelope<MuteStatusDTO>(answer).isMuted.value;
}

Support::Task<void> CommentRepositoryImpl::setNotificationsMuted(bool muted, QString memeId)
{
    const auto api = m_api;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    checkStatus(co_await api->send(CommentWeb::setNotificationsMuted(muted, memeId, viewer)));
}

Support::Task<QSet<QString>> CommentRepositoryImpl::reportedCommentIds()
{
    // Answered from the device store alone, with no request.
    co_return m_reported.ids();
}

Support::Task<void> CommentRepositoryImpl::report(QString commentId)
{
    // Recorded only locally; the id then appears in reportedCommentIds.
    m_reported.add(commentId);
    co_return;
}

} // namespace DataLayer
