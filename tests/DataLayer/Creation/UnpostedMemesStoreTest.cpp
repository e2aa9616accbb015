// The unposted-memes use cases over the real draft store: both kinds listed, deleted and posted.
#include "DataLayer/Archive/KeyedArchiveWriter.h"
#include "DataLayer/Creation/DraftRepositoryImpl.h"
#include "Domain/Memes/UnpostedMemesUseCases.h"
#include "Support/Ids.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Domain/Memes/PublishingFakes.h"

#include <gtest/gtest.h>

using namespace Domain;
using TestKit::runSync;

namespace {

MemeDocument captioned(const QString& caption, double createdAt)
{
    MemeDocument d{QUuid::createUuid(), MemeBackground::photo(QStringLiteral("background.jpg")), MemeStyle::freeform,
                   {}, Support::Date{createdAt}, std::nullopt, std::nullopt};
    d.addText(caption);
    return d;
}

// Two drafts of the old app: a video with its preview, and a picture.
QByteArray twoLegacyDrafts()
{
    TestKit::KeyedArchiveWriter w;
    const auto text = [&](const char* value) { return w.string(QString::fromUtf8(value)); };
    const auto video = w.object(QStringLiteral("JQUploadMemeRequestContext"), {
        {QStringLiteral("_identifier"), text("video-1")},
        {QStringLiteral("_mediaType"), text("video")},
        {QStringLiteral("_caption"), text("look")},
        {QStringLiteral("_mediaFileName"), text("clip.mp4")},
        {QStringLiteral("_previewImageFileName"), text("clip.jpg")},
    });
    const auto photo = w.object(QStringLiteral("JQUploadMemeRequestContext"), {
        {QStringLiteral("_identifier"), text("photo-2")},
        {QStringLiteral("_mediaType"), text("photo")},
        {QStringLiteral("_mediaFileName"), text("photo.jpg")},
    });
    return w.finish(w.array({video, photo}, QStringLiteral("NSMutableArray")));
}

class UnpostedMemesStoreTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    QString root = folder.filePath(QStringLiteral("Drafts"));
    QString legacy = folder.filePath(QStringLiteral("Documents"));
    std::shared_ptr<DataLayer::DraftRepositoryImpl> store = std::make_shared<DataLayer::DraftRepositoryImpl>(root, legacy);
    std::shared_ptr<PublishingTesting::FakePoster> poster = std::make_shared<PublishingTesting::FakePoster>();
    UnpostedMemesUseCasesImpl unposted{store, poster, std::make_shared<PublishingTesting::FakeMedia>()};

    void SetUp() override
    {
        PublishingTesting::writeBytes(legacy + QStringLiteral("/cached-memes-12-13-18"), twoLegacyDrafts());
        PublishingTesting::writeBytes(legacy + QStringLiteral("/clip.mp4"), "movie");
        PublishingTesting::writeBytes(legacy + QStringLiteral("/clip.jpg"), "preview");
        PublishingTesting::writeBytes(legacy + QStringLiteral("/photo.jpg"), "photo");
    }

    QStringList legacyIds()
    {
        QStringList ids;
        for (const LegacyDraft& d : runSync(unposted.legacyDrafts()))
            ids.append(d.id);
        return ids;
    }
};

} // namespace

TEST_F(UnpostedMemesStoreTest, BothKindsAreListedInOrderAndDeletedForGood)
{
    const MemeDocument older = captioned(QStringLiteral("older"), 100);
    const MemeDocument blank = captioned(QString(), 150);
    const MemeDocument newer = captioned(QStringLiteral("newer"), 200);
    for (const MemeDocument& d : {older, blank, newer})
        runSync(store->save(d));
    const QString olderFolder = store->assetsDirectory(older.id).toLocalFile();
    PublishingTesting::writeBytes(olderFolder + QStringLiteral("/background.jpg"), "jpeg");

    EXPECT_EQ(runSync(unposted.drafts()), (QList<MemeDocument>{newer, older})); // newest first, blank left out
    EXPECT_EQ(legacyIds(), (QStringList{"video-1", "photo-2"}));

    runSync(unposted.delete_(older));
    EXPECT_FALSE(QDir(olderFolder).exists()); // the draft's folder and its files are gone
    EXPECT_EQ(runSync(unposted.drafts()), QList<MemeDocument>{newer});

    runSync(unposted.delete_(runSync(unposted.legacyDrafts()).first()));
    EXPECT_EQ(legacyIds(), QStringList{"photo-2"});
    // Dismissed for good: a relaunched store does not list it either.
    UnpostedMemesUseCasesImpl relaunched{std::make_shared<DataLayer::DraftRepositoryImpl>(root, legacy), poster,
                                         std::make_shared<PublishingTesting::FakeMedia>()};
    EXPECT_EQ(runSync(relaunched.legacyDrafts()).size(), 1);
    EXPECT_EQ(runSync(relaunched.drafts()), QList<MemeDocument>{newer});
}

TEST_F(UnpostedMemesStoreTest, APostedLegacyDraftIsGoneAndAFailedOneStays)
{
    const QList<LegacyDraft> drafts = runSync(unposted.legacyDrafts());
    poster->fails = true;
    EXPECT_THROW(runSync(unposted.post(drafts[0])), PublishingTesting::FakeFailure);
    EXPECT_EQ(legacyIds(), (QStringList{"video-1", "photo-2"}));

    poster->fails = false;
    runSync(unposted.post(drafts[0]));
    EXPECT_EQ(poster->posts[0].first.fileURL, QUrl::fromLocalFile(legacy + QStringLiteral("/clip.mp4")));
    EXPECT_EQ(poster->posts[0].second.caption, QStringLiteral("look"));
    EXPECT_EQ(legacyIds(), QStringList{"photo-2"});
}
