/*
 * Tests the chat screen's loading, drafts, read marking, paging, rights, mentions, pins, deletes,
 * members, polling and teardown against the fixture's fakes. Appearing reads the viewer, the
 * stored draft and cached messages, joins the thread, fetches the newest page and marks it read.
 * Later loads merge into the shown list without repeating ids. Many tests hold a fake reply open
 * to check the screen in between, and several check that late answers do not undo what happened
 * meanwhile. stayLive follows the live stream and polls on the test clock until it is cancelled.
 */
#include "tests/Presentation/Chat/ChatScreenFixture.h"

#include <QAbstractItemModel>
#include <QSignalSpy>

using namespace ChatFakes;
using namespace std::chrono_literals;
using Domain::ChatMessage;
using Domain::ChatThread;
using Presentation::ChatScreenViewModel;
using TestKit::runSync;

namespace {
using ChatScreenTest = ChatScreenFixture;

// Wraps one event alternative in a live event, ready to push to the fake stream.
Domain::ChatLiveEvent liveEvent(decltype(Domain::ChatLiveEvent::value) value)
{
    return Domain::ChatLiveEvent{std::move(value)};
}
} // namespace

TEST_F(ChatScreenTest, CachedMessagesThenTheNewestPage)
{
    chats->cachedReply.value = messages({"10", "11"});
    chats->latestReply.hold = true;
    QSignalSpy scrolls(model.get(), &ChatScreenViewModel::scrollTargetChanged);
    auto appearing = model->onAppear();
    // Cached messages show while the newest page is still held, and the first scroll jumps to the
    // last of them.
    EXPECT_EQ(shownIds(), (QStringList{"10", "11"}));
    EXPECT_EQ(model->scrollTarget(), QStringLiteral("11"));
    EXPECT_TRUE(model->isLoading());
    EXPECT_FALSE(model->animatesScroll()) << "the first scroll is not animated";

    // The page repeats 11, so only 12 is added, and its true flag means an older page exists.
    chats->latestReply.last().open(Domain::MessagePage{messages({"11", "12"}), true});
    runSync(std::move(appearing));
    EXPECT_EQ(shownIds(), (QStringList{"10", "11", "12"}));
    EXPECT_EQ(model->scrollTarget(), QStringLiteral("12"));
    EXPECT_EQ(model->thread().latestMessage->id, QStringLiteral("12"));
    EXPECT_TRUE(model->thread().latestMessage->isRead) << "marked read";
    EXPECT_TRUE(model->hasOlder());
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(model->animatesScroll());
    // The calls follow the appearing sequence in order. markRead comes last because 12 came from
    // account 8.
    EXPECT_EQ(chats->calls, (QStringList{"viewer", "draft", "cached", "join", "latest", "markRead"}));
    EXPECT_EQ(model->viewer()->id, QStringLiteral("7"));
    EXPECT_FALSE(model->viewer()->accessToken) << "the token never reaches the screen";
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], model->thread());

    // Appearing again reads no cached messages; a page with nothing newer does not scroll.
    model->scrolled();
    EXPECT_FALSE(model->scrollTarget());
    chats->latestReply.hold = false;
    chats->latestReply.value = Domain::MessagePage{messages({"11", "12"}), true};
    appear();
    // The cache is read only on the first appearing.
    EXPECT_EQ(chats->count(QStringLiteral("cached")), 1);
    EXPECT_FALSE(model->scrollTarget());
    // Three scroll target changes: 11 from the cache, 12 from the page, and the clear by scrolled.
    EXPECT_EQ(scrolls.size(), 3);
}

TEST_F(ChatScreenTest, AFailedFirstPageFailsOnlyWithNothingShown)
{
    // Runs once with a cached message and once without. In both runs, join and the latest page
    // fail.
    for (const bool cached : {true, false}) {
        make(thread());
        chats->cachedReply.value = cached ? messages({"3"}) : QList<ChatMessage>();
        chats->latestReply.failWith(Offline());
        chats->joinReply.failWith(Offline());
        appear();
        // loadFailed is set only when the cache gave nothing to show.
        EXPECT_EQ(model->loadFailed(), !cached) << cached;
        EXPECT_FALSE(model->isLoading());
        EXPECT_TRUE(model->animatesScroll());
        EXPECT_FALSE(model->failure()) << "no text for a failed load";
        const QStringList expected = cached ? QStringList{"join", "latest", "markRead"} : QStringList{"join", "latest"};
        EXPECT_EQ(chats->calls.mid(chats->calls.size() - expected.size()), expected)
            << "a failed join is ignored; with nothing shown there is nothing to mark read";
    }
}

TEST_F(ChatScreenTest, TheStoredDraftNeverOverwritesWhatWasTyped)
{
    // Typed while the stored draft was on its way: the typed text survives.
    chats->draftReply.hold = true;
    auto appearing = model->onAppear();
    model->setDraft(QStringLiteral("typed meanwhile"));
    chats->draftReply.last().open(QStringLiteral("stored"));
    runSync(std::move(appearing));
    EXPECT_EQ(model->draft(), QStringLiteral("typed meanwhile"));
    // Reports the field as edited. With typed text this sends a typing signal naming thread T1 and
    // viewer 7.
    model->draftChanged(true);
    EXPECT_EQ(live->calls, QStringList{"typing true T1 7"}) << "typed text is no restored draft: it signals";
    // Lets the timed draft work finish before the screen is rebuilt.
    clock->advance(400ms);

    // An empty field gets the stored draft, without a typing signal, and only once per opening.
    make(thread());
    live->calls.clear();
    chats->draftReply.hold = false;
    chats->draftReply.value = QStringLiteral("stored");
    appear();
    EXPECT_EQ(model->draft(), QStringLiteral("stored"));
    model->draftChanged(true);
    EXPECT_TRUE(live->calls.isEmpty());
    // After 400 ms the restored draft is saved back.
    clock->advance(400ms);
    EXPECT_EQ(chats->calls.last(), QStringLiteral("saveDraft stored"));
    // Clearing the field and appearing again does not read the stored draft a second time.
    model->setDraft(QString());
    const qsizetype drafts = chats->count(QStringLiteral("draft"));
    appear();
    EXPECT_EQ(chats->count(QStringLiteral("draft")), drafts);
    EXPECT_EQ(model->draft(), QString());

    // A field that is not empty when the screen appears reads no stored draft at all.
    make(thread());
    model->setDraft(QStringLiteral("shared text"));
    appear();
    EXPECT_EQ(chats->count(QStringLiteral("draft")), drafts);
    EXPECT_EQ(model->draft(), QStringLiteral("shared text"));
}

TEST_F(ChatScreenTest, TheThreadIsMarkedReadOnlyWhenSomethingNewCameFromOthers)
{
    ChatThread unread = thread();
    // The thread's latest message is 5 from account 8, not yet read.
    unread.latestMessage = message(QStringLiteral("5"), QStringLiteral("8"));
    make(unread);
    chats->latestReply.value = Domain::MessagePage{messages({"5"}), false};
    appear();
    EXPECT_EQ(chats->count(QStringLiteral("markRead")), 1);
    EXPECT_TRUE(model->thread().latestMessage->isRead);
    // markedReadId records the message the marking reached.
    EXPECT_EQ(model->markedReadId(), QStringLiteral("5"));

    const struct {
        const char* name;
        QList<ChatMessage> batch;
        qsizetype calls;
    } cases[] = {
        {"an empty batch", {}, 1},
        {"the viewer's own message, arriving read",
         [] {
             ChatMessage own = message(QStringLiteral("6"), QStringLiteral("7"));
             own.isRead = true;
             return QList<ChatMessage>{own};
         }(),
         1},
        {"a new message from someone else", messages({"7"}), 2},
    };
    // Counts are cumulative: only the third batch, which is unread and from someone else, adds a
    // marking.
    for (const auto& c : cases) {
        chats->newerReply.value = c.batch;
        runSync(model->newerMessages());
        EXPECT_EQ(chats->count(QStringLiteral("markRead")), c.calls) << c.name;
    }
    EXPECT_EQ(changes.size(), 3) << "the owner hears of every marking";
}

TEST_F(ChatScreenTest, NewerOlderAndTheirGuards)
{
    chats->latestReply.value = Domain::MessagePage{messages({"10", "11"}), false};
    appear();

    // Without an older page nothing is asked.
    runSync(model->loadOlder());
    EXPECT_EQ(chats->count(QStringLiteral("older 10")), 0);

    // The same page, but with an older page available.
    make(thread());
    chats->latestReply.value = Domain::MessagePage{messages({"10", "11"}), true};
    appear();
    QSignalSpy resets(model->messagesModel(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model->messagesModel(), &QAbstractItemModel::rowsInserted);
    chats->olderReply.hold = true;
    // The held older load sets isLoadingOlder, so the second call returns without asking.
    auto older = model->loadOlder();
    EXPECT_TRUE(model->isLoadingOlder());
    runSync(model->loadOlder());
    EXPECT_EQ(chats->count(QStringLiteral("older 10")), 1) << "one older load at a time";
    // The page repeats 10, so only 8 and 9 are added, above it.
    chats->olderReply.last().open(Domain::MessagePage{messages({"8", "9", "10"}), true});
    runSync(std::move(older));
    EXPECT_EQ(shownIds(), (QStringList{"8", "9", "10", "11"}));
    EXPECT_FALSE(model->isLoadingOlder());
    EXPECT_TRUE(resets.isEmpty()) << "the view keeps its place";
    ASSERT_EQ(inserts.size(), 1);
    // The first and last row arguments of rowsInserted: rows 0 to 1, in one insertion at the top.
    EXPECT_EQ(inserts[0][1].toInt(), 0);
    EXPECT_EQ(inserts[0][2].toInt(), 1);

    // A page that only repeats shown messages adds nothing but ends the paging.
    auto repeat = model->loadOlder();
    // Holds only 8 and false: nothing new is added, and hasOlder follows the page's flag.
    chats->olderReply.last().open(Domain::MessagePage{messages({"8"}), false});
    runSync(std::move(repeat));
    EXPECT_EQ(shownIds(), (QStringList{"8", "9", "10", "11"}));
    EXPECT_FALSE(model->hasOlder());

    // A failed older or newer load changes nothing.
    chats->newerReply.failWith(Offline());
    runSync(model->newerMessages());
    // The newer request asks after the last shown id, 11.
    EXPECT_EQ(chats->calls.last(), QStringLiteral("newer 11"));
    EXPECT_EQ(shownIds(), (QStringList{"8", "9", "10", "11"}));
    EXPECT_FALSE(model->failure());
}

TEST_F(ChatScreenTest, LateFirstAnswersNeverUndoWhatHappenedMeanwhile)
{
    // A message sent while the cached messages were on their way stays, below them.
    chats->cachedReply.hold = true;
    chats->latestReply.hold = true;
    auto appearing = model->onAppear();
    model->setDraft(QStringLiteral("quick"));
    chats->sendReply.value = message(QStringLiteral("30"), QStringLiteral("7"), QStringLiteral("quick"));
    chats->sendReply.hold = true;
    auto sending = model->send();
    chats->cachedReply.last().open(messages({"20", "21"}));
    // Lets the released cached answer land while the first page and the send are still held.
    TestKit::drainEvents();
    EXPECT_EQ(shownIds(), (QStringList{"20", "21", "local~"}));

    // A poll brings a newer message before the first page answers; the page does not make an older one latest.
    chats->newerReply.value = messages({"22"});
    runSync(model->newerMessages());
    EXPECT_EQ(model->thread().latestMessage->id, QStringLiteral("22"));
    // The first page lists only 20 and 21, which are older than 22, so the latest message stays 22
    // and 22 stays listed.
    chats->latestReply.last().open(Domain::MessagePage{messages({"20", "21"}), false});
    runSync(std::move(appearing));
    EXPECT_EQ(model->thread().latestMessage->id, QStringLiteral("22"));
    EXPECT_EQ(shownIds(), (QStringList{"20", "21", "22", "local~"}));
    chats->sendReply.last().open(message(QStringLiteral("30"), QStringLiteral("7"), QStringLiteral("quick")));
    runSync(std::move(sending));
    // The send's 30 replaces the local entry at the end of the list.
    EXPECT_EQ(shownIds(), (QStringList{"20", "21", "22", "30"}));
    clock->advance(1s);
}

TEST_F(ChatScreenTest, NewerMessagesWithNothingDeliveredLoadsAgain)
{
    chats->sendReply.failWith(Offline());
    model->setDraft(QStringLiteral("lost"));
    // The only entry is the failed local one, so there is no server id to ask after.
    runSync(model->send());
    clock->advance(1s);
    EXPECT_EQ(shownIds(), QStringList{"local!"});
    chats->latestReply.value = Domain::MessagePage{messages({"4"}), false};
    // With nothing delivered, newerMessages fetches the latest page instead of newer messages.
    runSync(model->newerMessages());
    EXPECT_EQ(chats->count(QStringLiteral("latest")), 1);
    EXPECT_EQ(shownIds(), (QStringList{"4", "local!"}));
}

TEST_F(ChatScreenTest, RightsRepliesAndMentions)
{
    // A moderator viewer with the fixture's account 7.
    Domain::Account moderator = person(QStringLiteral("7"), QStringLiteral("me"));
    moderator.isModerator = true;
    chats->viewerReply.value = moderator;
    appear();
    const ChatMessage mine = message(QStringLiteral("1"), QStringLiteral("7"));
    const ChatMessage theirs = message(QStringLiteral("2"), QStringLiteral("8"));
    const ChatMessage bot = message(QStringLiteral("3"), ChatMessage::botAccountId);
    const ChatMessage sending = message(QStringLiteral("local-a"), QStringLiteral("7"), QStringLiteral("x"),
                                        ChatMessage::State::sending);
    const ChatMessage failed = message(QStringLiteral("local-b"), QStringLiteral("7"), QStringLiteral("x"),
                                       ChatMessage::State::failed);
    EXPECT_TRUE(model->isMine(mine));
    EXPECT_FALSE(model->isMine(theirs));
    // A sending or failed entry cannot be deleted, even when it is the viewer's own.
    EXPECT_TRUE(model->canDelete(mine));
    EXPECT_TRUE(model->canDelete(theirs)) << "a moderator deletes others' messages";
    EXPECT_FALSE(model->canDelete(bot)) << "but never the bot's";
    EXPECT_FALSE(model->canDelete(sending));
    EXPECT_FALSE(model->canDelete(failed));

    for (const ChatMessage& refused : {sending, bot}) {
        model->reply(refused);
        EXPECT_FALSE(model->replyingTo()) << refused.id.toStdString();
    }
    model->reply(theirs);
    EXPECT_EQ(model->replyingTo(), theirs);

    make(thread(), false);
    appear();
    model->reply(theirs);
    EXPECT_FALSE(model->replyingTo()) << "no replies where reactions are off";

    // Each viewer opens the moderators thread. Account 1 and a god may moderate, a curator may
    // not, and showsModeration follows canModerate.
    const struct {
        const char* name;
        Domain::Account viewer;
        bool canModerate;
    } viewers[] = {
        {"the admin account", person(QStringLiteral("1")), true},
        {"a god", [] { auto a = person(QStringLiteral("9")); a.god = true; return a; }(), true},
        {"a curator", [] { auto a = person(QStringLiteral("9")); a.isCurator = true; return a; }(), false},
    };
    for (const auto& v : viewers) {
        chats->viewerReply.value = v.viewer;
        make(thread(ChatMessage::moderatorsThreadId));
        appear();
        EXPECT_EQ(model->canModerate(), v.canModerate) << v.name;
        EXPECT_EQ(model->showsModeration(), v.canModerate) << v.name;
    }

    // Uses the last screen of the loop. A mention needs a user name, and it replaces the partial
    // "@an" with "@anna" and a space.
    model->setDraft(QStringLiteral("hello @an"));
    model->mention(person(QStringLiteral("4")));
    EXPECT_EQ(model->draft(), QStringLiteral("hello @an")) << "no user name, no change";
    model->mention(person(QStringLiteral("4"), QStringLiteral("anna")));
    EXPECT_EQ(model->draft(), QStringLiteral("hello @anna "));
}

TEST_F(ChatScreenTest, MentionSuggestionsFollowTheDraftAndTheThreadsPeople)
{
    ChatThread group = thread();
    group.participants = {Domain::ChatParticipant{person(QStringLiteral("7"), QStringLiteral("me"))},
                          Domain::ChatParticipant{person(QStringLiteral("8"), QStringLiteral("Mia"))},
                          Domain::ChatParticipant{person(QStringLiteral("9"), QStringLiteral("max"))}};
    make(group);
    appear();
    QSignalSpy suggestions(model.get(), &ChatScreenViewModel::mentionSuggestionsChanged);
    EXPECT_TRUE(model->mentionSuggestions().isEmpty());
    model->setDraft(QStringLiteral("@m"));
    // "@m" matches Mia and max regardless of case, but not "me", the viewer, even though that name
    // also starts with m.
    EXPECT_EQ(model->mentionSuggestionNames(), (QStringList{"Mia", "max"}));
    EXPECT_EQ(model->property("mentionSuggestions").toStringList(), (QStringList{"Mia", "max"}));
    EXPECT_EQ(suggestions.size(), 1);
    // Picking a name completes "@m" to "@max" followed by a space.
    model->mentionUsername(QStringLiteral("max"));
    EXPECT_EQ(model->draft(), QStringLiteral("@max "));
}

TEST_F(ChatScreenTest, PinsAreShownAtOnceAndPutBackOnRefusal)
{
    ChatThread pinned = thread();
    pinned.pinnedMessage = message(QStringLiteral("1"));
    make(pinned);
    const ChatMessage other = message(QStringLiteral("2"));

    runSync(model->pin(other));
    EXPECT_EQ(model->thread().pinnedMessage, other);
    EXPECT_EQ(chats->lastThread->pinnedMessage, other) << "the use case gets the changed thread";
    EXPECT_EQ(changes.size(), 1);

    chats->pinReply.failWith(Offline());
    // The unpin shows at once, then its refusal puts 2 back and reports a failure, without a new
    // change for the owner.
    runSync(model->pin(std::nullopt));
    EXPECT_EQ(model->thread().pinnedMessage, other) << "a failed unpin restores the pinned message";
    EXPECT_EQ(model->failure(), QStringLiteral("Couldn't pin that."));
    EXPECT_EQ(changes.size(), 1);

    // An earlier pin refused after a later one was made puts nothing back over the later one.
    chats->pinReply.failure = nullptr;
    chats->pinReply.hold = true;
    auto first = model->pin(message(QStringLiteral("3")));
    auto second = model->pin(message(QStringLiteral("4")));
    // The first pin, 3, fails after the second, 4, was made, so 4 stays pinned.
    chats->pinReply.gates[0].fail(Offline());
    runSync(std::move(first));
    EXPECT_EQ(model->thread().pinnedMessage->id, QStringLiteral("4"));
    chats->pinReply.gates[1].open();
    runSync(std::move(second));
    EXPECT_EQ(model->thread().pinnedMessage->id, QStringLiteral("4"));
}

TEST_F(ChatScreenTest, DeletesRemoveTheMessageOrSayTheyFailed)
{
    chats->latestReply.value = Domain::MessagePage{messages({"1", "2"}, QStringLiteral("7")), false};
    appear();
    const ChatThread before = model->thread();
    // Deleting the first message removes it and leaves the thread unchanged.
    runSync(model->deleteMessage(model->messages()[0]));
    EXPECT_EQ(shownIds(), QStringList{"2"});
    EXPECT_EQ(model->thread(), before);

    chats->deleteReply.failWith(Offline());
    runSync(model->deleteMessage(model->messages()[0]));
    // A failed delete leaves the list as it was and reports a failure.
    EXPECT_EQ(shownIds(), QStringList{"2"});
    EXPECT_EQ(model->failure(), QStringLiteral("Couldn't delete that message."));
}

TEST_F(ChatScreenTest, UpdatesTheFullMemberListAndThePollInterval)
{
    ChatThread partial = thread();
    // The thread knows one member, 8, who is muted, out of a count of 3.
    partial.participants = {Domain::ChatParticipant{person(QStringLiteral("8"), QStringLiteral("a")), true}};
    partial.participantCount = 3;
    make(partial);
    chats->participantsReply.value = {Domain::ChatParticipant{person(QStringLiteral("8"), QStringLiteral("a"))},
                                      Domain::ChatParticipant{person(QStringLiteral("9"), QStringLiteral("b"))},
                                      Domain::ChatParticipant{person(QStringLiteral("7"), QStringLiteral("me"))}};
    // Appearing fetches all members. Member 8 keeps its muted flag, and the count is dropped once
    // the list is complete.
    appear();
    EXPECT_EQ(model->thread().participants.size(), 3);
    EXPECT_TRUE(model->thread().participants[0].isMuted) << "muted members stay muted";
    EXPECT_FALSE(model->thread().participantCount);

    // The default thread polls every 8 s, and a public one every 5 s.
    EXPECT_EQ(model->pollInterval(), 8s);
    ChatThread room = model->thread();
    room.isPublic = true;
    QSignalSpy threadChanges(model.get(), &ChatScreenViewModel::threadChanged);
    // updated takes a new thread from outside. It emits threadChanged once and tells the owner.
    model->updated(room);
    EXPECT_EQ(model->pollInterval(), 5s);
    EXPECT_EQ(model->property("pollIntervalSeconds").toInt(), 5);
    EXPECT_EQ(threadChanges.size(), 1);
    EXPECT_EQ(changes.last(), room);
}

TEST_F(ChatScreenTest, StayingLiveFollowsEventsAndPollsEveryInterval)
{
    live->streams = true;
    chats->latestReply.value = Domain::MessagePage{messages({"1"}), false};
    appear();
    // Cancelling this source ends stayLive.
    Support::CancelSource staying;
    auto running = model->stayLive(staying.token());

    chats->newerReply.value = messages({"2"});
    // A new-message event fetches messages newer than the last shown id, 1.
    live->push(liveEvent(Domain::ChatLiveEvent::NewMessage{}));
    TestKit::drainEvents();
    EXPECT_EQ(chats->calls.filter(QStringLiteral("newer")), QStringList{"newer 1"});
    EXPECT_EQ(shownIds(), (QStringList{"1", "2"}));
    const auto reactionRefreshes = [&] { return chats->calls.filter(QStringLiteral("reactionUpdates")).size(); };
    live->push(liveEvent(Domain::ChatLiveEvent::Reactions{}));
    TestKit::drainEvents();
    EXPECT_EQ(reactionRefreshes(), 1);
    // Two typists expiring 3 s from now, one of them the viewer.
    live->push(liveEvent(Domain::ChatLiveEvent::Typing{
        {Domain::ChatTypist{QStringLiteral("8"), QStringLiteral("mia"), clock->now().addingSeconds(3)},
         Domain::ChatTypist{QStringLiteral("7"), QStringLiteral("me"), clock->now().addingSeconds(3)}}}));
    TestKit::drainEvents();
    EXPECT_EQ(model->typists().names(), QStringList{"mia"}) << "never the viewer";
    // Ends the live stream. Polling must go on without it.
    live->finish();

    // The polling goes on after the stream ended: the first request one interval after the start.
    chats->newerReply.value = {};
    // At 7 s the first poll has not run and mia's 3 s have passed. At 8 s, one full interval, the
    // poll runs and refreshes reactions too.
    clock->advance(7s);
    EXPECT_EQ(chats->count(QStringLiteral("newer 2")), 0);
    EXPECT_TRUE(model->typists().names().isEmpty()) << "mia lapsed";
    clock->advance(1s);
    EXPECT_EQ(chats->count(QStringLiteral("newer 2")), 1);
    EXPECT_EQ(reactionRefreshes(), 2);
    // A failing poll still refreshes reactions, and the next poll comes one interval later.
    chats->newerReply.failWith(Offline());
    clock->advance(8s);
    EXPECT_EQ(chats->count(QStringLiteral("newer 2")), 2) << "a failed cycle keeps the rhythm";
    EXPECT_EQ(reactionRefreshes(), 3);

    // After cancelling, 20 s of clock bring no more polls.
    staying.cancel();
    runSync(std::move(running));
    clock->advance(20s);
    EXPECT_EQ(chats->count(QStringLiteral("newer 2")), 2);
}

TEST_F(ChatScreenTest, AScreenThatGoesAwayIsLeftAloneByLateAnswers)
{
    chats->latestReply.hold = true;
    auto appearing = model->onAppear();
    model->startStayingLive();
    // Destroys the screen while the first page is held and staying live has begun.
    model.reset();
    chats->latestReply.last().open(Domain::MessagePage{messages({"1"}), false});
    // The late page is met with a cancellation instead of being applied.
    EXPECT_THROW(runSync(std::move(appearing)), Support::CancellationError);
    EXPECT_EQ(chats->count(QStringLiteral("markRead")), 0);
    EXPECT_EQ(clock->sleeperCount(), 0u) << "the polling ended with the screen";
}
