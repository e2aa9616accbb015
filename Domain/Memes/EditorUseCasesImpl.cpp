/*
 * Carries out the editing use cases on top of the media, draft, sticker, text-style and
 * GIF-sticker repositories. A document started from a photo or video first gets its background
 * written or copied into its assets folder, which the draft repository finds by document id, and
 * only then is the document built. Asset names are checked to be plain names before any path is
 * formed, and file work runs on QtConcurrent's pool, awaited through QCoro. A name, write or copy
 * that fails raises AssetFileError, while draft saving drops its errors. Coroutines copy the
 * repository pointers they use across a suspension into locals first.
 */
#include "Domain/Memes/EditorUseCasesImpl.h"

#include "Domain/Memes/AssetFiles.h"
#include "Domain/Memes/MemeDocumentFactory.h"
#include "Domain/Memes/PictureFormat.h"
#include "Domain/Memes/SearchText.h"
#include "Support/Ids.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace Domain {

namespace {
// A name that is not a single plain component becomes a thrown notPlainName error, so callers get
// a path or an exception, never none.
QString assetPath(const QUrl& folder, const QString& name)
{
    const auto path = AssetFiles::path(folder, name);
    if (!path)
        throw AssetFileError(AssetFileError::Kind::notPlainName, name);
    return *path;
}

// The work lambdas are named: GCC 12 destroys a capturing lambda written inside a co_await expression twice.

// Replaces the file as a whole: readers never see a half-written one.
Support::Task<void> writeFile(QString path, QByteArray bytes)
{
    // Succeeds only if the file opens, every byte is written and commit moves it into place;
    // without a commit, QSaveFile leaves the existing file as it was.
    const auto write = [path, bytes] {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    };
    // The write runs on QtConcurrent's thread pool, and the coroutine resumes once the future
    // finishes.
    const bool written = co_await QtConcurrent::run(write);
    if (!written)
        throw AssetFileError(AssetFileError::Kind::cannotWrite, path);
}

Support::Task<void> copyFile(QString source, QString destination)
{
    const auto copy = [source, destination] {
        QFile::remove(destination); // a failed removal shows in the copy
        // QFile::copy does not overwrite an existing file, which is why the removal comes first.
        return QFile::copy(source, destination);
    };
    const bool copied = co_await QtConcurrent::run(copy);
    if (!copied)
        throw AssetFileError(AssetFileError::Kind::cannotCopy, destination);
}
} // namespace

EditorUseCasesImpl::EditorUseCasesImpl(std::shared_ptr<MediaRepository> media, std::shared_ptr<DraftRepository> drafts,
                                       std::shared_ptr<StickerRepository> stickers,
                                       std::shared_ptr<TextStyleMemory> textStyles,
                                       std::shared_ptr<GiphyStickerRepository> giphy)
    : m_media(std::move(media)), m_drafts(std::move(drafts)), m_stickerSource(std::move(stickers)),
      m_textStyles(std::move(textStyles)), m_giphy(std::move(giphy))
{
}

QString EditorUseCasesImpl::photoFileName(const QByteArray& bytes)
{
    // GIF bytes get a .gif name; any other picture is named .jpg, whatever its real format.
    return PictureFormat::isGIF(bytes) ? QStringLiteral("background.gif") : QStringLiteral("background.jpg");
}

QString EditorUseCasesImpl::videoFileName(const QUrl& source)
{
    const QString extension = QFileInfo(source.path()).suffix();
    // The suffix comes from the URL's path, so "clip.mp4" gives "background.mp4", and a source
    // with no suffix gives "background.mov".
    return extension.isEmpty() ? QStringLiteral("background.mov") : QStringLiteral("background.") + extension;
}

QString EditorUseCasesImpl::importedImageFileName()
{
    // A fresh uuid on each call gives each imported picture its own name in the folder.
    return QStringLiteral("layer-") + Support::Ids::text(QUuid::createUuid()) + QStringLiteral(".png");
}

Support::Task<MemeDocument> EditorUseCasesImpl::start(CreationStart start)
{
    // A draft comes back untouched, with its id and assets folder kept; nothing is written.
    if (const auto* draft = std::get_if<CreationStart::Draft>(&start.value))
        co_return draft->document;

    const auto drafts = m_drafts; // the use case may go away while this waits
    // The id is chosen before any file work, because the assets folder is looked up by it and the
    // document receives it at the end.
    const QUuid id = QUuid::createUuid();
    std::optional<MemeDocument> document;
    if (const auto* t = std::get_if<CreationStart::FromTemplate>(&start.value)) {
        document = MemeDocumentFactory::make(MemeBackground::fromTemplate(t->template_));
    } else if (const auto* ready = std::get_if<CreationStart::ReadyMeme>(&start.value)) {
        document = MemeDocumentFactory::make(MemeBackground::fromTemplate(ready->template_), ready->captions);
    } else if (const auto* photo = std::get_if<CreationStart::Photo>(&start.value)) {
        const QString name = photoFileName(photo->bytes);
        // The file lands in the folder before the document exists, so a failed write throws and no
        // document is answered.
        co_await writeFile(assetPath(drafts->assetsDirectory(id), name), photo->bytes);
        document = MemeDocumentFactory::make(MemeBackground::photo(name));
    } else if (const auto* video = std::get_if<CreationStart::Video>(&start.value)) {
        const QString name = videoFileName(video->file);
        // Only local video files can be copied; any other URL fails as cannotCopy, with the URL
        // given as its path.
        if (!video->file.isLocalFile())
            throw AssetFileError(AssetFileError::Kind::cannotCopy, video->file.toString());
        co_await copyFile(video->file.toLocalFile(), assetPath(drafts->assetsDirectory(id), name));
        document = MemeDocumentFactory::make(MemeBackground::video(name));
    }
    // Each of the variant's four remaining kinds has set the document by this point; the draft
    // returned above.
    document->id = id;
    co_return std::move(*document);
}

Support::Task<PreparedMedia> EditorUseCasesImpl::prepareMedia(MemeDocument document, Support::CancelToken cancel)
{
    const auto media = m_media;
    // The draft repository may create the folder here and throws when it cannot, before any media
    // work starts.
    const QUrl assets = m_drafts->assetsDirectory(document.id);
    // A stored document's file name comes from outside: one that leaves the assets folder names no file.
    const auto* photo = document.background.asPhoto();
    const auto* video = document.background.asVideo();
    const QString fileName = photo ? photo->fileName : video ? video->fileName : QString();
    // Template backgrounds have no file name and skip this check; a photo or video name such as
    // "../x" is rejected before the media repository is asked.
    if ((photo || video) && !AssetFiles::isPlainName(fileName))
        throw AssetFileError(AssetFileError::Kind::notPlainName, fileName);
    co_return co_await media->prepare(document.background, assets, cancel);
}

Support::Task<QString> EditorUseCasesImpl::importImage(QByteArray bytes, MemeDocument document)
{
    const QString name = importedImageFileName();
    // The name is answered only after the file is in place; a failed write throws instead.
    co_await writeFile(assetPath(m_drafts->assetsDirectory(document.id), name), bytes);
    co_return name;
}

QUrl EditorUseCasesImpl::assetsDirectory(const MemeDocument& document)
{
    return m_drafts->assetsDirectory(document.id);
}

Support::Task<QList<StickerSource>> EditorUseCasesImpl::stickers()
{
    const auto source = m_stickerSource;
    co_return co_await source->stickers();
}

std::optional<QUrl> EditorUseCasesImpl::stickerLink(const StickerSource& sticker)
{
    // A bundled sticker asks the sticker repository for its link and a remote one carries its URL;
    // any other sticker answers its GIF image URL.
    if (const auto* bundled = sticker.asBundled())
        return m_stickerSource->linkForBundled(bundled->name);
    if (const auto* remote = sticker.asRemote())
        return remote->url;
    return sticker.asGiphy()->imageURL;
}

Support::Task<GiphyStickerPage> EditorUseCasesImpl::giphyStickers(QString query, int page, Support::CancelToken cancel)
{
    const auto giphy = m_giphy;
    // Without a GIF repository, every query, empty or not, answers the empty page.
    if (!giphy)
        co_return GiphyStickerPage::empty();
    const QString trimmed = SearchText::trimmed(query);
    // A query that is empty after trimming shows the trending page; a blocked query answers empty
    // without any request.
    if (trimmed.isEmpty())
        co_return co_await giphy->trendingStickers(page, cancel);
    if (SearchText::isBlocked(trimmed))
        co_return GiphyStickerPage::empty();
    co_return co_await giphy->searchStickers(trimmed, page, cancel);
}

Support::Task<void> EditorUseCasesImpl::saveDraft(MemeDocument document)
{
    // A document without content is not stored at all.
    if (!document.hasContent())
        co_return;
    const auto drafts = m_drafts;
    // Errors of either kind are dropped here, so a failed save does not escape saveDraft.
    try {
        co_await drafts->save(document);
    } catch (const Support::Error&) {
        // A draft that cannot be saved must not interrupt editing.
    } catch (const std::exception&) {
    }
}

std::optional<TextStyle> EditorUseCasesImpl::lastTextStyle()
{
    return m_textStyles ? m_textStyles->lastStyle() : std::nullopt;
}

void EditorUseCasesImpl::rememberTextStyle(const TextStyle& style)
{
    if (m_textStyles)
        m_textStyles->remember(style);
}

} // namespace Domain
