/*
 * Tests the draft store, which keeps each draft as a folder under a Drafts root and reads the old
 * app's upload queue from a Documents folder. Drafts are saved as document.json inside the draft
 * folder. That folder is also the draft's asset directory, and listing reads every folder back and
 * sorts by creation date. The old app's drafts come from a keyed archive plus the media files
 * beside it. Dismissals are kept in a JSON list under the Drafts root, so they persist across
 * store instances. Posted drafts are blocked only in the memory of one store instance.
 */
#include "DataLayer/Creation/DraftRepositoryImpl.h"

#include "DataLayer/Archive/KeyedArchiveWriter.h"
#include "Platform/Paths.h"
#include "Support/Ids.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using DataLayer::DraftRepositoryImpl;
using Domain::LegacyDraft;
using Domain::MemeDocument;
using TestKit::KeyedArchiveWriter;
using TestKit::runSync;
using Ref = KeyedArchiveWriter::Ref;

namespace {

// Builds a draft with a fresh random id and the given creation time in seconds. The caption text
// includes that time, so two drafts never compare equal.
MemeDocument document(double createdAt)
{
    MemeDocument doc{QUuid::createUuid(), Domain::MemeBackground::photo(QStringLiteral("background.jpg")),
                     Domain::MemeStyle::freeform, {}, Support::Date{createdAt}, std::nullopt, std::nullopt};
    doc.addText(QStringLiteral("caption at %1").arg(createdAt));
    return doc;
}

// Creates the parent folders before writing. ASSERT_TRUE can only be used here because the
// function returns void; a failed open ends just this helper, not the test.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class DraftRepositoryTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    QString root = folder.filePath(QStringLiteral("Drafts"));
    QString legacy = folder.filePath(QStringLiteral("Documents"));
    DraftRepositoryImpl store{root, legacy};

    QString documentFile(const QUuid& id) const
    {
        // Draft files sit at <root>/<id text>/document.json, so this mirrors the store's layout in
        // order to plant damaged files.
        return root + u'/' + Support::Ids::text(id) + QStringLiteral("/document.json");
    }
};

TEST_F(DraftRepositoryTest, ListsReadableDraftsNewestFirst)
{
    // An empty or missing root lists no drafts rather than failing.
    EXPECT_TRUE(runSync(store.documents()).isEmpty());

    const MemeDocument ten = document(36000);
    const MemeDocument noon = document(43200);
    const MemeDocument eleven = document(39600);
    for (const MemeDocument& doc : {ten, noon, eleven})
        runSync(store.save(doc));
    // A damaged draft, a draft folder holding only assets and a stray file are all left out.
    write(documentFile(QUuid::createUuid()), "{\"id\": ");
    // Creates an empty draft folder with no document.json in it, as shown by the assets test
    // below.
    store.assetsDirectory(QUuid::createUuid());
    write(root + QStringLiteral("/notes.txt"), "x");

    // Saved out of order with createdAt 36000, 43200 and 39600, the drafts come back newest first:
    // noon (43200), eleven (39600), ten (36000).
    EXPECT_EQ(runSync(store.documents()), (QList<MemeDocument>{noon, eleven, ten}));

    MemeDocument edited = noon;
    edited.addText(QStringLiteral("more"));
    runSync(store.save(edited));
    // Saving the same id again replaces the stored draft. Its createdAt is unchanged, so it keeps
    // first place.
    EXPECT_EQ(runSync(store.documents()).first(), edited);
}

TEST_F(DraftRepositoryTest, AssetsFolderIsTheDraftsFolder)
{
    const QUuid id = QUuid::createUuid();
    const QUrl assets = store.assetsDirectory(id);
    // Asking for the asset directory creates it on disk.
    EXPECT_TRUE(QFileInfo(assets.toLocalFile()).isDir());
    EXPECT_EQ(QDir(assets.toLocalFile()).absolutePath(), QDir(root + u'/' + Support::Ids::text(id)).absolutePath());
    // Repeated calls for one id give the same URL.
    EXPECT_EQ(store.assetsDirectory(id), assets);
}

TEST_F(DraftRepositoryTest, PostedDraftsStayGoneForTheLifeOfTheStore)
{
    const MemeDocument doc = document(1000);
    runSync(store.save(doc));
    write(store.assetsDirectory(doc.id).toLocalFile() + QStringLiteral("background.jpg"), "jpeg");

    // Removes the whole draft folder, assets included, and remembers the id.
    runSync(store.discardPosted(doc.id));
    EXPECT_FALSE(QDir(root + u'/' + Support::Ids::text(doc.id)).exists());
    // The same store then refuses to save that id, so no document.json reappears.
    runSync(store.save(doc));
    EXPECT_FALSE(QFile::exists(documentFile(doc.id)));
    EXPECT_TRUE(runSync(store.documents()).isEmpty());

    // Deleting what is not there reports nothing.
    runSync(store.deleteDraft(QUuid::createUuid()));

    // The posted-id block lives only in the store instance: a new store over the same root accepts
    // the draft again.
    DraftRepositoryImpl relaunched(root, legacy);
    runSync(relaunched.save(doc));
    EXPECT_EQ(runSync(relaunched.documents()), QList<MemeDocument>{doc});
    runSync(relaunched.deleteDraft(doc.id));
    EXPECT_TRUE(runSync(relaunched.documents()).isEmpty());
}

// An archive as the old app wrote it: the root array of upload contexts, with an account among them.
QByteArray legacyArchive()
{
    // Only the video, photo and plain records appear in the listing. The account and the bare
    // string are not upload records. gone-4 names a missing file, noId has no identifier, and
    // escape-5's media path climbs out of the legacy folder.
    KeyedArchiveWriter w;
    const auto text = [&](const char* value) { return w.string(QString::fromUtf8(value)); };
    const Ref video = w.object(QStringLiteral("JQUploadMemeRequestContext"), {
        {QStringLiteral("_identifier"), text("video-1")},
        {QStringLiteral("_tagIds"), w.array({w.integer(3), w.integer(9)})},
        {QStringLiteral("_isPrivate"), true},
        {QStringLiteral("_creatableMemeId"), qint64(42)},
        {QStringLiteral("_mediaType"), text("video")},
        {QStringLiteral("_caption"), text("look")},
        {QStringLiteral("_memeText"), text("TOP BOTTOM")},
        {QStringLiteral("_mediaFileName"), text("clip.mp4")},
        {QStringLiteral("_previewImageFileName"), text("clip.jpg")},
    });
    const Ref photo = w.object(QStringLiteral("JQUploadMemeRequestContext"), {
        {QStringLiteral("_identifier"), text("photo-2")},
        {QStringLiteral("_creatableMemeId"), qint64(0)},
        {QStringLiteral("_mediaType"), text("photo")},
        {QStringLiteral("_mediaFileName"), text("photo.jpg")},
        {QStringLiteral("_previewImageFileName"), text("gone.jpg")},
    });
    const Ref plain = w.object(QStringLiteral("JQUploadMemeRequestContext"), {
        {QStringLiteral("_identifier"), text("plain-3")},
        {QStringLiteral("_creatableMemeId"), qint64(-4)},
        {QStringLiteral("_mediaFileName"), text("photo.jpg")},
        {QStringLiteral("_previewImageFileName"), text("../outside.jpg")},
    });
    const Ref mediaGone = w.object(QStringLiteral("JQUploadMemeRequestContext"), {
        {QStringLiteral("_identifier"), text("gone-4")},
        {QStringLiteral("_mediaFileName"), text("missing.jpg")},
    });
    const Ref noId = w.object(QStringLiteral("JQUploadMemeRequestContext"), {
        {QStringLiteral("_mediaFileName"), text("photo.jpg")},
    });
    const Ref escaping = w.object(QStringLiteral("JQUploadMemeRequestContext"), {
        {QStringLiteral("_identifier"), text("escape-5")},
        {QStringLiteral("_mediaFileName"), text("../secret.jpg")},
    });
    const Ref account = w.object(QStringLiteral("JQAccount"), {{QStringLiteral("_accountId"), text("77")}});
    return w.finish(w.array({video, account, photo, text("not a record"), plain, mediaGone, noId, escaping},
                            QStringLiteral("NSMutableArray")));
}

TEST_F(DraftRepositoryTest, ListsTheOldAppsDrafts)
{
    write(legacy + QStringLiteral("/cached-memes-12-13-18"), legacyArchive());
    write(legacy + QStringLiteral("/clip.mp4"), "movie");
    write(legacy + QStringLiteral("/clip.jpg"), "preview");
    write(legacy + QStringLiteral("/photo.jpg"), "photo");
    // Plants a real file one level above the legacy folder, so escape-5 is left out because of its
    // path, not because its file is missing.
    write(folder.filePath(QStringLiteral("secret.jpg")), "outside");

    const auto file = [&](const char* name) { return QUrl::fromLocalFile(legacy + u'/' + QString::fromUtf8(name)); };
    // photo-2 keeps its preview URL even though gone.jpg was never written, so only the media file
    // is checked for existence.
    const QList<LegacyDraft> expected{
        LegacyDraft{QStringLiteral("video-1"), file("clip.mp4"), file("clip.jpg"), true, QStringLiteral("look"),
                    QStringLiteral("TOP BOTTOM"), 42, true},
        LegacyDraft{QStringLiteral("photo-2"), file("photo.jpg"), file("gone.jpg"), false, std::nullopt,
                    std::nullopt, std::nullopt, false},
        LegacyDraft{QStringLiteral("plain-3"), file("photo.jpg"), std::nullopt, false, std::nullopt, std::nullopt,
                    std::nullopt, false},
    };
    // Drafts keep the archive's order, not any date order.
    EXPECT_EQ(runSync(store.legacyDrafts()), expected);
}

TEST_F(DraftRepositoryTest, DismissedLegacyDraftsStayHiddenAfterARelaunch)
{
    write(legacy + QStringLiteral("/cached-memes-12-13-18"), legacyArchive());
    write(legacy + QStringLiteral("/clip.mp4"), "movie");
    write(legacy + QStringLiteral("/photo.jpg"), "photo");

    runSync(store.deleteLegacyDraft(QStringLiteral("video-1")));
    // Dismissing twice stores the id once.
    runSync(store.deleteLegacyDraft(QStringLiteral("video-1")));
    QFile dismissed(root + QStringLiteral("/legacy-dismissed.json"));
    ASSERT_TRUE(dismissed.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(dismissed.readAll()).array(), QJsonArray{QStringLiteral("video-1")});

    DraftRepositoryImpl relaunched(root, legacy);
    QStringList ids;
    for (const LegacyDraft& draft : runSync(relaunched.legacyDrafts()))
        ids.append(draft.id);
    // The new store reads the dismissal file, so video-1 stays hidden.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("photo-2"), QStringLiteral("plain-3")}));
    // The old app's files stay where they are.
    EXPECT_TRUE(QFile::exists(legacy + QStringLiteral("/clip.mp4")));
}

TEST_F(DraftRepositoryTest, UnreadableArchivesGiveNoLegacyDrafts)
{
    write(legacy + QStringLiteral("/photo.jpg"), "photo");
    // No archive file at all gives an empty list.
    EXPECT_TRUE(runSync(store.legacyDrafts()).isEmpty());

    const auto record = [](KeyedArchiveWriter& w) {
        return w.object(QStringLiteral("JQUploadMemeRequestContext"),
                        {{QStringLiteral("_identifier"), w.string(QStringLiteral("a"))},
                         {QStringLiteral("_mediaFileName"), w.string(QStringLiteral("photo.jpg"))}});
    };
    KeyedArchiveWriter notArray;
    KeyedArchiveWriter unknownClass;
    const QList<QByteArray> archives{
        QByteArray("not an archive"),
        QByteArray(R"({"$objects": ["$null"], "$top": {"root": 0}})"),
        notArray.finish(record(notArray)),
        unknownClass.finish(unknownClass.array({record(unknownClass), unknownClass.object(QStringLiteral("JQDraft"), {})})),
    };
    for (const QByteArray& archive : archives) {
        write(legacy + QStringLiteral("/cached-memes-12-13-18"), archive);
        EXPECT_TRUE(runSync(store.legacyDrafts()).isEmpty()) << archive.left(20).toStdString();
    }
}

TEST_F(DraftRepositoryTest, DefaultStoreLiesInApplicationSupport)
{
    const auto paths = Platform::Paths::inside(folder.path());
    const auto store = DraftRepositoryImpl::makeDefault(paths);
    EXPECT_EQ(store->root(), paths.applicationSupport() + QStringLiteral("/Drafts"));
    EXPECT_TRUE(QFileInfo(paths.legacyDocuments()).isDir());
    // Creating the default store does not create its root; it appears only once something is
    // written.
    EXPECT_FALSE(QFileInfo::exists(store->root()));
}

} // namespace
