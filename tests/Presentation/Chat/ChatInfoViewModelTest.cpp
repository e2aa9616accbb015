/*
 * Tests the chat info view model against fake chat and inbox use cases. Each test sets up the
 * fakes' replies, drives an async action to completion with runSync, then checks three things: the
 * model's state, its failure text, and the calls the fakes recorded. The fixture sets the viewer
 * and the member reply before any test body runs, so onAppear finds account 7 among the members as
 * the owner. A reply with hold set stays pending until the test opens its gate with last(). That
 * lets a test inspect the model while an action is still running.
 */
#include "Presentation/Chat/ChatInfoViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ChatFakes;
using Domain::ChatParticipant;
using Domain::ChatThread;
using Presentation::ChatInfoViewModel;
using Presentation::LoadKind;
using Presentation::LoadState;
using TestKit::runSync;

namespace {

// Builds a member whose account has id `id` and user name "user" + id. The second field is the
// muted flag, and the third is true for every member built here.
ChatParticipant infoMember(QString id, bool muted = false)
{
    return ChatParticipant{person(id, QStringLiteral("user") + id), muted, true};
}

// A group of 5, 6 and 7 named "Crew", owned by 7.
ChatThread crew()
{
    ChatThread chat = thread(QStringLiteral("G1"));
    chat.name = QStringLiteral("Crew");
    chat.ownerId = QStringLiteral("7");
    // Matches the fixture's participants reply, so a member load returns the same list the model
    // was built with.
    chat.participants = {infoMember("5"), infoMember("6"), infoMember("7")};
    return chat;
}

class ChatInfo : public ::testing::Test {
protected:
    ChatInfo()
    {
        // The viewer is 7, the group's owner. isOwner can only turn true after onAppear has
        // fetched this viewer.
        chats->viewerReply.value = person("7", "me");
        chats->participantsReply.value = crew().participants;
    }

    std::shared_ptr<FakeChatUseCases> chats = std::make_shared<FakeChatUseCases>();
    std::shared_ptr<FakeInboxUseCases> inbox = std::make_shared<FakeInboxUseCases>();
    // Declared after chats and inbox because members initialize in declaration order, so both
    // pointers exist when the model receives them.
    ChatInfoViewModel model{crew(), chats, inbox};
    // Collects each thread handed to the onChange callback, in call order.
    QList<ChatThread> reported;
};

} // namespace

TEST_F(ChatInfo, OwnershipAndEditingFollowTheViewerAndTheKindOfChat)
{
    EXPECT_EQ(model.name(), QStringLiteral("Crew"));
    // Before onAppear the viewer is unknown, so even the thread's owner reads as not the owner.
    EXPECT_FALSE(model.isOwner());
    runSync(model.onAppear());
    EXPECT_TRUE(model.isOwner());
    EXPECT_TRUE(model.canEdit());
    EXPECT_EQ(model.participants(), LoadState<ChatInfoViewModel::Members>::ready(crew().participants));

    // The owner of a direct chat may not edit it; a chat without owner has none.
    ChatThread direct = thread(QStringLiteral("D1"));
    direct.ownerId = QStringLiteral("7");
    direct.participants = {infoMember("5"), infoMember("7")};
    // Ownership and edit rights are separate: in a direct chat, being the owner still gives no
    // edit right.
    ChatInfoViewModel directInfo(direct, chats, inbox);
    runSync(directInfo.onAppear());
    EXPECT_TRUE(directInfo.isOwner());
    EXPECT_FALSE(directInfo.canEdit());
    // The ownerless model is built from a copy made after the reset, so it sees no ownerId at all.
    direct.ownerId.reset();
    ChatInfoViewModel ownerless(direct, chats, inbox);
    runSync(ownerless.onAppear());
    EXPECT_FALSE(ownerless.isOwner());

    // A failed member load replaces a shown list; an empty one reads empty.
    chats->participantsReply.failWith(Offline());
    runSync(model.onAppear());
    EXPECT_EQ(model.participants().kind(), LoadKind::failed);
    // A failed member load shows up only in the participants state, not as a failure message.
    EXPECT_FALSE(model.failure());
    chats->participantsReply.failure = nullptr;
    chats->participantsReply.value = {};
    runSync(model.onAppear());
    // An empty reply gives the empty kind rather than ready with zero members.
    EXPECT_EQ(model.participants().kind(), LoadKind::empty);
}

TEST_F(ChatInfo, RenamingSkipsAnUnchangedNameAndShowsTheServersReasonOrItsOwnText)
{
    model.setOnChange([this](const ChatThread& changed) { reported.append(changed); });
    // After trimming, this equals the current name "Crew", so rename makes no call and the
    // recorded calls stay empty.
    model.setName(QStringLiteral("  Crew\t"));
    runSync(model.rename());
    EXPECT_TRUE(chats->calls.isEmpty());

    // Holding the reply keeps the rename pending, so isWorking and the typed name can be checked
    // mid-action.
    chats->renameReply.hold = true;
    model.setName(QStringLiteral("Band"));
    // The spy is created after the skipped rename, so it counts only this rename's two
    // transitions: on at start, off at the end.
    QSignalSpy working(&model, &ChatInfoViewModel::isWorkingChanged);
    auto renaming = model.rename();
    EXPECT_TRUE(model.isWorking());
    // Typed while the rename is pending; when the rename succeeds, the field is reset to the
    // server's name.
    model.setName(QStringLiteral("Band unsaved"));
    ChatThread renamed = crew();
    renamed.name = QStringLiteral("Band");
    // Answers the held rename with the server's renamed thread.
    chats->renameReply.last().open(renamed);
    runSync(std::move(renaming));
    EXPECT_FALSE(model.isWorking());
    EXPECT_EQ(working.count(), 2);
    EXPECT_EQ(model.thread(), renamed);
    // The field shows the chat's name again, unsaved typing dropped.
    EXPECT_EQ(model.name(), QStringLiteral("Band"));
    EXPECT_EQ(reported, QList<ChatThread>{renamed});

    struct Case {
        std::exception_ptr error;
        QString shown;
    };
    // Only a Refused error has its reason shown. A ChatError and Offline both fall back to the
    // generic text.
    const std::vector<Case> cases = {
        {std::make_exception_ptr(Refused(QStringLiteral("Names must be kind"))), "Names must be kind"},
        {std::make_exception_ptr(Domain::ChatError(Domain::ChatError::Kind::notAllowed)), "Couldn't rename it."},
        {std::make_exception_ptr(Offline()), "Couldn't rename it."},
    };
    // Without hold, each rename finishes inside runSync.
    chats->renameReply.hold = false;
    for (const Case& c : cases) {
        chats->renameReply.failure = c.error;
        model.setName(QStringLiteral("Other"));
        runSync(model.rename());
        EXPECT_EQ(model.failure(), c.shown);
        EXPECT_EQ(model.thread(), renamed);
        // A failed rename keeps both the old thread and the typed name.
        EXPECT_EQ(model.name(), QStringLiteral("Other"));
    }
    // Only the successful rename reached onChange.
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(ChatInfo, EachChangeUsesItsOwnTextAndAddingOrRemovingReloadsTheMembers)
{
    runSync(model.onAppear());
    // Drops onAppear's calls so the expectations below list only the actions' own calls.
    chats->calls.clear();
    chats->setPhotoReply.failWith(Offline());
    // A missing photo is recorded as "setPhoto none".
    runSync(model.setPhoto(std::nullopt));
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't change the photo."));
    chats->makeOwnerReply.failWith(Offline());
    runSync(model.makeOwner(person("5")));
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't hand it over."));
    EXPECT_EQ(chats->calls, (QStringList{"setPhoto none", "makeOwner 5"}));

    // A failed add still reloads the members, and the list comes back.
    chats->calls.clear();
    chats->addReply.failWith(Offline());
    // The reload returns two members, so the check below can tell that the list was refreshed
    // after the failed add.
    chats->participantsReply.value = {infoMember("5"), infoMember("7")};
    runSync(model.add({person("9")}));
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't add them."));
    // After an add, the model asks for the viewer and then the members, even when the add itself
    // failed.
    EXPECT_EQ(chats->calls, (QStringList{"add 9", "viewer", "participants"}));
    EXPECT_EQ(model.participants().value()->size(), 2);

    chats->calls.clear();
    ChatThread without = crew();
    without.participants.removeFirst();
    // The removal's answer becomes the model's thread.
    chats->removeReply.value = without;
    runSync(model.remove(person("5")));
    EXPECT_EQ(model.thread(), without);
    EXPECT_EQ(chats->calls, (QStringList{"remove 5", "viewer", "participants"}));
    chats->removeReply.failWith(Offline());
    runSync(model.remove(person("6")));
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't take them out."));
}

TEST_F(ChatInfo, MutingChangesTheFlagOnlyOnceTheServerTookIt)
{
    // onAppear loads the viewer's member entry, which the muted flag is read from.
    runSync(model.onAppear());
    inbox->setMutedReply.hold = true;
    auto muting = model.setMuted(true);
    // The flag stays off while the server's answer is pending.
    EXPECT_FALSE(model.isMuted());
    inbox->setMutedReply.last().open();
    runSync(std::move(muting));
    EXPECT_TRUE(model.isMuted());
    EXPECT_EQ(inbox->calls, QStringList{"setMuted true G1"});

    inbox->setMutedReply.hold = false;
    inbox->setMutedReply.failWith(Offline());
    runSync(model.setMuted(false));
    // A failed change leaves the flag as the last accepted value.
    EXPECT_TRUE(model.isMuted());
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't change that."));

    // Without a member entry of the viewer the change succeeds and the flag stays off.
    inbox->setMutedReply.failure = nullptr;
    // Viewer 99 is not one of the group's members.
    chats->viewerReply.value = person("99");
    // A fresh model picks up the changed viewer reply; the fixture's model is unaffected.
    ChatInfoViewModel outsider(crew(), chats, inbox);
    runSync(outsider.onAppear());
    runSync(outsider.setMuted(true));
    EXPECT_FALSE(outsider.isMuted());
    EXPECT_FALSE(outsider.failure());
}

TEST_F(ChatInfo, LeavingSetsHasLeftOrItsFixedText)
{
    // The server's reason is not shown for leaving; a fixed text is shown instead.
    chats->leaveReply.failWith(Refused(QStringLiteral("Owners stay")));
    runSync(model.leave());
    EXPECT_FALSE(model.hasLeft());
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't leave the group."));
    // The working flag is cleared again after a failure.
    EXPECT_FALSE(model.isWorking());

    chats->leaveReply.failure = nullptr;
    runSync(model.leave());
    EXPECT_TRUE(model.hasLeft());
}
