/*
 * Tests MemePickerViewModel with fake profile, search and today-memes services that record calls
 * as strings and can hold replies open. The view model keeps a list for each source it has loaded,
 * so switching back shows the kept list without asking again, while answers for a source or query
 * the user has left are dropped. The fixture's viewer is "7" and the first profile memes page
 * holds M1 and M2; tests hold replies to order answers by hand and then check shown ids and
 * recorded calls.
 */
#include "Presentation/Chat/MemePickerViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Domain/Memes/Samples.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ChatFakes;
using Domain::FeedMeme;
using Domain::FeedPage;
using Domain::TopicPack;
using Presentation::LoadKind;
using Presentation::MemePickerSource;
using Presentation::MemePickerViewModel;
using TestKit::runSync;
using Memes = QList<Domain::FeedMeme>;

namespace {

// The vote defaults to none, one of the cases the laughed source filters out.
FeedMeme pickerMeme(QString id, std::optional<Domain::VoteChoice> vote = std::nullopt)
{
    FeedMeme meme;
    meme.id = std::move(id);
    meme.yourVote = vote;
    return meme;
}

// A state without a list reads as "", so empty, loading and failed states all compare as an empty
// string.
QString memeIds(const MemePickerViewModel& model)
{
    QStringList ids;
    for (const FeedMeme& meme : model.state().value().value_or(Memes{}))
        ids.append(meme.id);
    return ids.join(u' ');
}

// Only the id varies; template and captions are fixed, and the id is what drawing() reports while
// a picture is made.
TopicPack::ReadyMeme readyMeme(QString id)
{
    return TopicPack::ReadyMeme{std::move(id), DomainTesting::libraryTemplate(5),
                                {QStringLiteral("top"), QStringLiteral("bottom")}};
}

class MemePicker : public ::testing::Test {
protected:
    // Viewer "7" and a first memes page M1 M2 are the defaults every test starts from.
    MemePicker()
    {
        profiles->meReply.value = person("7", "me");
        profiles->memesReply.value = FeedPage{{pickerMeme("M1"), pickerMeme("M2")}, true};
    }

    std::shared_ptr<FakePickerProfiles> profiles = std::make_shared<FakePickerProfiles>();
    std::shared_ptr<FakePickerSearch> search = std::make_shared<FakePickerSearch>();
    std::shared_ptr<FakeTodayMemes> today = std::make_shared<FakeTodayMemes>();
    // Declared after the three fakes, so they exist when the model is built.
    MemePickerViewModel model{profiles, search, today};
};

} // namespace

TEST_F(MemePicker, SourcesDependOnWhatWasGiven)
{
    using S = MemePickerSource;
    EXPECT_EQ(model.sources(), (QList<S>{S::mine, S::today, S::favourites, S::laughed, S::search}));
    // Without search or today services those sources are left out of the list.
    MemePickerViewModel bare(profiles, nullptr, nullptr);
    EXPECT_EQ(bare.sources(), (QList<S>{S::mine, S::favourites, S::laughed}));
    // Parsing is case sensitive: "Laughed" gives no source.
    EXPECT_EQ(Presentation::memePickerSource(u"laughed"), S::laughed);
    EXPECT_FALSE(Presentation::memePickerSource(u"Laughed"));
}

TEST_F(MemePicker, EachListSourceAsksItsProfileListAndIsKeptForSwitchingBack)
{
    runSync(model.load());
    EXPECT_EQ(memeIds(model), "M1 M2");
    // A first load asks for the viewer, then that viewer's memes list.
    EXPECT_EQ(profiles->calls, (QStringList{"me", "memes memes 7 0 new"}));

    profiles->memesReply.value = FeedPage{{pickerMeme("F1")}, false};
    runSync(model.select(MemePickerSource::favourites));
    EXPECT_EQ(memeIds(model), "F1");
    EXPECT_EQ(profiles->calls.last(), "memes favourites 7 0 new");

    // Back to mine: the kept list at once, nothing asked.
    profiles->calls.clear();
    // Mine was loaded earlier, so its kept list shows and no call is recorded.
    runSync(model.select(MemePickerSource::mine));
    EXPECT_EQ(memeIds(model), "M1 M2");
    EXPECT_TRUE(profiles->calls.isEmpty());

    // Laughed keeps only the memes voted up.
    profiles->memesReply.value = FeedPage{
        {pickerMeme("L1", Domain::VoteChoice::up), pickerMeme("L2", Domain::VoteChoice::down), pickerMeme("L3")}, false};
    // L2 voted down and L3 without a vote are dropped, leaving L1.
    runSync(model.select(MemePickerSource::laughed));
    EXPECT_EQ(memeIds(model), "L1");
    EXPECT_EQ(profiles->calls.last(), "memes voted 7 0 new");

    // Without an account the list is empty; a failure shows failed and keeps the kept list.
    profiles->meReply.value = std::nullopt;
    runSync(model.select(MemePickerSource::mine));
    runSync(model.load());
    EXPECT_EQ(model.state().kind(), LoadKind::empty);
    profiles->meReply.failWith(Offline());
    runSync(model.select(MemePickerSource::favourites));
    runSync(model.load());
    EXPECT_EQ(model.state().kind(), LoadKind::failed);
    // After the failure, favourites still shows the F1 list kept from before.
    runSync(model.select(MemePickerSource::laughed));
    runSync(model.select(MemePickerSource::favourites));
    EXPECT_EQ(memeIds(model), "F1");
}

TEST_F(MemePicker, AReloadKeepsTheListAndALateListForALeftSourceIsDropped)
{
    runSync(model.load());
    // The held reload leaves the shown list in place while it waits.
    profiles->memesReply.hold = true;
    auto reload = model.load();
    EXPECT_EQ(memeIds(model), "M1 M2");

    // The user moves on before the answer: it is neither shown nor kept.
    search->memesReply.value = FeedPage{{pickerMeme("S1")}, false};
    model.setQuery(QStringLiteral("cats"));
    runSync(model.select(MemePickerSource::search));
    // The late answer for mine arrives after the user moved to search: it is not shown, and mine
    // still shows M1 M2 below.
    profiles->memesReply.last().open(FeedPage{{pickerMeme("LATE")}, false});
    runSync(std::move(reload));
    EXPECT_EQ(memeIds(model), "S1");
    runSync(model.select(MemePickerSource::mine));
    EXPECT_EQ(memeIds(model), "M1 M2");
}

TEST_F(MemePicker, SearchTrimsItsTextSkipsBlankTextsAndDropsAnswersForOlderTexts)
{
    // Search with no text shows empty and asks nothing, the same for spaces only.
    runSync(model.select(MemePickerSource::search));
    EXPECT_EQ(model.state().kind(), LoadKind::empty);
    model.setQuery(QStringLiteral("   "));
    runSync(model.load());
    EXPECT_EQ(model.state().kind(), LoadKind::empty);
    EXPECT_TRUE(search->calls.isEmpty());

    search->memesReply.hold = true;
    // The recorded call shows the text trimmed to "cats".
    model.setQuery(QStringLiteral(" cats "));
    auto older = model.load();
    model.setQuery(QStringLiteral("dogs"));
    auto newer = model.load();
    EXPECT_EQ(search->calls, (QStringList{"search cats 0", "search dogs 0"}));
    // The newer answer lands first; the older one arriving later is dropped.
    search->memesReply.gates[1].open(FeedPage{{pickerMeme("D1")}, false});
    runSync(std::move(newer));
    search->memesReply.gates[0].open(FeedPage{{pickerMeme("C1")}, false});
    runSync(std::move(older));
    EXPECT_EQ(memeIds(model), "D1");

    // A blank text after a search still in flight wins over that search's answer.
    auto inFlight = model.load();
    model.setQuery(QString());
    runSync(model.load());
    search->memesReply.gates[2].open(FeedPage{{pickerMeme("X")}, false});
    runSync(std::move(inFlight));
    EXPECT_EQ(model.state().kind(), LoadKind::empty);
}

TEST_F(MemePicker, TodayShowsOnlyTopicsWithReadyMemesAndKeepsThemOnAFailedReload)
{
    // full holds one ready meme, hollow none.
    const TopicPack full{QStringLiteral("p1"), QStringLiteral("Monday"), QStringLiteral("☕"), {readyMeme("r1")}};
    const TopicPack hollow{QStringLiteral("p2"), QStringLiteral("Nothing"), QStringLiteral("🕳"), {}};
    // Only hollow is given, so topics read empty while the meme state stays loading.
    today->topicsReply.value = {hollow};
    runSync(model.select(MemePickerSource::today));
    EXPECT_EQ(model.topics().kind(), LoadKind::empty);
    EXPECT_EQ(model.state().kind(), LoadKind::loading);

    today->topicsReply.value = {hollow, full};
    runSync(model.load());
    EXPECT_EQ(model.topics().value(), QList<TopicPack>{full});
    // Ready topics are not asked for again on selecting.
    runSync(model.select(MemePickerSource::today));
    EXPECT_EQ(today->calls.size(), 2);
    // A failed reload keeps the topics already shown.
    today->topicsReply.failWith(Offline());
    runSync(model.load());
    EXPECT_EQ(model.topics().value(), QList<TopicPack>{full});

    // The shared fake still fails, and a fresh model with no earlier topics shows failed.
    MemePickerViewModel fresh(profiles, search, today);
    runSync(fresh.select(MemePickerSource::today));
    EXPECT_EQ(fresh.topics().kind(), LoadKind::failed);
}

TEST_F(MemePicker, OnePictureIsMadeAtATimeAndAFailureIsWorded)
{
    today->pictureReply.hold = true;
    auto drawing = model.picture(readyMeme("r1"));
    EXPECT_EQ(model.drawing(), QStringLiteral("r1"));
    // While r1 is drawn, a second picture returns no bytes at once, and the calls show the service
    // was never asked.
    EXPECT_EQ(runSync(model.picture(readyMeme("r2"))), std::nullopt);
    today->pictureReply.last().open(QByteArray("jpeg"));
    EXPECT_EQ(runSync(std::move(drawing)), QByteArray("jpeg"));
    EXPECT_FALSE(model.drawing());
    EXPECT_EQ(today->calls, QStringList{"picture r1"});

    today->pictureReply.hold = false;
    // A failed picture returns no bytes, sets the worded failure and clears drawing.
    today->pictureReply.failWith(Offline());
    EXPECT_EQ(runSync(model.picture(readyMeme("r3"))), std::nullopt);
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't make that meme. Try another."));
    EXPECT_FALSE(model.drawing());

    // Without a today service a picture returns no bytes.
    MemePickerViewModel bare(profiles, search, nullptr);
    EXPECT_EQ(runSync(bare.picture(readyMeme("r1"))), std::nullopt);
}
