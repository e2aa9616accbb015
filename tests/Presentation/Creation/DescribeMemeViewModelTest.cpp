/*
 * Tests DescribeMemeViewModel, which turns a typed meme idea into ready memes through a FakeIdeas
 * service. The static mayRequest rule is checked on its own. The fixture's model is then driven
 * through setIdea and make(). Each make() that passes the rule leaves a gate in ideas->answers;
 * the test opens or fails that gate, then runs the returned task with runSync. The phase moves
 * from writing to making and then to made or failed, and canMake and failureMessage follow it.
 */
#include "Presentation/Creation/DescribeMemeViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CreationFakes;
using Domain::MemeIdeaError;
using Domain::TopicPack;
using Presentation::DescribeMemeViewModel;
using Phase = DescribeMemeViewModel::Phase;
using TestKit::runSync;

namespace {

// Lengths are counted in whole user-perceived characters. This family sequence joins several code
// points, yet the cases below count it as one character.
const QString family = QStringLiteral("👨‍👩‍👧‍👦");
// Two regional flags side by side must stay two characters, neither merged nor split.
const QString france = QStringLiteral("🇫🇷");
const QString germany = QStringLiteral("🇩🇪");

// One ready meme from library template 1 with two caption lines. It is built afresh on each call
// so that results compare by value.
QList<TopicPack::ReadyMeme> readyMemes()
{
    return {TopicPack::ReadyMeme{"r1", libraryTemplate(1), {"when the", "cat"}}};
}

// Each test gets a fresh fake service and a model whose idea starts empty.
class DescribeMeme : public ::testing::Test {
protected:
    std::shared_ptr<FakeIdeas> ideas = std::make_shared<FakeIdeas>();
    // The second argument is the initial idea, which the constructor cuts like setIdea does (see
    // the long_ model below).
    DescribeMemeViewModel model{ideas, QString()};
};

} // namespace

TEST(DescribeMemeRules, ARequestNeedsThreeToTwoHundredCharactersOnceTrimmedAndNoneRunning)
{
    // making says whether a request is already running; may is the expected answer.
    struct Case {
        const char* name;
        bool making;
        QString idea;
        bool may;
    };
    // Length is measured after trimming spaces and line breaks, so " \n abc \n" counts three and
    // passes, while 201 letters fails. Three family sequences count three and pass; two flags
    // count two and fail.
    const QList<Case> cases{
        {"empty", false, QString(), false},
        {"two letters", false, "ab", false},
        {"spaces and two letters", false, "   ab", false},
        {"three letters in spaces and line breaks", false, " \n abc \n", true},
        {"two hundred", false, QString(200, u'x'), true},
        {"two hundred and one", false, QString(201, u'x'), false},
        {"three family emoji count three", false, family.repeated(3), true},
        {"two flags count two", false, france + germany, false},
        {"a request already running", true, "cats in space", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescribeMemeViewModel::mayRequest(c.making, c.idea), c.may);
    }
}

TEST_F(DescribeMeme, TheIdeaIsCutToTwoHundredWholeCharacters)
{
    struct Case {
        const char* name;
        QString typed;
        QString kept;
    };
    // 199 plain letters leave room for exactly one more whole character, which is what the cases
    // probe.
    const QString a199(199, u'a');
    // The cut keeps whole characters and works on the untrimmed text. With a199 + family, the
    // family is the 200th character and stays; a second family would be the 201st and is dropped
    // entirely. Surrounding spaces are trimmed only for the length rule, never in the stored idea.
    const QList<Case> cases{
        {"pasted 250", QString(250, u'p'), QString(200, u'p')},
        {"an emoji sequence as the 200th stays whole", a199 + family, a199 + family},
        {"an emoji sequence past the 200th goes whole", a199 + family + family, a199 + family},
        {"a flag is never split", a199 + france + germany, a199 + france},
        {"spaces are kept as typed", QStringLiteral("  cats  "), QStringLiteral("  cats  ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setIdea(c.typed);
        EXPECT_EQ(model.idea(), c.kept);
    }

    // The constructor applies the same 200-character cut, and the model starts in writing with an
    // idea it can send.
    DescribeMemeViewModel long_(ideas, QString(300, u'i'));
    EXPECT_EQ(long_.idea(), QString(200, u'i'));
    EXPECT_EQ(long_.phase(), Phase::writing());
    EXPECT_TRUE(long_.canMake());
}

TEST_F(DescribeMeme, MakesOneRequestAtATimeAndKeepsItsMemesWhileTheIdeaChanges)
{
    // Two letters fail mayRequest, so make() finishes without calling the service.
    model.setIdea(QStringLiteral("ab"));
    runSync(model.make());
    EXPECT_TRUE(ideas->calls.isEmpty()) << "not long enough";
    EXPECT_EQ(model.phase(), Phase::writing());

    model.setIdea(QStringLiteral(" cats in space "));
    // The spy is attached before make() so the switch into making is counted.
    QSignalSpy canMake(&model, &DescribeMemeViewModel::canMakeChanged);
    // The task is held, not run, so the request stays pending and a second make() meets a running
    // one.
    auto making = model.make();
    EXPECT_EQ(model.phase(), Phase::making());
    EXPECT_FALSE(model.canMake());
    EXPECT_GE(canMake.count(), 1);
    // This second make() is refused while the first is pending, so the service still records a
    // single call.
    runSync(model.make());
    EXPECT_EQ(ideas->calls, QStringList{" cats in space "}) << "once, as typed";

    // Opening the pending gate completes the fake call; only running the held task then moves the
    // phase to made.
    ideas->answers.back().open(readyMemes());
    runSync(std::move(making));
    EXPECT_EQ(model.phase(), Phase::made(readyMemes()));
    // The QML-facing memes property exposes each meme as a map whose captions key holds its
    // caption lines.
    EXPECT_EQ(model.property("memes").toList().first().toMap().value("captions").toStringList(),
              (QStringList{"when the", "cat"}));

    // One letter is too short to send but does not clear the shown memes. Four letters in dogs are
    // enough again.
    model.setIdea(QStringLiteral("x"));
    EXPECT_EQ(model.phase(), Phase::made(readyMemes())) << "the memes stay while the idea is rewritten";
    EXPECT_FALSE(model.canMake());
    model.setIdea(QStringLiteral("dogs"));
    EXPECT_TRUE(model.canMake());

    // An empty answer is a result too.
    auto again = model.make();
    // A new request clears the previous memes at once, and an empty answer still ends in made
    // rather than failed.
    EXPECT_EQ(model.phase(), Phase::making()) << "the old memes go at once";
    ideas->answers.back().open(QList<TopicPack::ReadyMeme>{});
    runSync(std::move(again));
    EXPECT_EQ(model.phase(), Phase::made({}));
}

TEST_F(DescribeMeme, FailuresBecomeTheirTextAndACancellationNone)
{
    struct Case {
        const char* name;
        // fail decides how the pending gate ends; text is the expected failureMessage, an invalid
        // QVariant when there is none.
        std::function<void(TestKit::Gate<QList<TopicPack::ReadyMeme>>&)> fail;
        Phase phase;
        QVariant text;
    };
    // Each MemeIdeaError kind maps to its own phase and message. An Offline failure, which is no
    // MemeIdeaError, is shown as unavailable. A CancellationError returns to writing with no
    // message.
    const QList<Case> cases{
        {"refused", [](auto& g) { g.fail(MemeIdeaError(MemeIdeaError::Kind::refused)); },
         Phase::failed(MemeIdeaError::Kind::refused), "Let's keep it light. Try another idea!"},
        {"daily limit", [](auto& g) { g.fail(MemeIdeaError(MemeIdeaError::Kind::dailyLimit)); },
         Phase::failed(MemeIdeaError::Kind::dailyLimit), "That's a lot of memes for one day. Come back tomorrow!"},
        {"nothing made", [](auto& g) { g.fail(MemeIdeaError(MemeIdeaError::Kind::nothingMade)); },
         Phase::failed(MemeIdeaError::Kind::nothingMade), "Couldn't make that one. Try saying it another way."},
        {"network", [](auto& g) { g.fail(Offline()); }, Phase::failed(MemeIdeaError::Kind::unavailable),
         "Something went wrong. Check your connection and try again."},
        {"cancelled", [](auto& g) { g.fail(Support::CancellationError()); }, Phase::writing(), QVariant()},
    };
    // One idea serves every case, since canMake is true again after each failure and the next
    // make() starts a new request.
    model.setIdea(QStringLiteral("cats"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto making = model.make();
        // answers.back() is the gate of the request started just above.
        c.fail(ideas->answers.back());
        runSync(std::move(making));
        EXPECT_EQ(model.phase(), c.phase);
        EXPECT_EQ(model.property("failureMessage"), c.text);
        EXPECT_TRUE(model.canMake()) << "a failure does not block a new request";
    }
}
