/*
 * Lists, measures and imports the sounds a meme can play, and finds the file behind a sound track.
 * Library sounds live in an optional library folder, and imported sounds are copied into the
 * document's assets folder under a fresh name. Every import is measured by the inspector and
 * removed again when it is too short or not a sound. `fileURL` resolves either kind of source to a
 * file URL without checking that the file exists.
 */
#include "Domain/Memes/SoundUseCases.h"

#include "Domain/Memes/AssetFiles.h"
#include "Support/Async/InPool.h"
#include "Support/Ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Domain {

namespace {
// The name's extension after its last full stop; none for a name without one or starting with it.
std::optional<QString> soundSourceExtension(const QString& name)
{
    // "clip.MP3" gives "MP3"; ".hidden" has its dot at 0 and gives none; "a." gives an empty
    // extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return std::nullopt;
    return name.mid(dot + 1);
}

QString soundSourceName(const QUrl& source)
{
    // Taken from the URL's path, so a remote URL still yields a name.
    return QFileInfo(source.path()).fileName();
}

std::optional<QUrl> soundInFolder(const QUrl& folder, const QString& name)
{
    // None when AssetFiles::path gives none for this folder and name.
    const auto path = AssetFiles::path(folder, name);
    return path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt;
}
} // namespace

SoundImportError::SoundImportError(Kind kind) : Support::Error(QStringLiteral("not a sound")), m_kind(kind) {}

SoundUseCasesImpl::SoundUseCasesImpl(std::shared_ptr<DraftRepository> drafts,
                                     std::shared_ptr<SoundInspecting> inspector, std::optional<QUrl> libraryDirectory)
    : m_drafts(std::move(drafts)), m_inspector(std::move(inspector)), m_libraryDirectory(std::move(libraryDirectory))
{
}

QString SoundUseCasesImpl::importedFileName(const QUrl& source)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,10}$"));
    QString extension = soundSourceExtension(soundSourceName(source)).value_or(QString()).toLower();
    // An empty or odd extension fails the pattern: "Song.MP3" keeps "mp3", while "a." or "x.tar~"
    // falls back to "m4a".
    if (!plain.match(extension).hasMatch())
        extension = QStringLiteral("m4a");
    return QStringLiteral("sound-") + Support::Ids::text(QUuid::createUuid()) + u'.' + extension;
}

QList<MemeSound> SoundUseCasesImpl::library()
{
    QList<MemeSound> present;
    if (!m_libraryDirectory)
        return present;
    for (const MemeSound& sound : MemeSound::library()) {
        const auto file = soundInFolder(*m_libraryDirectory, sound.fileName());
        // A sound counts only when its file exists as a regular file; library order is kept.
        if (file && QFileInfo(file->toLocalFile()).isFile())
            present.append(sound);
    }
    return present;
}

Support::Task<std::optional<MemeSoundtrack>> SoundUseCasesImpl::soundtrack(MemeSound sound)
{
    if (!m_libraryDirectory)
        co_return std::nullopt;
    const auto file = soundInFolder(*m_libraryDirectory, sound.fileName());
    if (!file)
        co_return std::nullopt;
    const auto inspector = m_inspector;
    const auto duration = co_await inspector->duration(*file);
    if (!duration)
        co_return std::nullopt;
    // A negative length is stored as 0.
    co_return MemeSoundtrack(MemeSoundtrack::Source::library(sound.id), *duration > 0 ? *duration : 0, 0, 1);
}

Support::Task<MemeSoundtrack> SoundUseCasesImpl::importSound(QUrl source, MemeDocument document)
{
    const auto inspector = m_inspector;
    const QString name = importedFileName(source);
    const QUrl assets = m_drafts->assetsDirectory(document.id);
    const auto destination = AssetFiles::path(assets, name);
    // The destination is checked before anything is copied, so a refused name leaves no file
    // behind.
    if (!destination)
        throw AssetFileError(AssetFileError::Kind::notPlainName, name);
    if (!source.isLocalFile())
        throw AssetFileError(AssetFileError::Kind::cannotCopy, *destination);

    const QString from = source.toLocalFile();
    const QString to = *destination;
    // The copy runs on the pool; a failed copy throws the error naming the destination.
    auto copying = Support::inPool([from, to] {
        if (!QFile::copy(from, to))
            throw AssetFileError(AssetFileError::Kind::cannotCopy, to);
    });
    co_await std::move(copying);

    const auto duration = co_await inspector->duration(QUrl::fromLocalFile(to));
    // The negated test also rejects a NaN length; exactly 0.2 seconds is too short.
    if (!duration || !(*duration > shortestImport)) {
        // The rejected copy is deleted so the assets folder keeps no unusable file.
        QFile::remove(to);
        throw SoundImportError(SoundImportError::Kind::notASound);
    }
    // The title is the name the user knows the file by, not the copy's.
    const QString sourceName = soundSourceName(source);
    const auto extension = soundSourceExtension(sourceName);
    // "My Song.mp3" gives "My Song"; "a." has an empty extension, so only the dot is cut and the
    // title is "a".
    const QString title = extension ? sourceName.first(sourceName.size() - extension->size() - 1) : sourceName;
    co_return MemeSoundtrack(MemeSoundtrack::Source::file(name, title), *duration, 0, 1);
}

std::optional<QUrl> SoundUseCasesImpl::fileURL(const MemeSoundtrack& soundtrack, const MemeDocument& document)
{
    if (const auto* file = soundtrack.source.asFile()) {
        try {
            // An imported file is looked up in this document's assets folder.
            return soundInFolder(m_drafts->assetsDirectory(document.id), file->fileName);
        } catch (...) {
            return std::nullopt; // no folder, no file to play
        }
    }
    // Any source that is not a file is read as a library sound and looked up by its id.
    const auto sound = MemeSound::named(soundtrack.source.asLibrary()->id);
    if (!sound || !m_libraryDirectory)
        return std::nullopt;
    return soundInFolder(*m_libraryDirectory, sound->fileName());
}

} // namespace Domain
