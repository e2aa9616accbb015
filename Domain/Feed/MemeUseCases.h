#pragma once

#include "Domain/Accounts/SessionUseCases.h"
#include "Domain/Feed/MediaDownloading.h"
#include "Domain/Feed/MemeRepository.h"
#include "Domain/Feed/MemeViewer.h"
#include "Domain/Memes/PhotoLibrarySaving.h"

#include <memory>

namespace Domain {

// Everything done to one meme beyond voting and bookmarking. Rights are tested on a freshly restored session
// before anything is sent; a refusal is a MemeActionError. Operations that change the meme return the copy
// to show in its place.
class MemeUseCases {
public:
    virtual ~MemeUseCases() = default;
    virtual Support::Task<MemeViewer> viewer() = 0;
    // The meme as the server has it now; absent when it is gone.
    virtual Support::Task<std::optional<FeedMeme>> refreshed(FeedMeme meme) = 0;
    virtual Support::Task<std::optional<FeedMeme>> meme(QString id) = 0;
    virtual Support::Task<MemeFeedback> feedback(FeedMeme meme) = 0;
    virtual Support::Task<QList<Account>> attachedAccounts(FeedMeme meme) = 0;
    virtual Support::Task<FeedMeme> setPrivate(bool isPrivate, FeedMeme meme) = 0;
    virtual Support::Task<FeedMeme> setCommentsDisabled(bool disabled, FeedMeme meme) = 0;
    virtual Support::Task<void> deleteMeme(FeedMeme meme) = 0;
    virtual Support::Task<FeedMeme> addTags(QList<QString> typed, FeedMeme meme) = 0;
    // Empty when the suggestions cannot be had.
    virtual Support::Task<QList<MemeTag>> suggestedTags(FeedMeme meme) = 0;
    virtual Support::Task<void> feature(FeedMeme meme) = 0;
    virtual Support::Task<FeedMeme> markRepost(FeedMeme meme, QString originalLink) = 0;
    virtual Support::Task<FeedMeme> unmarkRepost(FeedMeme meme) = 0;
};

class MemeUseCasesImpl final : public MemeUseCases {
public:
    MemeUseCasesImpl(std::shared_ptr<MemeRepository> repository, std::shared_ptr<SessionUseCases> session);

    // The pieces of a caption between characters that are no letter, mark or number, of at least two
    // characters, in order, repeats kept.
    static QList<QString> captionWords(QStringView caption);

    Support::Task<MemeViewer> viewer() override;
    Support::Task<std::optional<FeedMeme>> refreshed(FeedMeme meme) override;
    Support::Task<std::optional<FeedMeme>> meme(QString id) override;
    Support::Task<MemeFeedback> feedback(FeedMeme meme) override;
    Support::Task<QList<Account>> attachedAccounts(FeedMeme meme) override;
    Support::Task<FeedMeme> setPrivate(bool isPrivate, FeedMeme meme) override;
    Support::Task<FeedMeme> setCommentsDisabled(bool disabled, FeedMeme meme) override;
    Support::Task<void> deleteMeme(FeedMeme meme) override;
    Support::Task<FeedMeme> addTags(QList<QString> typed, FeedMeme meme) override;
    Support::Task<QList<MemeTag>> suggestedTags(FeedMeme meme) override;
    Support::Task<void> feature(FeedMeme meme) override;
    Support::Task<FeedMeme> markRepost(FeedMeme meme, QString originalLink) override;
    Support::Task<FeedMeme> unmarkRepost(FeedMeme meme) override;

private:
    // Fails with the action's MemeActionError unless the viewer restored now may do it.
    static Support::Task<void> check(std::shared_ptr<SessionUseCases> session, MemeAction action, FeedMeme meme);

    std::shared_ptr<MemeRepository> m_repository;
    std::shared_ptr<SessionUseCases> m_session;
};

// Saves a meme's picture, GIF or video to the photo library.
class MemeSavingUseCases {
public:
    virtual ~MemeSavingUseCases() = default;
    virtual Support::Task<void> saveToPhotos(FeedMeme meme) = 0;
};

class MemeSavingUseCasesImpl final : public MemeSavingUseCases {
public:
    MemeSavingUseCasesImpl(std::shared_ptr<MediaDownloading> downloader, std::shared_ptr<PhotoLibrarySaving> photos);

    // Downloads the picture, the GIF, or a video's file (not its poster) and saves it, flagged as a video for
    // a video. The downloaded file stays where the downloader put it.
    Support::Task<void> saveToPhotos(FeedMeme meme) override;

private:
    std::shared_ptr<MediaDownloading> m_downloader;
    std::shared_ptr<PhotoLibrarySaving> m_photos;
};

} // namespace Domain
