/*
 * Runs the courier share program as a child process inside a per-test temporary folder and checks
 * what it leaves behind. Each run points the group root and the XDG folders into that folder, so
 * the program's output can be inspected there. The run's exit status and output streams come back
 * as an Outcome. The shared folder is then read with stored(), and any cache files the program
 * left are found with leftOver(). Each case clears the shared folder first, so a case sees only
 * the files from its own run.
 */
#include "Courier/Fixtures/Media.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// What one run of the program produced, with both output streams read after it ended.
struct Outcome {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Every path the tests use derives from root, so each test starts from an empty tree.
class CourierShareProcessTest : public ::testing::Test {
protected:
    // This sits under the group root that share() passes as DADUZED_GROUP_ROOT, so the program's
    // stored items land here.
    QString sharedFolder() const { return root.filePath(QStringLiteral("group/Library/Caches/Shared")); }
    // Given to the program as XDG_CACHE_HOME, so leftOver() looks exactly where the program keeps
    // its own caches.
    QString caches() const { return root.filePath(QStringLiteral("cache")); }
    QString linkFile() const { return root.filePath(QStringLiteral("link.txt")); }

    // The name is relative to root, which is also the program's working directory, so the cases
    // can pass bare file names as arguments.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    Outcome share(const QStringList& arguments)
    {
        // The program inherits the test's environment, except that its group, cache, data and
        // config folders are redirected into root.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DADUZED_GROUP_ROOT"), root.filePath(QStringLiteral("group")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), caches());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        // Dropping the display variables makes the program run without a display; the "no display
        // and no destination" case relies on this.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(root.path());
        process.setProgram(QStringLiteral(COURIER_SHARE_PATH));
        process.setArguments(arguments);
        process.start();
        // A run longer than 30 s fails this expectation, but the exit code and outputs are still
        // read and returned.
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // Only plain files directly in the shared folder are listed; subfolders are not.
    QStringList stored() const { return QDir(sharedFolder()).entryList(QDir::Files); }

    // Files the program left in its own caches (movie copies, lent files).
    QStringList leftOver() const
    {
        QStringList files;
        // Hidden files and nested folders are included, so a temporary copy in any of them still
        // counts as left over.
        QDirIterator it(caches(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    TestKit::TemporaryFolder root;
};

} // namespace

// Each case shares one file. It must exit with 0, write one link to the link file and print the
// same text, and store exactly one file with the original bytes.
TEST_F(CourierShareProcessTest, StoresTheChosenFileAndRecordsTheLink)
{
    const QByteArray png = CourierTesting::pngBytes(8, 6, Qt::blue);
    write(QStringLiteral("photo.png"), png);
    // "animation" and "clip" have no extension, so their type must come from the content, e.g.
    // "clip" is stored as mov. "clip.MP4" is stored with the lowercase extension mp4.
    write(QStringLiteral("animation"), CourierTesting::gifBytes());
    write(QStringLiteral("clip"), CourierTesting::movieBytes());
    write(QStringLiteral("clip.MP4"), CourierTesting::movieBytes());

    const struct {
        const char* file;
        const char* destination;
        const char* extension;
        QByteArray bytes;
    } cases[] = {
        {"photo.png", "meme", "png", png},
        {"animation", "chat", "gif", CourierTesting::gifBytes()},
        {"clip", "meme", "mov", CourierTesting::movieBytes()},
        {"clip.MP4", "meme", "mp4", CourierTesting::movieBytes()},
    };
    // The link holds an uppercase hexadecimal identifier grouped 8-4-4-4-12 and the destination,
    // and it ends with exactly one newline.
    const QRegularExpression linkPattern(QStringLiteral(
        "^daduzed://share/([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\\?to=(meme|chat)\\n$"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QDir(sharedFolder()).removeRecursively();
        const Outcome outcome = share({QString::fromLatin1(c.file), QStringLiteral("--destination"),
                                       QString::fromLatin1(c.destination), QStringLiteral("--link-file"), linkFile()});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError.toStdString();

        QFile link(linkFile());
        ASSERT_TRUE(link.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(link.readAll());
        const auto match = linkPattern.match(written);
        ASSERT_TRUE(match.hasMatch()) << written.toStdString();
        EXPECT_EQ(match.captured(2), QString::fromLatin1(c.destination));
        EXPECT_EQ(QString::fromUtf8(outcome.standardOutput), written);

        // The stored name is identifier.destination.extension, e.g. the GIF case expects
        // "<identifier>.chat.gif".
        const QString name = match.captured(1) + u'.' + QString::fromLatin1(c.destination) + u'.'
            + QString::fromLatin1(c.extension);
        EXPECT_EQ(stored(), QStringList{name});
        QFile item(sharedFolder() + u'/' + name);
        ASSERT_TRUE(item.open(QIODevice::ReadOnly));
        EXPECT_EQ(item.readAll(), c.bytes);
        EXPECT_EQ(leftOver(), QStringList());
    }
}

// The expected statuses are 1 for bad arguments or missing files, 2 when nothing usable can be
// stored, and 3 when an item is stored but its link cannot be written. A mismatching explicit type
// still stores the file and exits with 0.
TEST_F(CourierShareProcessTest, RefusalsAndFailuresHaveTheirOwnStatus)
{
    write(QStringLiteral("photo.png"), CourierTesting::pngBytes(4, 4, Qt::red));
    write(QStringLiteral("clip.mov"), CourierTesting::movieBytes());
    write(QStringLiteral("notes.png"), "just words, whatever the name says");
    // A folder given as the link file means the link cannot be written there, while the item
    // itself is still stored.
    QDir().mkpath(root.filePath(QStringLiteral("a-folder")));

    const struct {
        const char* name;
        QStringList arguments;
        int exitCode;
        int storedItems;
    } cases[] = {
        {"a video cannot go to a chat", {"clip.mov", "--destination", "chat", "--link-file", "link.txt"}, 2, 0},
        {"nothing usable", {"notes.png", "--destination", "meme", "--link-file", "link.txt"}, 2, 0},
        {"the link cannot be handed over", {"photo.png", "--destination", "meme", "--link-file", "a-folder"}, 3, 1},
        {"an explicit type that does not fit the bytes",
         {"--type", "image/gif", "photo.png", "--destination", "meme", "--link-file", "link.txt"}, 0, 1},
        {"a missing file", {"missing.png", "--destination", "meme"}, 1, 0},
        {"an unknown destination", {"photo.png", "--destination", "feed"}, 1, 0},
        {"an unknown type", {"--type", "image/no-such-thing", "photo.png", "--destination", "meme"}, 1, 0},
        {"no display and no destination", {"photo.png"}, 1, 0},
        {"no files", {"--destination", "meme"}, 1, 0},
    };
    // Only "meme" is accepted here, because every case that stores an item shares it to meme.
    const QRegularExpression linkLine(QStringLiteral("^daduzed://share/[0-9A-F-]{36}\\?to=meme\\n$"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(sharedFolder()).removeRecursively();
        const Outcome outcome = share(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.standardError.toStdString();
        EXPECT_EQ(stored().size(), c.storedItems);
        EXPECT_EQ(leftOver(), QStringList());
        // Every stored item's link is printed on its own line, also when it could not be handed over.
        if (c.storedItems > 0)
            EXPECT_TRUE(linkLine.match(QString::fromUtf8(outcome.standardOutput)).hasMatch())
                << outcome.standardOutput.toStdString();
        else
            EXPECT_EQ(outcome.standardOutput, QByteArray());
    }
}

TEST_F(CourierShareProcessTest, HelpTellsTheExitStatusesAndTheSettings)
{
    const Outcome outcome = share({QStringLiteral("--help")});
    EXPECT_EQ(outcome.exitCode, 0);
    const QString help = QString::fromUtf8(outcome.standardOutput);
    // The digits are matched with a trailing space, so that they stand for entries of the exit
    // status list.
    for (const char* expected : {"Exit status", "0 ", "1 ", "2 ", "3 ", "DADUZED_GROUP_ROOT", "DADUZED_API_SERVER"})
        EXPECT_TRUE(help.contains(QLatin1String(expected))) << expected << "\n" << help.toStdString();
}
