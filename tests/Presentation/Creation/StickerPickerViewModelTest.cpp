/*
 * Tests StickerPickerViewModel wired to a real EditorUseCasesImpl whose only non-null dependency
 * is an in-memory sticker repository. ListedStickers counts its stickers() calls and resolves a
 * bundled link only for the name cat. With it, the tests check that a non-empty list is loaded
 * once, that each link comes from where its sticker lives, and that each search the picker makes
 * is a new object with a 350 ms delay.
 */
#include "Presentation/Creation/StickerPickerViewModel.h"

#include "Domain/Memes/EditorUseCasesImpl.h"
#include "Domain/Memes/StickerRepository.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Domain::GiphySticker;
using Domain::StickerSource;
using Presentation::StickerPickerViewModel;
using TestKit::runSync;

namespace {

// The built-in and server stickers, as the data layer lists them.
class ListedStickers final : public Domain::StickerRepository {
public:
    // The next stickers() call returns whatever the test assigns here, and asked counts those
    // calls.
    QList<StickerSource> listed;
    int asked = 0;

    Support::Task<QList<StickerSource>> stickers() override
    {
        ++asked;
        const QList<StickerSource> answer = listed;
        co_return answer;
    }
    std::optional<QUrl> linkForBundled(const QString& name) override
    {
        // Only cat resolves to a local file; any other bundled name has no link.
        if (name == u"cat")
            return QUrl::fromLocalFile("/stickers/cat.png");
        return std::nullopt;
    }
};

class StickerPickerTest : public ::testing::Test {
protected:
    std::shared_ptr<ListedStickers> repository = std::make_shared<ListedStickers>();
    // Four of the five use-case dependencies are nullptr, so these tests only exercise the sticker
    // repository path.
    StickerPickerViewModel picker{
        std::make_shared<Domain::EditorUseCasesImpl>(nullptr, nullptr, repository, nullptr, nullptr),
        std::make_shared<TestKit::TestClock>()};
};

} // namespace

TEST_F(StickerPickerTest, TheListLoadsOnceButAnEmptyAnswerIsAskedAgain)
{
    QSignalSpy changes(&picker, &StickerPickerViewModel::stickersChanged);
    // The first load gets an empty list, so nothing is shown and stickersChanged is not emitted.
    runSync(picker.load());
    EXPECT_TRUE(picker.stickers().isEmpty());
    EXPECT_EQ(changes.count(), 0);

    repository->listed = {StickerSource::bundled("cat"), StickerSource::remote(QUrl("https://example.com/s.png"))};
    runSync(picker.load());
    runSync(picker.load());
    // Three loads make two calls. The empty answer was asked for again, but the non-empty one is
    // kept, so the third load does not ask.
    EXPECT_EQ(repository->asked, 2);
    EXPECT_EQ(picker.stickers(), repository->listed);
    // Only the change from empty to two stickers is announced.
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(StickerPickerTest, LinksComeFromWhereEachStickerLives)
{
    const GiphySticker moving{"g1", QUrl("https://media.example/1/s.gif"), QUrl("https://media.example/1/f.gif")};
    // Bundled stickers resolve through the repository, and an unknown name gives nullopt. Remote
    // ones use their own URL, and a GiphySticker uses its imageURL rather than its other URL.
    EXPECT_EQ(picker.link(StickerSource::bundled("cat")), QUrl::fromLocalFile("/stickers/cat.png"));
    EXPECT_EQ(picker.link(StickerSource::bundled("unknown")), std::nullopt);
    EXPECT_EQ(picker.link(StickerSource::remote(QUrl("https://example.com/s.png"))), QUrl("https://example.com/s.png"));
    EXPECT_EQ(picker.link(StickerSource::giphy(moving)), moving.imageURL);
}

TEST_F(StickerPickerTest, EachGiphySearchIsNewAndWaitsTheSearchDelay)
{
    const auto first = picker.makeGiphySearch();
    const auto second = picker.makeGiphySearch();
    // Each call builds a distinct search object rather than reusing one.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->searchDelay(), 350ms);
    EXPECT_EQ(second->searchDelay(), 350ms);
}
