/*
 * Tests `FolderConversation` in several ways. `candidateName` numbers names that are taken,
 * `insertAttachment` copies each file on another thread under a free name, and missing or
 * non-local sources reach the completion as `Support::Error`. `copyIn` keeps alternate names
 * inside the conversation folder and gives every copy the same permissions. Completions arrive on
 * worker threads, so they record into the shared `Finished` record under its mutex and release its
 * semaphore once each. The test thread waits on that semaphore before reading any list.
 */
#include "Parlor/Host/FolderConversation.h"
#include "Support/Errors.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Parlor::FolderConversation;

// Writes the bytes to a file under the given name, which may include a subfolder, and returns the
// full path used as a copy source.
QString writeFile(const TestKit::TemporaryFolder& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Collects what the asynchronous completions and the path callback report, so the test thread can
// check it after waiting.
struct Finished {
    // Released once per completion; `tryAcquire(2, …)` waits for both attachments to finish.
    QSemaphore done;
    // Guards the lists below, because completions and the path callback run on threads other than
    // the test's.
    QMutex mutex;
    QList<std::exception_ptr> errors;
    QList<QString> paths;
    QList<QThread*> threads;
};

TEST(FolderConversation, NumbersNamesThatAreTaken)
{
    // Attempt 1 keeps the name as given. From attempt 2 on, the number goes before the extension,
    // and before the whole of `.tar.gz`, as the last case shows.
    EXPECT_EQ(FolderConversation::candidateName("meme.jpg", 1), "meme.jpg");
    EXPECT_EQ(FolderConversation::candidateName("meme.jpg", 2), "meme-2.jpg");
    EXPECT_EQ(FolderConversation::candidateName("meme", 3), "meme-3");
    EXPECT_EQ(FolderConversation::candidateName("meme.tar.gz", 2), "meme-2.tar.gz");
}

TEST(FolderConversation, CopiesEachAttachmentOffTheMainThreadUnderAFreeName)
{
    TestKit::TemporaryFolder sources;
    TestKit::TemporaryFolder conversationFolder;
    Finished finished;
    // The second argument is called with the path of each finished copy; the test only counts
    // these calls.
    auto conversation = std::make_shared<FolderConversation>(conversationFolder.path(), [&](const QString& path) {
        QMutexLocker lock(&finished.mutex);
        finished.paths.append(path);
    });
    // Two renders, each its own folder, both named meme.jpg.
    sources.dir().mkpath("a");
    sources.dir().mkpath("b");
    const QString first = writeFile(sources, "a/meme.jpg", "first");
    const QString second = writeFile(sources, "b/meme.jpg", "second");

    // Both sources share the name `meme.jpg`, so whichever copy lands second must take a numbered
    // name instead of overwriting the first.
    for (const QString& source : {first, second}) {
        conversation->insertAttachment(QUrl::fromLocalFile(source), std::nullopt, [&](std::exception_ptr error) {
            QMutexLocker lock(&finished.mutex);
            finished.errors.append(error);
            finished.threads.append(QThread::currentThread());
            finished.done.release();
        });
    }
    // Waits at most ten seconds for both completions, so a lost completion fails the test instead
    // of hanging it.
    ASSERT_TRUE(finished.done.tryAcquire(2, 10000));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(finished.errors[i]);
        // Each completion ran on a thread other than the test's, which shows the copy happened off
        // the calling thread.
        EXPECT_NE(finished.threads[i], QThread::currentThread());
    }
    QStringList names = QDir(conversationFolder.path()).entryList(QDir::Files);
    names.sort();
    // Sorted because which copy finished first, and so which one got the plain name, depends on
    // scheduling.
    EXPECT_EQ(names, (QStringList{"meme-2.jpg", "meme.jpg"}));
    EXPECT_EQ(finished.paths.size(), 2);
    // Nothing overwritten: both contents are there.
    QStringList contents;
    for (const QString& name : names) {
        QFile file(QDir(conversationFolder.path()).filePath(name));
        file.open(QIODevice::ReadOnly);
        contents.append(QString::fromLatin1(file.readAll()));
    }
    // Sorted for the same reason: either source may have ended up as `meme-2.jpg`.
    contents.sort();
    EXPECT_EQ(contents, (QStringList{"first", "second"}));
}

TEST(FolderConversation, AMissingFileReachesTheCompletionAsAnError)
{
    TestKit::TemporaryFolder conversationFolder;
    Finished finished;
    // No path callback is passed, since this test looks only at the errors.
    auto conversation = std::make_shared<FolderConversation>(conversationFolder.path(), nullptr);
    // A local path that does not exist and a remote https URL; each must fail instead of producing
    // a file.
    for (const QUrl& file : {QUrl::fromLocalFile(conversationFolder.filePath("gone.jpg")), QUrl("https://example.com/a.jpg")}) {
        conversation->insertAttachment(file, std::nullopt, [&](std::exception_ptr error) {
            QMutexLocker lock(&finished.mutex);
            finished.errors.append(error);
            finished.done.release();
        });
    }
    ASSERT_TRUE(finished.done.tryAcquire(2, 10000));
    for (const auto& error : finished.errors) {
        ASSERT_TRUE(error);
        EXPECT_THROW(std::rethrow_exception(error), Support::Error);
    }
    // Hidden files are listed too, so a leftover partial copy would also fail this check.
    EXPECT_TRUE(QDir(conversationFolder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(FolderConversation, AnAlternateNameNeverLeavesTheFolder)
{
    TestKit::TemporaryFolder sources;
    TestKit::TemporaryFolder conversationFolder;
    auto conversation = std::make_shared<FolderConversation>(conversationFolder.path(), nullptr);
    // Calls `copyIn` directly with an alternate name that tries to climb out of the folder. The
    // copy must stay in the folder, and the name falls back to `attachment`.
    const QString copied = conversation->copyIn(writeFile(sources, "meme.jpg", "x"), "../escape.jpg");
    EXPECT_EQ(QFileInfo(copied).dir().absolutePath(), QDir(conversationFolder.path()).absolutePath());
    EXPECT_EQ(QFileInfo(copied).fileName(), "attachment");
}

} // namespace

TEST(FolderConversation, EveryAttachmentGetsTheSamePermissions)
{
    TestKit::TemporaryFolder sources;
    TestKit::TemporaryFolder conversationFolder;
    // Built on the stack with an empty callback; `copyIn` is called synchronously here, with no
    // completion involved.
    FolderConversation conversation(conversationFolder.path(), {});
    // The renderer's writers leave different permissions behind (a private GIF, a readable MP4).
    const QString gif = writeFile(sources, "meme.gif", "gif");
    const QString video = writeFile(sources, "meme.mp4", "mp4");
    // The two sources get different owner, group and other bits, so equal results can only come
    // from `copyIn` setting them.
    QFile::setPermissions(gif, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(video, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                     | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther);
    for (const QString& source : {gif, video}) {
        const QString copy = conversation.copyIn(source, QFileInfo(source).fileName());
        EXPECT_EQ(QFile::permissions(copy), FolderConversation::attachmentPermissions) << copy.toStdString();
    }
}
