#pragma once

#include "DataLayer/Api/APIRequest.h"
#include "DataLayer/Wire/FeedMemeDTO.h"
#include "DataLayer/Feed/ImpressionBatcher.h"
#include "DataLayer/Feed/VoteBatcher.h"
#include "Domain/Feed/FeedKind.h"
#include "Domain/Feed/Moderation/ReportReason.h"

#include <QByteArray>
#include <optional>

namespace DataLayer {

// The feed endpoints of the app's server: how each request is built and how each list answer is read. The user
// and account ids are the caller's reading of the credentials (user id 0 and no account when signed out).
namespace FeedWebService {

APIRequest page(Domain::FeedKind kind, qint64 number, qint64 userId, const std::optional<QString>& accountId,
                const QString& languages);
APIRequest search(const QString& text, qint64 page, qint64 userId);
APIRequest tagMemes(qint64 tagId, qint64 page, qint64 userId);
APIRequest sendVotes(const VoteBatcher::Votes& votes, qint64 userId, const std::optional<QString>& accountId);
APIRequest sendImpressions(const QList<ImpressionBatcher::Impression>& impressions, const QString& accountId);
APIRequest removeVote(const QString& memeId, const QString& accountId);
APIRequest setBookmarked(bool bookmarked, const QString& memeId, const QString& accountId);
APIRequest report(const QString& memeId, Domain::ReportReason reason, const std::optional<QString>& accountId,
                  const std::optional<QString>& note);
APIRequest creatable(qint64 id);

// The rows of a bare list of memes that could be read, in order. Throws APIError::decoding for an answer that
// is not a JSON list.
QList<FeedMemeDTO> memeRows(const QByteArray& answer);

} // namespace FeedWebService
} // namespace DataLayer
