#include "Platform/Files.h"
#include "Platform/Paths.h"
#include "Support/Kit/TemporaryFolder.h"
#include "FileMode.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Platform;


TEST(Files, NewFoldersArePrivateAndFilesAreReplacedWhole)
{
    TestKit::TemporaryFolder root;
    const QString file = root.filePath("a/b/state.json");
    Files::writeAtomically(file, "one");
    Files::writeAtomically(file, "two");
    EXPECT_EQ(Files::read(file), QByteArray("two"));
    EXPECT_EQ(fileMode(file), privateFileMode);
    EXPECT_EQ(fileMode(root.filePath("a")), privateFolderMode);
    EXPECT_EQ(fileMode(root.filePath("a/b")), privateFolderMode);
    EXPECT_EQ(root.dir().entryList(QDir::Files | QDir::Hidden).size(), 0) << "no temporary file left behind";

    EXPECT_EQ(Files::read(root.filePath("missing")), std::nullopt);
    EXPECT_EQ(Files::read(root.filePath("a")), std::nullopt) << "a folder is not a file";
    EXPECT_TRUE(Files::remove(file));
    EXPECT_TRUE(Files::remove(file)) << "already gone";

    Files::writeAtomically(root.filePath("plain"), "x");
    EXPECT_THROW(Files::makePrivateFolder(root.filePath("plain")), FileError);
    EXPECT_THROW(Files::writeAtomically(root.filePath("plain/inside"), "x"), FileError);
}

TEST(Files, PlainFileNames)
{
    struct Case {
        QString name;
        bool plain;
    };
    const Case cases[] = {
        {"photo.jpg", true}, {"..hidden", true}, {"a b", true}, {"", false}, {".", false}, {"..", false},
        {"../x", false}, {"a/b", false}, {"/etc", false}, {"a\\b", false}, {QString("a") + QChar(0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Files::isPlainFileName(c.name), c.plain) << c.name.toStdString();
}

TEST(Paths, InsideOneFolderAndGroupRootFromTheEnvironment)
{
    const Paths paths = Paths::inside("/x/y");
    EXPECT_EQ(paths.applicationSupport(), "/x/y/Application Support");
    EXPECT_EQ(paths.caches(), "/x/y/Caches");
    EXPECT_EQ(paths.temporary(), "/x/y/tmp");
    EXPECT_EQ(paths.legacyDocuments(), "/x/y/Documents");
    EXPECT_EQ(paths.groupRoot(), "/x/y/group.lumeri.meme");

    qputenv(Paths::groupRootVariable, "/shared/group");
    const Paths standard = Paths::standard();
    qunsetenv(Paths::groupRootVariable);
    EXPECT_EQ(standard.groupRoot(), "/shared/group");
    EXPECT_TRUE(standard.temporary().startsWith(standard.caches()));
    EXPECT_TRUE(Paths::standard().groupRoot().endsWith("/daduzed/group.lumeri.meme"));
}
