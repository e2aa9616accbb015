/*
 * Carries a finished meme through export, re-rendering, posting, saving to photos and a one-off
 * chat picture, each time copying the services before any wait and writing only below
 * `outputDirectory`. Rendering always goes through `outputFolder`, which creates the folder first,
 * then the renderer with the document's assets folder and the current watermark choice (never for
 * chat). Posting brings a too-large MP4 under the budget, builds the `PostDetails` from the
 * document and caption, and touches the draft only after the server accepts. The remaining methods
 * hand single calls on to the template-use, tag and watermark services.
 */
#include "Domain/Memes/PublishUseCasesImpl.h"

#include "Domain/Memes/PostCaption.h"
#include "Domain/Memes/PostingRefusal.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/InPool.h"
#include "Support/Ids.h"
#include "Support/Localization.h"
#include "Support/Text/Trimming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Domain {

namespace {
// The size of a local file, or none when it cannot be read.
std::optional<qint64> publishedFileSize(const QUrl& file)
{
    // A remote URL or anything that is not a regular file (a folder, a missing path) gives none,
    // which the caller treats as "post unchanged".
    if (!file.isLocalFile())
        return std::nullopt;
    const QFileInfo info(file.toLocalFile());
    if (!info.isFile())
        return std::nullopt;
    return info.size();
}

// The folder holding the file, so a shrunk copy is written beside the rendering inside the same
// output folder.
QUrl publishedFolderOf(const QUrl& file)
{
    return QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
}

// Raised inside the pool job when the rendered chat picture cannot be opened for reading.
class PublishedPictureUnreadable : public Support::Error {
public:
    explicit PublishedPictureUnreadable(const QString& path) : Support::Error(QStringLiteral("cannot read %1").arg(path)) {}
};
} // namespace

OutputFolderError::OutputFolderError(QString path)
    : Support::Error(QStringLiteral("cannot create the output folder %1").arg(path)), m_path(std::move(path))
{
}

PublishUseCasesImpl::PublishUseCasesImpl(Services services) : m_services(std::move(services)) {}

// Only a template background carries a library id; every other background, or a template without
// one, gives none.
std::optional<qint64> PublishUseCasesImpl::templateId(const MemeDocument& document)
{
    const Template* t = document.background.asTemplate();
    return t ? t->libraryId() : std::nullopt;
}

QString PublishUseCasesImpl::outputFolder(const QString& relative) const
{
    const QUrl& root = m_services.outputDirectory;
    const QString path = root.isLocalFile() ? QDir(root.toLocalFile()).filePath(relative) : QString();
    if (path.isEmpty() || !QDir().mkpath(path))
        throw OutputFolderError(path.isEmpty() ? root.toString() : path);
    return path;
}

Support::Task<ExportOutcome> PublishUseCasesImpl::export_(MemeDocument document, PreparedMedia media, Cancel cancel)
{
    const Services s = m_services; // the use case may go away while this waits
    const bool watermark = s.watermarkPreference->userKeepsWatermark();
    // One folder per document id, so exporting the same document again writes into the same place.
    const QString folder = outputFolder(Support::Ids::text(document.id));
    const QUrl assets = s.drafts->assetsDirectory(document.id);
    RenderedMeme rendered =
        co_await s.renderer->render(document, media, assets, watermark, QUrl::fromLocalFile(folder), cancel);
    // The rendering is what was asked for; a draft that cannot be kept must not lose it.
    co_await Support::ignoringFailure(s.drafts->save(document));
    // The draft is saved only after the rendering succeeds; a failed or cancelled rendering leaves
    // the stored draft as it was.
    co_return ExportOutcome{std::move(rendered)};
}

Support::Task<RenderedMeme> PublishUseCasesImpl::renderedAgain(MemeDocument document, PreparedMedia media,
                                                               Cancel cancel)
{
    const Services s = m_services;
    const QString folder =
        outputFolder(Support::Ids::text(document.id) + u'/' + Support::Ids::text(QUuid::createUuid()));
    const QUrl assets = s.drafts->assetsDirectory(document.id);
    const bool watermark = s.watermarkPreference->userKeepsWatermark();
    co_return co_await s.renderer->render(document, media, assets, watermark, QUrl::fromLocalFile(folder), cancel);
}

Support::Task<RenderedMeme> PublishUseCasesImpl::withinBudget(std::shared_ptr<VideoShrinking> shrinker,
                                                              RenderedMeme meme, Cancel cancel)
{
    // JPEG and GIF renderings are never shrunk; only MP4 files are measured.
    if (meme.format != RenderedMeme::Format::mp4)
        co_return meme;
    const auto size = publishedFileSize(meme.fileURL);
    // An unreadable size goes through unchanged; so does exactly 13,500,000 bytes. A
    // 20,000,000-byte MP4 goes on to the shrinker.
    if (!size || *size <= postedVideoBudget)
        co_return meme;
    const auto shrunk = co_await shrinker->shrunk(meme.fileURL, postedVideoBudget, publishedFolderOf(meme.fileURL),
                                                  cancel);
    // The shrinker answering none means no copy fits the budget, and that becomes a refusal worded
    // for the user.
    if (!shrunk)
        throw PostingRefusal(Support::Localization::text("This video is too big to post. Try a shorter one."));
    // Only the file changes; format, preview, GIF copy and pixel size stay those of the original
    // rendering.
    meme.fileURL = *shrunk;
    co_return meme;
}

Support::Task<PostOutcome> PublishUseCasesImpl::post(RenderedMeme meme, MemeDocument document, QString caption,
                                                     QList<MemeTag> tags, bool isPrivate, Cancel cancel)
{
    const Services s = m_services;
    // The trimmed caption is both what is sent and what the tags are picked against, so trailing
    // newlines cannot change the tag choice.
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(caption);
    const RenderedMeme posted = co_await withinBudget(s.videoShrinker, std::move(meme), cancel);

    PostDetails details;
    details.memeText = document.captionText();
    details.caption = trimmed;
    // Only the tags `PostCaption::tagsToSend` keeps for this caption go out, by id, in the order
    // it returns them.
    for (const MemeTag& tag : PostCaption::tagsToSend(tags, trimmed))
        details.tagIds.append(tag.id);
    details.isPrivate = isPrivate;
    details.templateId = templateId(document);
    details.attachments = document.attachmentCounts();
    // The document id doubles as the client post id, so the same document always posts under the
    // same id.
    details.clientPostId = Support::Ids::text(document.id);

    PostedMeme answer = co_await s.poster->post(posted, details);
    // Reached only once the post call returns; a refused or failed post throws before this and
    // leaves the draft in place.
    co_await s.drafts->discardPosted(document.id);
    // Counted only for an accepted post; its answer is passed back as-is in the outcome.
    const bool askForReview = s.reviews->recordCreation();
    co_return PostOutcome{std::move(answer), askForReview};
}

Support::Task<void> PublishUseCasesImpl::saveToPhotos(RenderedMeme meme, bool asGIF)
{
    const auto photos = m_services.photos;
    // Asking for a GIF when the renderer made no GIF copy falls back to the main file, saved as a
    // video if it is an MP4.
    if (asGIF && meme.gifURL)
        co_await photos->save(*meme.gifURL, false);
    else
        co_await photos->save(meme.fileURL, meme.isVideo());
}

Support::Task<QByteArray> PublishUseCasesImpl::chatPicture(MemeDocument document, PreparedMedia media, Cancel cancel)
{
    const Services s = m_services;
    QString folder;
    // A failure from any step is held here instead of thrown, so the cleanup below always runs.
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        // Assigned before rendering; if the folder cannot be made, `folder` stays empty and no
        // removal is attempted.
        folder = outputFolder(QStringLiteral("Chat-") + Support::Ids::text(document.id));
        const QUrl assets = s.drafts->assetsDirectory(document.id);
        const RenderedMeme rendered =
            co_await s.renderer->render(document, media, assets, false, QUrl::fromLocalFile(folder), cancel);
        const QString path = rendered.chatPictureURL().toLocalFile();
        // The file is read on the pool, not on the caller's thread.
        auto reading = Support::inPool([path] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw PublishedPictureUnreadable(path);
            return file.readAll();
        });
        bytes = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    // The document was made for this picture alone: nothing of it may stay behind, whatever happened.
    try {
        co_await s.drafts->discardPosted(document.id);
    } catch (...) {
        // A cleanup error is reported only when nothing failed earlier; the first failure wins.
        if (!failure)
            failure = std::current_exception();
    }
    if (!folder.isEmpty()) {
        // The whole folder goes, with every file the renderer wrote into it; the removal's result
        // is not checked.
        auto removing = Support::inPool([folder] { QDir(folder).removeRecursively(); });
        co_await std::move(removing);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return bytes;
}

Support::Task<void> PublishUseCasesImpl::recordUse(TemplateUseKind kind, MemeDocument document)
{
    const auto id = templateId(document);
    // Any background that is not a library template is skipped silently.
    if (!id)
        co_return;
    const auto uses = m_services.templateUses;
    co_await uses->recordUse(*id, kind);
}

Support::Task<QList<MemeTag>> PublishUseCasesImpl::popularTags()
{
    const auto tags = m_services.tags;
    // A failure from the repository becomes an empty list, so callers never see an error here.
    co_return co_await Support::valueOr(tags->popularTags(), QList<MemeTag>());
}

Support::Task<bool> PublishUseCasesImpl::addsWatermark()
{
    co_return m_services.watermarkPreference->userKeepsWatermark();
}

bool PublishUseCasesImpl::keepsWatermark()
{
    return m_services.watermarkPreference->userKeepsWatermark();
}

void PublishUseCasesImpl::setKeepsWatermark(bool keeps)
{
    m_services.watermarkPreference->setUserKeepsWatermark(keeps);
}

Support::Task<bool> PublishUseCasesImpl::removeWatermark()
{
    // Always answers true; the only effect is the stored preference.
    m_services.watermarkPreference->setUserKeepsWatermark(false);
    co_return true;
}

} // namespace Domain
