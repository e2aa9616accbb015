/*
 * Runs the built service program as a child process and checks the exit code, the standard error
 * and the JSON file it writes. Each run writes the request into the fixture's temporary folder and
 * starts the program there with loopback HTTP allowed, a download folder, an output path, any
 * extra options and the request path last. It then waits up to thirty seconds and reads back what
 * the run left. One scripted loopback server is shared by all the cases of a loop, so its request
 * log keeps growing from case to case. Other tests cover delivery with and without an attachment,
 * refused input, an address that is not fetched and the help text.
 */
#include "MediaBytes.h"
#include "ServedMedia.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace HeraldTesting;

namespace {

// What one run left behind. json stays empty when no output file was written or the file did not
// hold a JSON object. The refusal test relies on that to see that nothing was delivered.
struct Outcome {
    int exitCode = -1;
    QJsonObject json;
    QByteArray standardError;
};

class HeraldServiceProcessTest : public ::testing::Test {
protected:
    // The default download folder, always given as an absolute path. The success test also lists
    // it to see which files a run kept.
    QString downloads() const { return root.filePath(QStringLiteral("downloads")); }

    // Runs in `root`, with the download folder given as it is (relative to `root` or absolute).
    Outcome runService(const QByteArray& request, QStringList extraArguments = {}, const QString& downloadFolder = {})
    {
        // Both files sit in `root`, so every run of one test reuses the same two paths.
        const QString requestPath = root.filePath(QStringLiteral("request.json"));
        const QString outputPath = root.filePath(QStringLiteral("delivered.json"));
        // A run that writes no output must not leave the previous run's JSON to be read back,
        // since the loops call this several times in one folder.
        QFile::remove(outputPath);
        QFile file(requestPath);
        // EXPECT rather than ASSERT, because a fatal assertion cannot return an Outcome. A failed
        // open is reported, and the run still goes ahead.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(request);
        file.close();

        QProcess process;
        process.setProgram(QStringLiteral(HERALD_SERVICE_PATH));
        process.setWorkingDirectory(root.path());
        // An empty downloadFolder falls back to the absolute downloads(). A relative one such as
        // "./downloads" is resolved by the program against the working directory set just above,
        // which is `root`, so both forms point at the same folder.
        process.setArguments(QStringList{QStringLiteral("--allow-loopback-http"), QStringLiteral("--download-folder"),
                                         downloadFolder.isEmpty() ? downloads() : downloadFolder,
                                         QStringLiteral("--output"), outputPath}
                             + extraArguments + QStringList{requestPath});
        process.start();
        // On a timeout this records a failure, but the exit code, standard error and output are
        // still read below.
        EXPECT_TRUE(process.waitForFinished(30000));
        Outcome outcome{process.exitCode(), {}, process.readAllStandardError()};
        QFile output(outputPath);
        // fromJson gives a null document for malformed text, and its object() is then empty.
        if (output.open(QIODevice::ReadOnly))
            outcome.json = QJsonDocument::fromJson(output.readAll()).object();
        return outcome;
    }

    // Every field but userInfo is fixed. The success test checks those same four strings back in
    // the delivered JSON.
    QByteArray requestFor(const QJsonObject& userInfo) const
    {
        return QJsonDocument(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("N1")},
                                         {QStringLiteral("title"), QStringLiteral("Fresh meme")},
                                         {QStringLiteral("subtitle"), QStringLiteral("from a friend")},
                                         {QStringLiteral("body"), QStringLiteral("Look at this")},
                                         {QStringLiteral("userInfo"), userInfo}})
            .toJson();
    }

    TestKit::TemporaryFolder root;
};

// Puts the URL under custom, then att, under the key "1" of the userInfo.
QJsonObject attachmentAt(const QUrl& url)
{
    return QJsonObject{
        {QStringLiteral("custom"),
         QJsonObject{{QStringLiteral("att"), QJsonObject{{QStringLiteral("1"), url.toString()}}}}}};
}

} // namespace

TEST_F(HeraldServiceProcessTest, WritesTheDeliveredContentAndExitsZero)
{
    // Each script call answers one method and path. Requests for paths that were never scripted
    // are not used here.
    TestKit::LoopbackServer server;
    server.script("GET", "/meme.jpg", servedMedia(200, "image/gif", gifBytes()));
    server.script("GET", "/gone.gif", servedMedia(404, "text/plain", "missing"));
    server.script("GET", "/mislabelled.png", servedMedia(200, "image/png", gifBytes()));
    // requests is the server's total after the case, not that case's own count. "attached" brings
    // it to 1 and "not found" adds a fetch to make 2. "nothing named" fetches nothing and stays at
    // 2. The mislabelled GIF makes 3 and the relative-folder case makes 4.
    const struct {
        const char* name;
        QJsonObject userInfo;
        std::optional<QString> type; // the attachment's, when one is made
        qsizetype requests;
        QString downloadFolder;
    } cases[] = {
        {"attached", attachmentAt(server.url("/meme.jpg")), QStringLiteral("gif"), 1, {}},
        {"not found", attachmentAt(server.url("/gone.gif")), std::nullopt, 2, {}},
        {"nothing named", QJsonObject{{QStringLiteral("aps"), QJsonObject{}}}, std::nullopt, 2, {}},
        // The bytes decide the type, and the name follows them.
        {"served as PNG, a GIF", attachmentAt(server.url("/mislabelled.png")), QStringLiteral("gif"), 3, {}},
        // The delivered content names its file absolutely, though the folder was given relative.
        {"relative folder", attachmentAt(server.url("/meme.jpg")), QStringLiteral("gif"), 4,
         QStringLiteral("./downloads")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty c.downloadFolder leaves runService to pass the absolute default.
        const Outcome outcome = runService(requestFor(c.userInfo), {}, c.downloadFolder);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError.constData();
        EXPECT_EQ(outcome.json.value(QStringLiteral("identifier")).toString(), QStringLiteral("N1"));
        EXPECT_EQ(outcome.json.value(QStringLiteral("title")).toString(), QStringLiteral("Fresh meme"));
        EXPECT_EQ(outcome.json.value(QStringLiteral("subtitle")).toString(), QStringLiteral("from a friend"));
        EXPECT_EQ(outcome.json.value(QStringLiteral("body")).toString(), QStringLiteral("Look at this"));
        // The total is cumulative, so a case that fetched when it should not have shifts every
        // later case's count too.
        EXPECT_EQ(server.requests().size(), c.requests);
        const QJsonArray attachments = outcome.json.value(QStringLiteral("attachments")).toArray();
        // Every case starts with an empty folder because the success path deletes its file at the
        // end. Any file seen here is therefore this case's.
        const QStringList files = QDir(downloads()).entryList(QDir::Files);
        if (!c.type) {
            EXPECT_TRUE(attachments.isEmpty());
            // A failed fetch must leave no partial or empty file behind.
            EXPECT_EQ(files, QStringList{});
            continue;
        }
        ASSERT_EQ(attachments.size(), 1);
        const QJsonObject attachment = attachments[0].toObject();
        EXPECT_EQ(attachment.value(QStringLiteral("identifier")).toString(), QStringLiteral("meme"));
        EXPECT_EQ(attachment.value(QStringLiteral("type")).toString(), *c.type);
        const QString file = attachment.value(QStringLiteral("file")).toString();
        EXPECT_TRUE(QFileInfo(file).isAbsolute()) << file.toStdString();
        // This holds even in the relative-folder case, because downloads() is the absolute form of
        // the same folder.
        EXPECT_TRUE(file.startsWith(downloads() + QLatin1Char('/'))) << file.toStdString();
        // The URL paths end in .jpg and .png, so the .gif suffix shows that the name comes from
        // the sniffed bytes.
        EXPECT_TRUE(file.endsWith(QStringLiteral(".gif")));
        QFile delivered(file);
        ASSERT_TRUE(delivered.open(QIODevice::ReadOnly));
        EXPECT_EQ(delivered.readAll(), gifBytes());
        // Removing the file keeps the folder empty for the next case's file-list check.
        delivered.remove();
    }
}

// Each case must fail with exit status 1, write no output file and explain itself on standard
// error.
TEST_F(HeraldServiceProcessTest, RefusesBadInputWithExitOne)
{
    const struct {
        const char* name;
        QByteArray request;
        QStringList arguments;
    } cases[] = {
        {"not JSON", "{", {}},
        {"no identifier", R"({"title": "T"})", {}},
        {"bad deadline", requestFor({}), {QStringLiteral("--deadline"), QStringLiteral("soon")}},
    };
    for (const auto& c : cases) {
        // "bad deadline" sends a valid request, so only the unparseable --deadline value can cause
        // the refusal.
        const Outcome outcome = runService(c.request, c.arguments);
        EXPECT_EQ(outcome.exitCode, 1) << c.name;
        // The output path is removed before each run, so an empty object here means nothing was
        // written.
        EXPECT_TRUE(outcome.json.isEmpty()) << c.name;
        EXPECT_FALSE(outcome.standardError.isEmpty()) << c.name;
    }
}

TEST_F(HeraldServiceProcessTest, SaysWhyARefusedAddressIsNotFetched)
{
    // Not loopback, so never fetched: the notification goes out without it, and standard error says why.
    const Outcome outcome = runService(requestFor(attachmentAt(QUrl(QStringLiteral("http://203.0.113.7/meme.gif")))));
    // A refused address is not an error of the run. The notification is still delivered, exit
    // status 0.
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.json.value(QStringLiteral("attachments")).toArray().isEmpty());
    EXPECT_TRUE(outcome.standardError.contains("http://203.0.113.7/meme.gif")) << outcome.standardError.constData();
    // Only checks that the reason names https somewhere, not its exact wording.
    EXPECT_TRUE(outcome.standardError.contains("https")) << outcome.standardError.constData();
}

TEST_F(HeraldServiceProcessTest, HelpDocumentsTheRequestFormat)
{
    QProcess process;
    // Started with no request or output path at all; --help alone must be enough to exit 0.
    process.start(QStringLiteral(HERALD_SERVICE_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray help = process.readAllStandardOutput();
    // The keys are searched for with their quotes, so a bare word in the prose does not count.
    // "Exit status" must appear as written.
    for (const char* key : {"\"identifier\"", "\"title\"", "\"subtitle\"", "\"body\"", "\"userInfo\"", "\"att\"",
                            "\"custom\"", "\"attachments\"", "Exit status"})
        EXPECT_TRUE(help.contains(key)) << key << "\n" << help.constData();
}
