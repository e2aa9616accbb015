/*
 * Tests MessagesComposition's static builders. It reads the version and key from bundle info, each
 * with a fallback. makeGraph builds the extension's object graph from a Deployment, reporting each
 * step by name to an optional callback and registering fonts before anything else. Folders come
 * from Platform::Paths and fall back to the temporary folder when they cannot be made.
 * makeComposer builds the composer over a finished graph.
 */
#include "DataLayer/Api/URLSessionMemeAPI.h"
#include "DataLayer/Creation/DraftRepositoryImpl.h"
#include "DataLayer/Creation/MediaRepositoryImpl.h"
#include "Parlor/Composition/MessagesComposition.h"
#include "Rendering/Fonts/FontRegistry.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Parlor::MessagesComposition;

// Builds a Deployment with loopback URLs, version "2.5" and a sample key, over the given paths and
// the shared session.
MessagesComposition::Deployment deploymentIn(const Platform::Paths& paths)
{
    return {QUrl("http://127.0.0.1:9/api/drollhub/v3/"), QStringLiteral("2.5"), QUrl("http://127.0.0.1:9/v1/"),
            QStringLiteral("sample-key"), paths, MessagesComposition::sharedSession()};
}

TEST(MessagesComposition, ReadsVersionAndKeyFromTheBundleWithFallbacks)
{
    // Each case holds bundle JSON and the version and key expected from it.
    const struct {
        const char* json;
        const char* version;
        const char* key;
    } cases[] = {
        {R"({})", "0", ""},
        {R"({"CFBundleShortVersionString": "2.5", "GiphyAPIKey": "k-123"})", "2.5", "k-123"},
        // Values that are not texts count as absent.
        {R"({"CFBundleShortVersionString": 3, "GiphyAPIKey": 7})", "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto bundle = Platform::BundleInfo::fromJson(c.json);
        // The version falls back to "0" and the key to an empty text whenever the value is missing
        // or is not a string.
        EXPECT_EQ(MessagesComposition::appVersion(bundle), c.version);
        EXPECT_EQ(MessagesComposition::giphyAPIKey(bundle), c.key);
    }
}

TEST(MessagesComposition, RegistersTheFontsFirstThenBuildsInOrder)
{
    TestKit::TemporaryFolder root;
    QStringList steps;
    bool fontsBeforeClient = false;
    // The callback records each step. When the "api" step comes, it also notes whether the fonts
    // are already registered, which shows they are registered before the API client is built.
    const auto graph = MessagesComposition::makeGraph(deploymentIn(Platform::Paths::inside(root.path())),
                                                      [&](const char* step) {
                                                          if (QByteArray(step) == "api")
                                                              fontsBeforeClient = Rendering::FontRegistry::isRegistered();
                                                          steps.append(QString::fromLatin1(step));
                                                      });
    // Eleven steps in a fixed order, with fonts first and the output directory last.
    EXPECT_EQ(steps, (QStringList{"fonts", "credentials", "api", "templateRepository", "media", "drafts", "stickers",
                                  "templates", "editor", "renderer", "outputDirectory"}));
    EXPECT_TRUE(fontsBeforeClient);

    // Anonymous: the store holds no credentials; the client carries the deployment's values.
    ASSERT_TRUE(graph.credentials);
    // With nothing stored, the credentials store holds std::nullopt: the graph starts anonymous.
    EXPECT_EQ(graph.credentials->credentials(), std::nullopt);
    EXPECT_EQ(graph.api->baseURL(), QUrl("http://127.0.0.1:9/api/drollhub/v3/"));
    EXPECT_EQ(graph.api->appVersion(), "2.5");
    EXPECT_TRUE(graph.templateRepository && graph.stickers && graph.templates && graph.editor && graph.renderer);
}

TEST(MessagesComposition, UsesTheStandardFoldersAndLeavesTheOutputFolderUnmade)
{
    TestKit::TemporaryFolder root;
    const Platform::Paths paths = Platform::Paths::inside(root.path());
    const auto graph = MessagesComposition::makeGraph(deploymentIn(paths));
    EXPECT_EQ(graph.media->cacheDirectory(), QDir(paths.caches()).filePath("TemplateMedia"));
    EXPECT_EQ(graph.drafts->root(), QDir(paths.applicationSupport()).filePath("Drafts"));
    // The output directory URL ends in "/", so it resolves as a folder.
    EXPECT_EQ(graph.outputDirectory, QUrl::fromLocalFile(QDir(paths.temporary()).filePath("Messages") + "/"));
    // makeGraph only names the output folder and does not create it.
    EXPECT_FALSE(QFileInfo::exists(QDir(paths.temporary()).filePath("Messages")));
}

TEST(MessagesComposition, FallsBackToTheTemporaryFolderWhenStandardFoldersCannotBeMade)
{
    TestKit::TemporaryFolder root;
    // Application Support and Caches sit under a plain file: they can never be made.
    QFile blocker(root.filePath("blocker"));
    // An empty plain file called "blocker" means no folder can ever be made under that path.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString tmp = root.filePath("tmp");
    // Application Support, Caches and Documents all lie under the blocker. Only the temporary
    // folder and the group folder can be made.
    const Platform::Paths paths({root.filePath("blocker/Application Support"), root.filePath("blocker/Caches"), tmp,
                                 root.filePath("blocker/Documents"), root.filePath("group")});

    const auto graph = MessagesComposition::makeGraph(deploymentIn(paths));
    // The media cache falls back to the temporary folder itself, and drafts fall back to its
    // Drafts subfolder. The graph is still complete.
    EXPECT_EQ(graph.media->cacheDirectory(), tmp);
    EXPECT_EQ(graph.drafts->root(), QDir(tmp).filePath("Drafts"));
    ASSERT_TRUE(graph.editor);
}

TEST(MessagesComposition, MakesTheComposerOverTheGraph)
{
    TestKit::TemporaryFolder root;
    const auto composer =
        MessagesComposition::makeComposer(MessagesComposition::makeGraph(deploymentIn(Platform::Paths::inside(root.path()))));
    ASSERT_TRUE(composer);
    // A fresh composer starts on the memes kind, in the loading state.
    EXPECT_EQ(composer->kindName(), "memes");
    EXPECT_EQ(composer->stateKindName(), "loading");
}

} // namespace
