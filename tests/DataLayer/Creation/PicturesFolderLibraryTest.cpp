/*
 * Checks that PicturesFolderLibrary copies a local file into a Pictures folder, choosing a free
 * numbered name instead of overwriting, and that failed saves leave that folder empty.
 */
#include "DataLayer/Creation/PicturesFolderLibrary.h"

#include "Platform/Files.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using DataLayer::PicturesFolderLibrary;
using TestKit::runSync;

namespace {

void writePicture(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first, because the sources here sit in a subfolder that does not
    // exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // An unreadable file reads as empty bytes, which simply fails the comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PicturesFolderLibrary, SavesCopiesWithoutReplacingAnything)
{
    TestKit::TemporaryFolder root;
    const auto library = PicturesFolderLibrary::makeDefault(Platform::Paths::inside(root.path()));
    const QString pictures = root.filePath(QStringLiteral("Pictures"));
    writePicture(root.filePath(QStringLiteral("out/meme.jpg")), "first");
    writePicture(root.filePath(QStringLiteral("out/meme.mp4")), "video");
    writePicture(root.filePath(QStringLiteral("out/README")), "no extension");

    runSync(library->save(QUrl::fromLocalFile(root.filePath(QStringLiteral("out/meme.jpg"))), false));
    // Overwriting the source between saves shows that each save copies the content as it is at
    // that moment.
    writePicture(root.filePath(QStringLiteral("out/meme.jpg")), "second");
    runSync(library->save(QUrl::fromLocalFile(root.filePath(QStringLiteral("out/meme.jpg"))), false));
    // Taking "meme 3.jpg" by hand forces the next copy past it to "meme 4.jpg", leaving that file
    // untouched.
    writePicture(pictures + QStringLiteral("/meme 3.jpg"), "someone else's");
    runSync(library->save(QUrl::fromLocalFile(root.filePath(QStringLiteral("out/meme.jpg"))), false));
    runSync(library->save(QUrl::fromLocalFile(root.filePath(QStringLiteral("out/meme.mp4"))), true));
    // A name without an extension gets its number at the very end: README, then README 2.
    runSync(library->save(QUrl::fromLocalFile(root.filePath(QStringLiteral("out/README"))), false));
    runSync(library->save(QUrl::fromLocalFile(root.filePath(QStringLiteral("out/README"))), false));

    // No half-written file is left behind under its temporary name.
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"README", "README 2", "meme 2.jpg", "meme 3.jpg", "meme 4.jpg", "meme.jpg", "meme.mp4"}));
    // The first copy keeps its content even though the source changed later.
    EXPECT_EQ(contentOf(pictures + QStringLiteral("/meme.jpg")), "first");
    EXPECT_EQ(contentOf(pictures + QStringLiteral("/meme 2.jpg")), "second");
    EXPECT_EQ(contentOf(pictures + QStringLiteral("/meme 3.jpg")), "someone else's");
    EXPECT_EQ(contentOf(pictures + QStringLiteral("/meme 4.jpg")), "second");
}

TEST(PicturesFolderLibrary, FailuresAddNothing)
{
    TestKit::TemporaryFolder root;
    PicturesFolderLibrary library(root.filePath(QStringLiteral("Pictures")));
    EXPECT_THROW(runSync(library.save(QUrl::fromLocalFile(root.filePath(QStringLiteral("missing.jpg"))), false)),
                 Platform::FileError);
    EXPECT_THROW(runSync(library.save(QUrl(QStringLiteral("https://example.com/a.jpg")), false)), Platform::FileError);
    // A folder is refused as a source just like a missing file or a web address.
    EXPECT_THROW(runSync(library.save(QUrl::fromLocalFile(root.path()), false)), Platform::FileError);
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("Pictures"))).isEmpty());

    writePicture(root.filePath(QStringLiteral("a.jpg")), "a");
    // An empty destination path fails even for a readable source.
    PicturesFolderLibrary nowhere{QString()};
    EXPECT_THROW(runSync(nowhere.save(QUrl::fromLocalFile(root.filePath(QStringLiteral("a.jpg"))), false)),
                 Platform::FileError);
}
