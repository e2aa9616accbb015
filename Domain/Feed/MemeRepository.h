#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Feed/FeedMeme.h"
#include "Domain/Feed/MemeFeedback.h"
#include "Domain/Memes/MemeTag.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// One meme's server side, implemented by the data layer; every operation may fail with its error.
class MemeRepository {
public:
    virtual ~MemeRepository() = default;
    // Absent when the server has no such meme for the viewer.
    virtual Support::Task<std::optional<FeedMeme>> meme(QString id) = 0;
    virtual Support::Task<MemeFeedback> feedback(QString memeId) = 0;
    virtual Support::Task<QList<Account>> attachedAccounts(QString memeId) = 0;
    virtual Support::Task<void> setPrivate(bool isPrivate, QString memeId) = 0;
    virtual Support::Task<void> setCommentsDisabled(bool disabled, QString memeId) = 0;
    virtual Support::Task<void> deleteMeme(QString memeId) = 0;
    // The tags the server added.
    virtual Support::Task<QList<MemeTag>> addTags(QList<QString> texts, QString memeId) = 0;
    virtual Support::Task<QList<MemeTag>> suggestedTags(QList<QString> words) = 0;
    virtual Support::Task<void> feature(QString memeId) = 0;
    virtual Support::Task<void> markRepost(QString memeId, QUrl originalLink) = 0;
    virtual Support::Task<void> unmarkRepost(QString memeId) = 0;
};

} // namespace Domain
