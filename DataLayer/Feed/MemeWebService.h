/*
 * Declares the builders MemeRepositoryImpl sends; each returns an APIRequest value and does no
 * I/O.
 */
#pragma once

#include "DataLayer/Api/APIRequest.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace DataLayer {

// The single-meme endpoints of the app's server: how each request is built.
namespace MemeWebService {

// accountId is optional here; every other builder that takes one requires it.
APIRequest meme(const QString& id, qint64 userId, const std::optional<QString>& accountId);
APIRequest feedback(const QString& memeId);
APIRequest attachedAccounts(const QString& memeId);
// This and deleteMeme go as GET queries although they change the meme; the other changes are
// POSTs.
APIRequest setPrivate(bool isPrivate, const QString& memeId);
APIRequest setCommentsDisabled(bool disabled, const QString& memeId);
APIRequest deleteMeme(const QString& memeId);
APIRequest createTag(const QString& text, qint64 userId);
// Receives the ids that createTag answers gave.
APIRequest updateTags(const QList<qint64>& tagIds, const QString& memeId);
APIRequest suggestedTags(const QList<QString>& words);
APIRequest feature(const QString& memeId, const QString& accountId);
APIRequest markRepost(const QString& memeId, const QString& accountId, const QUrl& originalLink);
APIRequest unmarkRepost(const QString& memeId, const QString& accountId);

} // namespace MemeWebService
} // namespace DataLayer
