/*
 * Builds the JSON body of a notification request and posts it, keeping failures from reaching the
 * caller. body() starts from the viewer's user and account ids. It then adds a type, a content id
 * and a message for the request's variant, plus the mentions for comments and replies and the meme
 * id for replies. send() reads the credentials when it is called, awaits the post, and only logs a
 * failure's kind and code; a cancellation passes silently.
 */
#include "DataLayer/Notifications/NotificationRequestService.h"

#include "DataLayer/Api/APIError.h"
#include "Domain/App/NotificationKind.h"
#include "Support/Logging.h"

namespace DataLayer {

namespace {

// Copies each mention key and value into a JSON object; an empty map gives an empty object rather
// than no member.
JSONValue mentionsObject(const QMap<QString, QString>& mentions)
{
    JSONValue::Object members;
    for (auto it = mentions.cbegin(); it != mentions.cend(); ++it)
        members.insert(it.key(), it.value());
    return JSONValue::object(std::move(members));
}

// The same three members for every kind; content_id holds the meme, comment, followed account or
// thread id depending on the kind.
void addRequestMembers(APIRequest::Body& body, Domain::NotificationKind kind, const QString& contentId,
                       const QString& message)
{
    body.insert(QStringLiteral("type"), Domain::rawValue(kind));
    body.insert(QStringLiteral("content_id"), contentId);
    body.insert(QStringLiteral("message"), message);
}

// Only the kind of failure: the body carries message text and the headers the account's token.
void logRequestFailure(const char* what, qint64 code)
{
    qCInfo(lcDaduzed) << "A notification request failed:" << what << code;
}

} // namespace

NotificationRequestService::NotificationRequestService(std::shared_ptr<MemeAPI> api,
                                                       std::shared_ptr<APICredentialsStore> credentials)
    : m_api(std::move(api)), m_credentials(std::move(credentials))
{
}

APIRequest::Body NotificationRequestService::body(const Domain::NotificationRequest& request,
                                                  const std::optional<APICredentials>& viewer)
{
    using Domain::NotificationKind;
    using Domain::NotificationRequest;
    // Without credentials the body still goes out, with user_id 0 and account_id null.
    APIRequest::Body body{{QStringLiteral("user_id"), viewer ? viewer->userId : qint64(0)},
                          {QStringLiteral("account_id"), viewer ? JSONValue(viewer->accountId) : JSONValue::null()}};
    if (const auto* comment = std::get_if<NotificationRequest::Comment>(&request.value)) {
        addRequestMembers(body, NotificationKind::comment, comment->memeId, comment->text);
        body.insert(QStringLiteral("mentioned_accounts"), mentionsObject(comment->mentions));
    } else if (const auto* reply = std::get_if<NotificationRequest::Reply>(&request.value)) {
        addRequestMembers(body, NotificationKind::commentReply, reply->commentId, reply->text);
        body.insert(QStringLiteral("mentioned_accounts"), mentionsObject(reply->mentions));
        // A reply's content_id is the comment, so the meme it belongs to is sent separately.
        body.insert(QStringLiteral("meme_id"), reply->memeId);
    } else if (const auto* follower = std::get_if<NotificationRequest::Follower>(&request.value)) {
        addRequestMembers(body, NotificationKind::newFollower, follower->accountId, follower->message);
    } else if (const auto* message = std::get_if<NotificationRequest::Message>(&request.value)) {
        addRequestMembers(body, NotificationKind::newMessage, message->threadId, message->message);
    }
    return body;
}

Support::Task<void> NotificationRequestService::send(Domain::NotificationRequest request)
{
    // The copy lives in the coroutine frame, so the API stays alive across the await even if the
    // service is released meanwhile.
    const auto api = m_api;
    APIRequest post = APIRequest::post(path, body(request, m_credentials->credentials()));
    try {
        co_await api->send(std::move(post));
    } catch (const APIError& error) {
        static const char* const kinds[] = {"transport", "http", "server", "decoding"};
        logRequestFailure(kinds[int(error.kind())], error.code());
    } catch (const Support::CancellationError&) {
        // Cancelled with its caller: nothing to report.
    } catch (const std::exception&) {
        // Any other exception is logged with code 0.
        logRequestFailure("not sent", 0);
    }
}

} // namespace DataLayer
