/*
 * Checks the use case that asks for ready memes from a typed idea. The idea is trimmed and must be
 * between 3 and 200 characters before the repository is asked. Ideas that differ only in case or
 * spacing share the pictures already shown, and those pictures are sent as seen. The shown store
 * keeps the newest 24 per idea and moves a picture shown again to the newest end.
 */
#include "Domain/Memes/MemeIdeaUseCases.h"
#include "Support/Kit/RunSync.h"
#include "tests/Domain/Memes/Samples.h"

#include <gtest/gtest.h>

using namespace Domain;
using DomainTesting::gifTemplate;
using DomainTesting::libraryTemplate;
using TestKit::runSync;

namespace {

// The meme's key is "r" + id, and it uses library template id with one caption.
TopicPack::ReadyMeme ready(qint64 templateId)
{
    return {QStringLiteral("r%1").arg(templateId), libraryTemplate(templateId), {QStringLiteral("caption")}};
}

QList<TopicPack::ReadyMeme> readyRange(qint64 from, qint64 to)
{
    QList<TopicPack::ReadyMeme> memes;
    for (qint64 id = from; id <= to; ++id)
        memes.append(ready(id));
    return memes;
}

// Gives keys in the "t" + id form that pictureKey gives library templates.
QList<QString> keysRange(qint64 from, qint64 to)
{
    QList<QString> keys;
    for (qint64 id = from; id <= to; ++id)
        keys.append(QStringLiteral("t%1").arg(id));
    return keys;
}

// Each request is recorded before the failure is thrown, so refused calls can still be seen.
// Otherwise it answers with a copy of the list.
class FakeIdeas final : public MemeIdeaRepository {
public:
    Support::Task<QList<TopicPack::ReadyMeme>> memes(QString idea, QList<QString> seen) override
    {
        asked.append({idea, seen});
        if (failure)
            throw *failure;
        co_return QList<TopicPack::ReadyMeme>(answer);
    }
    QList<std::pair<QString, QList<QString>>> asked;
    QList<TopicPack::ReadyMeme> answer;
    std::optional<MemeIdeaError> failure;
};

struct MemeIdeasTest : ::testing::Test {
    std::shared_ptr<FakeIdeas> repository = std::make_shared<FakeIdeas>();
    std::shared_ptr<ShownIdeaPictures> shown = std::make_shared<ShownIdeaPictures>();
    // The test and the use case share the same shown store, so the test can read what was
    // remembered.
    MemeIdeaUseCasesImpl ideas{repository, shown};
};

} // namespace

TEST_F(MemeIdeasTest, IdeasOfTheWrongLengthAreRefusedBeforeAsking)
{
    // Runs one request and gives the error kind, or nullopt on success.
    const auto kind = [&](const QString& idea) -> std::optional<MemeIdeaError::Kind> {
        try {
            runSync(ideas.memes(idea));
            return std::nullopt;
        } catch (const MemeIdeaError& error) {
            return error.kind();
        }
    };
    // "hi" after trimming is too short, 201 characters are too long, and two emoji families count
    // as two characters.
    EXPECT_EQ(kind(QStringLiteral("  hi \n")), MemeIdeaError::Kind::nothingMade);
    EXPECT_EQ(kind(QString(201, u'a')), MemeIdeaError::Kind::nothingMade);
    EXPECT_EQ(kind(QStringLiteral("👨‍👩‍👧‍👦👨‍👩‍👧‍👦")), MemeIdeaError::Kind::nothingMade); // two characters
    EXPECT_TRUE(repository->asked.isEmpty());
    EXPECT_EQ(kind(QStringLiteral(" cat ")), std::nullopt);
    EXPECT_EQ(kind(QString(200, u'a')), std::nullopt);
    // The repository gets the trimmed idea.
    EXPECT_EQ(repository->asked.first().first, QStringLiteral("cat"));

    // The server's refusals pass unchanged and nothing is remembered.
    repository->answer = readyRange(1, 2);
    // The failure passes through unchanged, and the shown store gets nothing for this idea.
    repository->failure = MemeIdeaError(MemeIdeaError::Kind::dailyLimit);
    EXPECT_EQ(kind(QStringLiteral("dogs")), MemeIdeaError::Kind::dailyLimit);
    EXPECT_TRUE(shown->pictures(QStringLiteral("dogs")).isEmpty());
}

TEST_F(MemeIdeasTest, AskingAgainAvoidsThePicturesShown)
{
    repository->answer = readyRange(1, 3);
    EXPECT_EQ(runSync(ideas.memes(QStringLiteral("Cats  in SPACE"))), readyRange(1, 3));
    // The second idea differs only in case and spacing, so it is sent t1 to t3 as already seen.
    repository->answer = {ready(4), ready(2)};
    runSync(ideas.memes(QStringLiteral("cats in space")));
    EXPECT_TRUE(repository->asked[0].second.isEmpty());
    EXPECT_EQ(repository->asked[1].second, keysRange(1, 3));
    // A picture shown again moves to the newest end.
    EXPECT_EQ(shown->pictures(QStringLiteral("CATS IN\tSPACE")),
              (QList<QString>{QStringLiteral("t1"), QStringLiteral("t3"), QStringLiteral("t4"), QStringLiteral("t2")}));
}

TEST(ShownIdeaPictures, KeepsTheNewest24)
{
    ShownIdeaPictures shown;
    // 30 pictures go in and 24 remain: t7 to t30.
    shown.add(readyRange(1, 20), u"idea");
    shown.add(readyRange(21, 30), u"idea");
    EXPECT_EQ(shown.pictures(u"idea"), keysRange(7, 30));
    EXPECT_TRUE(shown.pictures(u"other").isEmpty());

    // A GIF template's key is "g" + its id; a library template's key is "t" + its id.
    TopicPack::ReadyMeme gif{QStringLiteral("g"), gifTemplate(QStringLiteral("abc")), {}};
    EXPECT_EQ(ShownIdeaPictures::pictureKey(gif), QStringLiteral("gabc"));
    EXPECT_EQ(ShownIdeaPictures::pictureKey(ready(42)), QStringLiteral("t42"));
    // The key is lower-cased, every run of whitespace (including an em space) becomes one space,
    // and the ends are trimmed.
    EXPECT_EQ(ShownIdeaPictures::key(u"  Cats \n in\u2003SPACE "), QStringLiteral("cats in space"));
}
