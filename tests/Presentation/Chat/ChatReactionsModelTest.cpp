/*
 * Tests ChatReactionsModel, which shows a message's reactions and applies a tap at once. The fake
 * chat use cases receive the react call; the shown state is then replaced by the server's answer,
 * or rolled back if the answer is a refusal. A stored answer is announced through the fake live
 * updates. refresh fetches reaction changes since a time that starts at the test clock's now. Held
 * gates let a test choose the order in which answers arrive, to check that only the latest tap or
 * refresh is kept.
 */
#include "Presentation/Chat/ChatReactionsModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ChatFakes;
using Domain::MessageReaction;
using Presentation::ChatReactionsModel;
using TestKit::runSync;

namespace {

const QString laugh = QStringLiteral("😂");
const QString fire = QStringLiteral("🔥");
// The fixed text expected after any refused tap.
const QString failureText = QStringLiteral("Couldn't react to that. Try again.");

// "😂2:7,8 🔥1:9" (emoji, count, accounts), in the list's order.
QString shown(const QList<MessageReaction>& reactions)
{
    // Each reaction becomes emoji, count, ":" and the comma-joined account ids. The list's own
    // order is kept, so comparisons also check order.
    QStringList parts;
    for (const MessageReaction& reaction : reactions)
        parts.append(reaction.emoji + QString::number(reaction.count) + u':' + reaction.accountIds.join(u','));
    return parts.join(u' ');
}

// Builds a message with the given reactions and state; messages are sent unless stated otherwise.
Domain::ChatMessage reacted(QString id, QList<MessageReaction> reactions,
                            Domain::ChatMessage::State state = Domain::ChatMessage::State::sent)
{
    Domain::ChatMessage result = message(std::move(id));
    result.reactions = std::move(reactions);
    result.state = state;
    return result;
}

class ChatReactionsTest : public ::testing::Test {
protected:
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::shared_ptr<FakeChatUseCases> chats = std::make_shared<FakeChatUseCases>();
    std::shared_ptr<FakeChatLiveUpdates> live = std::make_shared<FakeChatLiveUpdates>();
    // The fourth argument is true here; the model named `off` below is built with false and makes
    // no calls.
    ChatReactionsModel model{chats, live, thread(), true, clock};
    // Reacted to by 7 (the viewer) with a laugh and by 8 with fire.
    Domain::ChatMessage message5 = reacted(QStringLiteral("5"), {MessageReaction{laugh, 2, {"7", "9"}},
                                                                 MessageReaction{fire, 1, {"8"}}});
};

} // namespace

TEST_F(ChatReactionsTest, ATapShowsAtOnceAndTheServersAnswerReplacesIt)
{
    // Before any tap or load, the model falls back to the message's own reactions.
    EXPECT_EQ(shown(model.reactions(message5)), shown(message5.reactions)) << "the message's own until known";
    chats->reactReply.hold = true;

    // Tapping the viewer's own emoji takes it back.
    auto takeBack = model.toggle(laugh, message5, QStringLiteral("7"));
    EXPECT_EQ(chats->calls.last(), QStringLiteral("react none 5"));
    EXPECT_EQ(shown(model.reactions(message5)), QStringLiteral("😂1:9 🔥1:8"));
    const QList<MessageReaction> server{MessageReaction{laugh, 1, {"9"}}, MessageReaction{fire, 1, {"8"}},
                                        MessageReaction{QStringLiteral("👍"), 1, {"4"}}};
    chats->reactReply.last().open(server);
    runSync(std::move(takeBack));
    // The answer replaces the shown list wholesale, including the 👍 entry that was not shown
    // before.
    EXPECT_EQ(model.reactions(message5), server);
    EXPECT_EQ(live->calls, QStringList{"reacted T1"});

    // Another emoji moves the reaction in one step; a refusal puts back exactly what was shown.
    const QList<MessageReaction> before = model.reactions(message5);
    // 9 moves from laugh to fire. Laugh drops to zero and disappears, fire becomes 2:8,9, and the
    // call names only the new emoji.
    auto move = model.toggle(fire, message5, QStringLiteral("9"));
    EXPECT_EQ(chats->calls.last(), QStringLiteral("react 🔥 5"));
    EXPECT_EQ(shown(model.reactions(message5)), QStringLiteral("🔥2:8,9 👍1:4"));
    chats->reactReply.last().fail(Offline());
    runSync(std::move(move));
    // The refusal restores the list as it was shown before the tap, not the message's original
    // reactions.
    EXPECT_EQ(model.reactions(message5), before);
    EXPECT_EQ(model.failure(), failureText);
    EXPECT_EQ(live->calls.size(), 1) << "nothing stored, nothing announced";
}

TEST_F(ChatReactionsTest, OnlyTheLatestTapsAnswerCountsWhateverOrderTheAnswersComeIn)
{
    chats->reactReply.hold = true;
    const QList<MessageReaction> afterFirst{MessageReaction{laugh, 2, {"7", "9"}}, MessageReaction{fire, 1, {"8"}}};
    const QList<MessageReaction> afterSecond{MessageReaction{laugh, 1, {"9"}}, MessageReaction{fire, 2, {"8", "7"}}};
    // Runs once with the first tap answered last, and once with the first tap refused before the
    // second is answered.
    for (const bool olderAnswersLast : {true, false}) {
        ChatReactionsModel reactions(chats, live, thread(), true, clock);
        const Domain::ChatMessage plain = reacted(QStringLiteral("6"), {MessageReaction{laugh, 1, {"9"}},
                                                                        MessageReaction{fire, 1, {"8"}}});
        // 7 is not in plain's laugh list, so the first tap adds laugh. The second tap then moves 7
        // from laugh to fire.
        auto first = reactions.toggle(laugh, plain, QStringLiteral("7"));
        TestKit::Gate<QList<MessageReaction>>& firstAnswer = chats->reactReply.last();
        auto second = reactions.toggle(fire, plain, QStringLiteral("7"));
        EXPECT_EQ(chats->calls.last(), QStringLiteral("react 🔥 6")) << "the second tap moves the shown reaction";
        TestKit::Gate<QList<MessageReaction>>& secondAnswer = chats->reactReply.last();
        if (olderAnswersLast) {
            secondAnswer.open(afterSecond);
            runSync(std::move(second));
            firstAnswer.open(afterFirst);
            runSync(std::move(first));
        } else {
            firstAnswer.fail(Offline());
            runSync(std::move(first));
            EXPECT_EQ(shown(reactions.reactions(plain)), QStringLiteral("🔥2:8,7 😂1:9"))
                << "a refused earlier tap puts nothing back over the later one";
            EXPECT_FALSE(reactions.failure());
            secondAnswer.open(afterSecond);
            runSync(std::move(second));
        }
        // In both orders the second tap's answer is what remains.
        EXPECT_EQ(reactions.reactions(plain), afterSecond) << (olderAnswersLast ? "late answer" : "early refusal");
    }
}

TEST_F(ChatReactionsTest, LoadedMessagesWinAndSomeTapsDoNothing)
{
    chats->reactReply.hold = true;
    auto pending = model.toggle(fire, message5, QStringLiteral("7"));
    // A page loaded meanwhile replaces the optimistic state; the answer then replaces the page's.
    const Domain::ChatMessage loaded = reacted(QStringLiteral("5"), {MessageReaction{fire, 3, {"1", "2", "3"}}});
    // A loaded page replaces the optimistic state for 5. The sending message in the same batch is
    // skipped.
    model.took({loaded, reacted(QStringLiteral("local-x"), {MessageReaction{laugh, 1, {"7"}}},
                                Domain::ChatMessage::State::sending)});
    EXPECT_EQ(model.reactions(message5), loaded.reactions);
    EXPECT_FALSE(model.byMessage().contains(QStringLiteral("local-x"))) << "only sent messages are taken";
    const QList<MessageReaction> answer{MessageReaction{fire, 4, {"1", "2", "3", "7"}}};
    // The answer arrives after the page and replaces the page's reactions.
    chats->reactReply.last().open(answer);
    runSync(std::move(pending));
    EXPECT_EQ(model.reactions(message5), answer);

    // Counts the calls so far; every tap below must add none.
    const qsizetype calls = chats->calls.size();
    runSync(model.toggle(fire, reacted(QStringLiteral("local-y"), {}, Domain::ChatMessage::State::sending),
                         QStringLiteral("7")));
    runSync(model.toggle(fire, message5, std::nullopt));
    ChatReactionsModel off(chats, live, thread(), false, clock);
    runSync(off.toggle(fire, message5, QStringLiteral("7")));
    runSync(off.refresh());
    EXPECT_EQ(chats->calls.size(), calls) << "no tap on a message on its way, without a viewer, or when off";
}

TEST_F(ChatReactionsTest, RefreshesMoveTheirTimeOnlyWithAnAnswerAndDropOvertakenAnswers)
{
    // A new model's since time is the clock's now at construction.
    const Support::Date created = model.since();
    EXPECT_EQ(created, clock->now());
    chats->reactionUpdatesReply.failWith(Offline());
    runSync(model.refresh());
    EXPECT_EQ(model.since(), created);
    // The request carries since as whole seconds since the reference date.
    EXPECT_EQ(chats->calls.last(), QStringLiteral("reactionUpdates ") + QString::number(created.secondsSinceReferenceDate, 'f', 0));

    chats->reactionUpdatesReply.failure = nullptr;
    chats->reactionUpdatesReply.hold = true;
    QSignalSpy changes(&model, &ChatReactionsModel::byMessageChanged);
    // Two refreshes are both held. The newer one is answered first with time 800, so the older
    // answer (790, clearing 5) arrives already overtaken.
    auto older = model.refresh();
    auto newer = model.refresh();
    const QList<MessageReaction> fresh{MessageReaction{fire, 1, {"8"}}};
    chats->reactionUpdatesReply.gates[1].open(Domain::ReactionUpdates{Support::Date{800}, {{"5", fresh}}});
    runSync(std::move(newer));
    chats->reactionUpdatesReply.gates[0].open(Domain::ReactionUpdates{Support::Date{790}, {{"5", {}}}});
    runSync(std::move(older));
    EXPECT_EQ(model.since(), Support::Date{800});
    EXPECT_EQ(model.reactions(message5), fresh) << "the overtaken answer is dropped";
    // Only the newer answer changed byMessage, so one signal.
    EXPECT_EQ(changes.size(), 1);

    // An answer naming no message still moves the time.
    auto empty = model.refresh();
    // This answer lists no messages: since moves to 900, but byMessage does not change and no
    // signal is sent.
    chats->reactionUpdatesReply.last().open(Domain::ReactionUpdates{Support::Date{900}, {}});
    runSync(std::move(empty));
    EXPECT_EQ(model.since(), Support::Date{900});
    EXPECT_EQ(changes.size(), 1);
}
