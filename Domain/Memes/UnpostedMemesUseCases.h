#pragma once

#include "Domain/Memes/DraftRepository.h"
#include "Domain/Memes/MediaRepository.h"
#include "Domain/Memes/PostRepository.h"

#include <memory>

namespace Domain {

// The user's unposted memes: drafts of the current format, and the old app's drafts, which can only be posted
// as they were saved or deleted.
class UnpostedMemesUseCases {
public:
    virtual ~UnpostedMemesUseCases() = default;

    // The drafts with content, in the repository's order. Never fails.
    virtual Support::Task<QList<MemeDocument>> drafts() = 0;
    virtual Support::Task<QList<LegacyDraft>> legacyDrafts() = 0;
    // None when the folder cannot be had.
    virtual std::optional<QUrl> assetsDirectory(const MemeDocument& document) = 0;
    // The draft's background made ready again; none when it cannot be.
    virtual Support::Task<std::optional<PreparedMedia>> media(MemeDocument document) = 0;
    virtual Support::Task<void> delete_(MemeDocument document) = 0;
    virtual Support::Task<void> delete_(LegacyDraft draft) = 0;
    // Posts the draft unchanged and dismisses it; a failed upload leaves it in place.
    virtual Support::Task<PostedMeme> post(LegacyDraft draft) = 0;
};

class UnpostedMemesUseCasesImpl final : public UnpostedMemesUseCases {
public:
    UnpostedMemesUseCasesImpl(std::shared_ptr<DraftRepository> repository, std::shared_ptr<PostRepository> poster,
                              std::shared_ptr<MediaRepository> mediaRepository);

    Support::Task<QList<MemeDocument>> drafts() override;
    Support::Task<QList<LegacyDraft>> legacyDrafts() override;
    std::optional<QUrl> assetsDirectory(const MemeDocument& document) override;
    Support::Task<std::optional<PreparedMedia>> media(MemeDocument document) override;
    Support::Task<void> delete_(MemeDocument document) override;
    Support::Task<void> delete_(LegacyDraft draft) override;
    Support::Task<PostedMeme> post(LegacyDraft draft) override;

private:
    std::shared_ptr<DraftRepository> m_repository;
    std::shared_ptr<PostRepository> m_poster;
    std::shared_ptr<MediaRepository> m_mediaRepository;
};

} // namespace Domain
