/*
 * Tests UnpostedMemesViewModel over FakeUnposted, which holds stored document drafts and legacy
 * drafts, logs each call, and gates posts and, when gatesLoads is set, loads. Each load asks for
 * drafts and then legacy, and count is the sum of both. Deleting or posting reloads the lists.
 * Only one legacy draft posts at a time, marked by postingId, and a failed post sets a failure
 * message without reloading. The fixture logs the list size at each postingId change, so tests can
 * see when the mark clears compared with the reload.
 */
#include "Presentation/Creation/UnpostedMemesViewModel.h"

#include "Domain/Memes/PostingRefusal.h"
#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CreationFakes;
using Domain::PostedMeme;
using Presentation::LoadKind;
using Presentation::UnpostedMemesViewModel;
using TestKit::runSync;

namespace {

class UnpostedMemes : public ::testing::Test {
protected:
    UnpostedMemes()
    {
        QObject::connect(&model, &UnpostedMemesViewModel::postingIdChanged, [this] {
            // What the list shows when the posting mark changes.
            marks.append(model.property("postingId").toString() + QStringLiteral(" with %1 drafts").arg(model.count()));
        });
    }

    // The model shares this fake, so tests change stored, storedLegacy and the gates directly
    // between calls.
    std::shared_ptr<FakeUnposted> unposted = std::make_shared<FakeUnposted>();
    UnpostedMemesViewModel model{unposted};
    QStringList marks;
};

} // namespace

TEST_F(UnpostedMemes, ListsBothKindsAndCountsThem)
{
    EXPECT_EQ(model.count(), 0) << "nothing counted while loading";
    runSync(model.load());
    // With both lists empty the state is empty rather than ready.
    EXPECT_EQ(model.state().kind(), LoadKind::empty);
    EXPECT_EQ(model.count(), 0);

    unposted->stored = {photoDocument("a"), photoDocument("b")};
    unposted->storedLegacy = {legacyDraft("L1")};
    runSync(model.load());
    EXPECT_EQ(model.state().kind(), LoadKind::ready);
    EXPECT_EQ(model.state().value()->drafts, unposted->stored);
    EXPECT_EQ(model.state().value()->legacy, unposted->storedLegacy);
    // Two document drafts plus one legacy draft make 3.
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(model.property("drafts").toList().size(), 2);
    // Legacy drafts are exposed as a list of maps with an id key.
    EXPECT_EQ(model.property("legacy").toList().first().toMap().value("id").toString(), QStringLiteral("L1"));
    // Two loads, each making one drafts call and one legacy call, in that order.
    EXPECT_EQ(unposted->calls, (QStringList{"drafts", "legacy", "drafts", "legacy"}));

    // An unchanged reload is not announced.
    QSignalSpy states(&model, &UnpostedMemesViewModel::stateChanged);
    runSync(model.load());
    // The load runs again without new data, so stateChanged stays silent.
    EXPECT_EQ(states.count(), 0);

    // A document draft is reopened with its folder and background as the use case answers them.
    const Domain::MemeDocument draft = unposted->stored.first();
    EXPECT_EQ(model.assetsDirectory(draft), unposted->assetsDirectory(draft));
    EXPECT_EQ(runSync(model.media(draft))->kind, Domain::PreparedMedia::Kind::still);
}

TEST_F(UnpostedMemes, DeletingReloadsWhatRemains)
{
    const Domain::MemeDocument only = photoDocument("only");
    unposted->stored = {only};
    unposted->storedLegacy = {legacyDraft("L1")};
    runSync(model.load());

    // Deleting the legacy draft reloads and leaves the one document, so count drops from 2 to 1.
    runSync(model.delete_(legacyDraft("L1")));
    EXPECT_EQ(model.count(), 1);
    runSync(model.delete_(only));
    EXPECT_EQ(model.state().kind(), LoadKind::empty);
    // mid(2) skips the first load's two calls. Each delete is then followed by a fresh drafts and
    // legacy pair, and a document is logged by the text of its id.
    EXPECT_EQ(unposted->calls.mid(2), (QStringList{"delete L1", "drafts", "legacy",
                                                   "delete " + Support::Ids::text(only.id), "drafts", "legacy"}));
}

TEST_F(UnpostedMemes, PostsOneLegacyDraftAtATime)
{
    unposted->stored = {photoDocument("a")};
    unposted->storedLegacy = {legacyDraft("L1"), legacyDraft("L2")};
    runSync(model.load());

    auto first = model.post(legacyDraft("L1"));
    EXPECT_EQ(model.postingId(), QStringLiteral("L1"));
    // While L1 is posting, a second post returns nullopt at once, makes no call and leaves the
    // mark on L1.
    EXPECT_EQ(runSync(model.post(legacyDraft("L2"))), std::nullopt) << "another post runs";
    EXPECT_EQ(model.postingId(), QStringLiteral("L1"));
    EXPECT_EQ(unposted->calls.last(), QStringLiteral("post L1"));

    // Opening the gate ends the post with id 99 and no second value, and the model reloads before
    // the post's task returns it.
    unposted->posts.back().open(PostedMeme{QStringLiteral("99"), std::nullopt});
    EXPECT_EQ(runSync(std::move(first)), (PostedMeme{QStringLiteral("99"), std::nullopt}));
    // The mark goes only after the reloaded list, without the posted draft, is shown.
    EXPECT_EQ(marks, (QStringList{"L1 with 3 drafts", " with 2 drafts"}));
    EXPECT_EQ(model.state().value()->legacy, QList<Domain::LegacyDraft>{legacyDraft("L2")});
    EXPECT_FALSE(model.failure());
}

TEST_F(UnpostedMemes, AFailedPostSaysWhyAndKeepsTheList)
{
    unposted->storedLegacy = {legacyDraft("L1")};
    runSync(model.load());
    struct Case {
        const char* name;
        std::function<void(TestKit::Gate<PostedMeme>&)> fail;
        QString failure;
    };
    // A PostingRefusal shows its own text, while any other error gets the generic connection
    // message.
    const QList<Case> cases{
        {"refused", [](auto& gate) { gate.fail(Domain::PostingRefusal("Too many posts today.")); },
         "Too many posts today."},
        {"offline", [](auto& gate) { gate.fail(Offline()); },
         "Couldn't post that one. Check your connection and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure is cleared first, so each case proves its own message.
        model.setFailure(std::nullopt);
        // Calls logged after this index belong to this post.
        const qsizetype asked = unposted->calls.size();
        auto posting = model.post(legacyDraft("L1"));
        c.fail(unposted->posts.back());
        EXPECT_EQ(runSync(std::move(posting)), std::nullopt);
        EXPECT_EQ(model.failure(), c.failure);
        EXPECT_EQ(model.property("failure").toString(), c.failure);
        EXPECT_FALSE(model.postingId());
        EXPECT_EQ(unposted->calls.mid(asked), QStringList{"post L1"}) << "no reload";
        EXPECT_EQ(model.count(), 1);
    }

    // A cancelled post says nothing.
    model.setFailure(std::nullopt);
    auto cancelled = model.post(legacyDraft("L1"));
    unposted->posts.back().fail(Support::CancellationError());
    runSync(std::move(cancelled));
    EXPECT_FALSE(model.failure());
    EXPECT_FALSE(model.postingId());
}

TEST_F(UnpostedMemes, AnOlderLoadEndingLastIsDropped)
{
    // With gatesLoads set, each load waits on its own gate, so the test chooses which load ends
    // first.
    unposted->gatesLoads = true;
    unposted->stored = {photoDocument("a"), photoDocument("b")};
    auto older = model.load();
    // The older load's gate is kept here because the newer load's gate takes the back of the list.
    TestKit::Gate<void> olderGate = unposted->loads.back();
    unposted->stored.removeFirst();
    auto newer = model.load();
    unposted->loads.back().open();
    runSync(std::move(newer));
    // The newer load saw only b, so count is 1.
    EXPECT_EQ(model.count(), 1);

    // The older listing saw both drafts; it no longer counts.
    unposted->stored.append(photoDocument("c"));
    olderGate.open();
    runSync(std::move(older));
    // Even with c added, the older load's answer is dropped and count stays 1.
    EXPECT_EQ(model.count(), 1);
}
