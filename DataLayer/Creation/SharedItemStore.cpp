/*
 * Keeps items from the share extension as files named <id>.<destination>.<extension> and lets the
 * app take them. Each save first calls prepare, which makes the folder, deletes entries older than
 * keptSeconds and picks a fresh UUID id; writeNew then writes through a hidden temporary file
 * renamed into place. take and unopened run their listings on a QtConcurrent thread: take moves
 * the matching file into the taken folder, and unopened parses the newest entry younger than
 * unopenedSeconds. Every age is measured against the injected clock.
 */
#include "DataLayer/Creation/SharedItemStore.h"

#include "Platform/Files.h"
#include "Platform/Paths.h"
#include "Support/Ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace DataLayer {

using Domain::SharedDestination;
using Domain::SharedItem;

namespace {

struct Entry {
    // The full path is used for parsing and moving; name is the bare file name matched against an
    // id prefix.
    QString path;
    QString name;
    // Distant past when the time cannot be read.
    Support::Date modified;
};

// An unreadable time maps to the lowest double, so the entry counts as older than any cutoff:
// prepare removes it and newestRecent skips it.
Support::Date modificationDate(const QFileInfo& info)
{
    const QDateTime time = info.lastModified();
    if (!time.isValid())
        return Support::Date{-std::numeric_limits<double>::max()};
    return Support::Date::fromQDateTime(time);
}

// Direct entries in listing order. Hidden names are files still being written (see writeNew).
QList<Entry> listItems(const QString& folder)
{
    QList<Entry> entries;
    const QDir dir(folder);
    // A missing folder lists nothing rather than failing.
    if (!dir.exists())
        return entries;
    // Hidden is not in the filter, so the hidden temporary files of writeNew never show up here.
    const QFileInfoList infos = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : infos)
        entries.append(Entry{info.filePath(), info.fileName(), modificationDate(info)});
    return entries;
}

// A real directory goes with its contents; a symbolic link is removed as a link, leaving its
// target.
void removeEntry(const QFileInfo& info)
{
    if (info.isDir() && !info.isSymLink())
        QDir(info.filePath()).removeRecursively();
    else
        QFile::remove(info.filePath());
}

// The reader lists this folder while the share extension writes: the bytes go to a hidden name first and
// appear under their item name whole, by a rename within the folder.
void writeNew(const QString& folder, const QString& name, const std::function<bool(QFile&, QString&)>& fill)
{
    // The temporary file lives in the same folder, so the final rename stays within one file
    // system.
    QTemporaryFile temporary(folder + QStringLiteral("/.incoming-XXXXXX"));
    if (!temporary.open())
        throw Platform::FileError(folder, temporary.errorString());
    QString reason;
    // A fill that fails without giving a reason reports the temporary file's own error.
    if (!fill(temporary, reason) || !temporary.flush())
        throw Platform::FileError(folder + u'/' + name, reason.isEmpty() ? temporary.errorString() : reason);
    temporary.close();
    const QString target = folder + u'/' + name;
    // On any throw up to here QTemporaryFile still removes the hidden file when it goes out of
    // scope.
    if (!temporary.rename(target))
        throw Platform::FileError(target, temporary.errorString());
    // Auto-removal is turned off only after a successful rename, so the renamed file is kept.
    temporary.setAutoRemove(false);
}

// Keeps letters and digits of any script after lower-casing, one code point at a time so
// characters beyond 16 bits stay whole: ".JPG" gives "jpg", "tar.gz" gives "targz".
QString cleanedExtension(const QString& proposed)
{
    QString cleaned;
    for (const char32_t scalar : proposed.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(scalar))
            cleaned += QString::fromUcs4(&scalar, 1);
    }
    return cleaned;
}

QString newId()
{
    return Support::Ids::text(QUuid::createUuid());
}

// Takes the first listed entry whose name starts with "<id>."; if parse rejects that name, the
// search ends with none rather than trying later entries.
std::optional<SharedItem> takeNow(const QString& folder, const QString& takenFolder, const QString& id)
{
    const QString prefix = id + u'.';
    for (const Entry& entry : listItems(folder)) {
        if (!entry.name.startsWith(prefix))
            continue;
        auto item = SharedItemStore::parse(entry.path);
        if (!item)
            return std::nullopt;
        try {
            Platform::Files::makePrivateFolder(takenFolder);
        } catch (const Platform::FileError&) {
            // The move below then fails and says so.
        }
        // The target keeps the parsed id and the entry's own suffix. QFile::rename does not
        // replace an existing file, so any earlier file at the target is removed first.
        const QString target = takenFolder + u'/' + item->id + u'.' + QFileInfo(entry.name).suffix();
        QFile::remove(target);
        // A failed move gives none and leaves the file in the shared folder.
        if (!QFile::rename(entry.path, target))
            return std::nullopt;
        item->fileURL = QUrl::fromLocalFile(target);
        return item;
    }
    return std::nullopt;
}

// Picks the entry with the latest modification time among those younger than unopenedSeconds; on a
// tie the first listed wins. Only that one is parsed, so a newest entry with a foreign name gives
// none even when an older one would parse.
std::optional<SharedItem> newestRecent(const QString& folder, Support::Date now)
{
    std::optional<Entry> newest;
    for (const Entry& entry : listItems(folder)) {
        if (now.secondsSince(entry.modified) >= SharedItemStore::unopenedSeconds)
            continue;
        if (!newest || entry.modified > newest->modified)
            newest = entry;
    }
    if (!newest)
        return std::nullopt;
    return SharedItemStore::parse(newest->path);
}

} // namespace

SharedItemStore::SharedItemStore(QString folder, QString takenTo, std::shared_ptr<Support::Clock> clock)
    : m_folder(std::move(folder)), m_taken(std::move(takenTo)), m_clock(std::move(clock))
{
}

// An empty group root, or one that cannot be made private, means no store at all.
std::optional<SharedItemStore> SharedItemStore::makeDefault(const Platform::Paths& paths)
{
    if (paths.groupRoot().isEmpty())
        return std::nullopt;
    try {
        Platform::Files::makePrivateFolder(paths.groupRoot());
    } catch (const Platform::FileError&) {
        return std::nullopt;
    }
    return SharedItemStore(paths.groupRoot() + QStringLiteral("/Library/Caches/Shared"),
                           paths.temporary() + QStringLiteral("/Shared"));
}

// For example, photo "GIF" gives "jpg", photo "PNG" gives "png", video "MP4" gives "mp4", video
// "avi" gives "mov", and a GIF is always "gif".
QString SharedItemStore::storedExtension(SharedItem::Kind kind, const QString& proposed)
{
    const QString cleaned = cleanedExtension(proposed);
    switch (kind) {
    case SharedItem::Kind::photo:
        return cleaned.isEmpty() || cleaned == u"gif" ? QStringLiteral("jpg") : cleaned;
    case SharedItem::Kind::gif:
        return QStringLiteral("gif");
    case SharedItem::Kind::video:
        return cleaned == u"mov" || cleaned == u"mp4" || cleaned == u"m4v" ? cleaned : QStringLiteral("mov");
    }
    // Reached only for a kind value outside the listed cases.
    return QStringLiteral("jpg");
}

std::optional<SharedItem> SharedItemStore::parse(const QString& path)
{
    // Empty pieces are dropped, so "a..b.c" still gives three pieces; a hidden ".incoming-XXXXXX"
    // name gives one and is refused. Any extension other than gif or the three video ones makes a
    // photo.
    const QStringList pieces = QFileInfo(path).fileName().split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    const auto destination = Domain::sharedDestination(pieces.at(1));
    if (!destination)
        return std::nullopt;
    const QString extension = pieces.at(2).toLower();
    SharedItem::Kind kind = SharedItem::Kind::photo;
    if (extension == u"gif")
        kind = SharedItem::Kind::gif;
    else if (extension == u"mov" || extension == u"mp4" || extension == u"m4v")
        kind = SharedItem::Kind::video;
    return SharedItem{pieces.at(0), kind, *destination, QUrl::fromLocalFile(path)};
}

QString SharedItemStore::prepare() const
{
    // Throws when the folder cannot be made, so save fails before writing anything. Hidden is
    // listed here, unlike in listItems, so temporary files left by an interrupted write are also
    // removed once older than the cutoff.
    Platform::Files::makePrivateFolder(m_folder);
    const Support::Date cutoff = m_clock->now().addingSeconds(-keptSeconds);
    const QFileInfoList infos = QDir(m_folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : infos) {
        if (modificationDate(info) < cutoff)
            removeEntry(info);
    }
    return newId();
}

QString SharedItemStore::save(const QByteArray& bytes, SharedItem::Kind kind, const QString& fileExtension,
                              SharedDestination to)
{
    const QString id = prepare();
    const QString name = id + u'.' + Domain::rawValue(to) + u'.' + storedExtension(kind, fileExtension);
    // The write succeeds only when every byte was written.
    writeNew(m_folder, name, [&](QFile& file, QString&) { return file.write(bytes) == bytes.size(); });
    return id;
}

QString SharedItemStore::save(const QString& fileAt, SharedDestination to)
{
    const QString id = prepare();
    // The extension is derived from the source's suffix as for a video, so an unknown suffix
    // becomes "mov".
    const QString name = id + u'.' + Domain::rawValue(to) + u'.'
        + storedExtension(SharedItem::Kind::video, QFileInfo(fileAt).suffix());
    writeNew(m_folder, name, [&](QFile& file, QString& reason) {
        QFile source(fileAt);
        if (!source.open(QIODevice::ReadOnly)) {
            reason = fileAt + QStringLiteral(": ") + source.errorString();
            return false;
        }
        // Copied in 1 MiB pieces so a large video is never held whole in memory.
        constexpr qint64 chunk = 1 << 20;
        while (!source.atEnd()) {
            const QByteArray bytes = source.read(chunk);
            if (source.error() != QFileDevice::NoError) {
                reason = fileAt + QStringLiteral(": ") + source.errorString();
                return false;
            }
            // A short write gives false with no reason, so writeNew reports the temporary file's
            // error.
            if (file.write(bytes) != bytes.size())
                return false;
        }
        return true;
    });
    return id;
}

Support::Task<std::optional<SharedItem>> SharedItemStore::take(QString id)
{
    const QString folder = m_folder;
    const QString taken = m_taken;
    // The listing and move run on a pool thread; the folders and id are copied into the lambda so
    // it never reads this object.
    auto work = QtConcurrent::run([folder, taken, id] { return takeNow(folder, taken, id); });
    co_return co_await work;
}

Support::Task<std::optional<SharedItem>> SharedItemStore::unopened()
{
    const QString folder = m_folder;
    // The time is read before the work starts, so ages are measured from the moment of the call.
    const Support::Date now = m_clock->now();
    auto work = QtConcurrent::run([folder, now] { return newestRecent(folder, now); });
    co_return co_await work;
}

} // namespace DataLayer
