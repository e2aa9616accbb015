/*
 * Lists, reopens, deletes and posts the user's unposted drafts by delegating to the draft, post
 * and media repositories shared at construction. Each coroutine copies the pointers it needs
 * before its first suspension. media depends on assetsDirectory, so a draft whose folder lookup
 * throws gets no media rather than an error. Posting a legacy draft builds the rendered meme and
 * the post details straight from the saved fields.
 */
#include "Domain/Memes/UnpostedMemesUseCases.h"

#include "Support/Async/Fallback.h"

namespace Domain {

UnpostedMemesUseCasesImpl::UnpostedMemesUseCasesImpl(std::shared_ptr<DraftRepository> repository,
                                                     std::shared_ptr<PostRepository> poster,
                                                     std::shared_ptr<MediaRepository> mediaRepository)
    : m_repository(std::move(repository)), m_poster(std::move(poster)), m_mediaRepository(std::move(mediaRepository))
{
}

Support::Task<QList<MemeDocument>> UnpostedMemesUseCasesImpl::drafts()
{
    // The local copy keeps the repository alive across the await, even if this object is destroyed
    // meanwhile.
    const auto repository = m_repository;
    QList<MemeDocument> documents = co_await repository->documents();
    // Drafts without content stay stored; they are only not listed.
    documents.removeIf([](const MemeDocument& d) { return !d.hasContent(); });
    co_return documents;
}

Support::Task<QList<LegacyDraft>> UnpostedMemesUseCasesImpl::legacyDrafts()
{
    const auto repository = m_repository;
    co_return co_await repository->legacyDrafts();
}

std::optional<QUrl> UnpostedMemesUseCasesImpl::assetsDirectory(const MemeDocument& document)
{
    try {
        return m_repository->assetsDirectory(document.id);
    } catch (...) {
        return std::nullopt; // the draft cannot be reopened
    }
}

Support::Task<std::optional<PreparedMedia>> UnpostedMemesUseCasesImpl::media(MemeDocument document)
{
    const auto media = m_mediaRepository;
    // Checked first, so that a draft whose folder cannot be had never reaches the media
    // repository.
    const auto assets = assetsDirectory(document);
    if (!assets)
        co_return std::nullopt;
    // valueOr turns a failed preparation into an empty optional, so the caller sees none instead
    // of an exception.
    co_return co_await Support::valueOr(media->prepare(document.background, *assets),
                                        std::optional<PreparedMedia>());
}

Support::Task<void> UnpostedMemesUseCasesImpl::delete_(MemeDocument document)
{
    const auto repository = m_repository;
    co_await repository->deleteDraft(document.id);
}

Support::Task<void> UnpostedMemesUseCasesImpl::delete_(LegacyDraft draft)
{
    const auto repository = m_repository;
    co_await repository->deleteLegacyDraft(draft.id);
}

Support::Task<PostedMeme> UnpostedMemesUseCasesImpl::post(LegacyDraft draft)
{
    const auto repository = m_repository;
    const auto poster = m_poster;
    // Posted the way it was saved: no trimming, no hashtag search, no video budget.
    RenderedMeme meme;
    meme.fileURL = draft.mediaURL;
    meme.format = draft.isVideo ? RenderedMeme::Format::mp4 : RenderedMeme::Format::jpeg;
    // Without a saved preview, the media file itself serves as the preview.
    meme.previewURL = draft.previewURL.value_or(draft.mediaURL);
    meme.pixelSize = PixelSize{0, 0};
    PostDetails details;
    // A missing meme text or caption is posted as an empty string.
    details.memeText = draft.memeText.value_or(QStringLiteral(""));
    details.caption = draft.caption.value_or(QStringLiteral(""));
    details.isPrivate = draft.isPrivate;
    details.templateId = draft.templateId;
    // The legacy draft's own id becomes the client post id.
    details.clientPostId = draft.id;
    PostedMeme posted = co_await poster->post(meme, details);
    // Reached only when post returns. If the upload throws, this step is skipped and the legacy
    // draft stays stored.
    co_await repository->deleteLegacyDraft(draft.id);
    co_return posted;
}

} // namespace Domain
