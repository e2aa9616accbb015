/*
 * Tests the search use cases against two in-memory repository fakes that record what they were
 * asked, so each test can check both the returned value and which repository calls were made. The
 * static helpers tagText and isTagOnly are checked with tables of input and expected output. The
 * async methods run to completion through runSync on a fresh SearchFixture. The tag fake can be
 * switched to throw either a plain error or a cancellation, and the use cases are expected to
 * handle the two differently.
 */
#include "Domain/Feed/SearchUseCases.h"

#include "Domain/Memes/Samples.h"
#include "Support/Errors.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

// Feed repository fake: search and memesTaggedWith log their argument. search answers a page with
// its second field, which the tests read as hasMore, set to true, so a test can tell that answer
// from the default empty page. The other members answer empty values.
class SearchFeedFake final : public FeedRepository {
public:
    QList<QString> searched;
    QList<qint64> taggedIds;

    Support::Task<FeedPage> page(FeedKind, qint64) override { co_return FeedPage{}; }
    Support::Task<FeedPage> search(QString query, qint64) override
    {
        searched.append(query);
        co_return FeedPage{{}, true};
    }
    Support::Task<FeedPage> memesTaggedWith(qint64 tagId, qint64) override
    {
        taggedIds.append(tagId);
        co_return FeedPage{};
    }
    Support::Task<void> vote(VoteChoice, QString) override { co_return; }
    Support::Task<void> removeVote(QString) override { co_return; }
    Support::Task<void> setBookmarked(bool, QString) override { co_return; }
    Support::Task<void> recordImpression(QString, Support::Date) override { co_return; }
    Support::Task<void> report(QString, ReportReason, std::optional<QString>) override { co_return; }
    Support::Task<void> forget(QString) override { co_return; }
    Support::Task<Template> templateWithId(qint64 id) override { co_return DomainTesting::libraryTemplate(id); }
    Support::Task<void> flushPending() override { co_return; }
};

// Tag repository fake: both lookups first check the fail and cancel flags, then answer one tag.
// tags also logs the prefix it was given before that check, so a failed lookup still shows up in
// asked.
class SearchTagsFake final : public TagRepository {
public:
    QList<QString> asked;
    bool fail = false;
    bool cancel = false;

    Support::Task<QList<MemeTag>> popularTags() override
    {
        answerOrThrow();
        co_return QList<MemeTag>{{1, QStringLiteral("cats")}};
    }
    Support::Task<QList<MemeTag>> tags(QString startingWith) override
    {
        asked.append(startingWith);
        answerOrThrow();
        co_return QList<MemeTag>{{2, startingWith}};
    }

private:
    // cancel is checked first, so with both flags set the cancellation is thrown rather than the
    // plain error.
    void answerOrThrow() const
    {
        if (cancel)
            throw Support::CancellationError();
        if (fail)
            throw Support::Error(QStringLiteral("offline"));
    }
};

// Members are initialised in declaration order, so both fakes exist before useCases receives them.
// The test keeps its own pointers to read the fakes' logs.
struct SearchFixture {
    std::shared_ptr<SearchFeedFake> feed = std::make_shared<SearchFeedFake>();
    std::shared_ptr<SearchTagsFake> tags = std::make_shared<SearchTagsFake>();
    SearchUseCasesImpl useCases{feed, tags};
};

} // namespace

// Expected tagText rules: surrounding whitespace is trimmed, every '#' and space is dropped, and
// letters are lowercased, including non-ASCII ones, while an inner tab is kept. For example, '
// #Funny Cats#  ' becomes 'funnycats'. Input made only of '#' or blanks gives an empty string.
TEST(SearchUseCases, TagText)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  #Funny Cats#  "), QStringLiteral("funnycats")},
        {QStringLiteral("##"), QString()},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("# cats"), QStringLiteral("cats")},
        {QStringLiteral("A\tB"), QStringLiteral("a\tb")},
        {QStringLiteral("\n#ÄRGER\n"), QStringLiteral("ärger")},
    };
    for (const auto& [typed, tag] : cases)
        EXPECT_EQ(SearchUseCasesImpl::tagText(typed), tag) << typed.toStdString();
}

// A query counts as tag-only when its first character after leading spaces, tabs or ideographic
// spaces is '#'. A leading newline or earlier text makes it false, a lone '#' is true, and an
// empty query is false.
TEST(SearchUseCases, IsTagOnly)
{
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("#cats"), true},      {QStringLiteral("  #cats"), true},  {QStringLiteral("#"), true},
        {QStringLiteral("\u3000\t#x"), true}, {QStringLiteral("cats #x"), false}, {QStringLiteral("\n#cats"), false},
        {QString(), false},
    };
    for (const auto& [query, tagOnly] : cases)
        EXPECT_EQ(SearchUseCasesImpl::isTagOnly(query), tagOnly) << query.toStdString();
}

// Blank requests must not reach the repositories: '#' has no tag text and ' \n ' is blank, so
// neither fake is called. A real search passes the trimmed query with its '#' and case kept.
// tagsMatching passes the tagText of its input, and memesTaggedWith passes only the tag's id.
TEST(SearchUseCases, BlankInputAsksNothing)
{
    SearchFixture f;
    EXPECT_TRUE(TestKit::runSync(f.useCases.tagsMatching(QStringLiteral("#"))).isEmpty());
    EXPECT_TRUE(f.tags->asked.isEmpty());
    EXPECT_EQ(TestKit::runSync(f.useCases.memesMatching(QStringLiteral(" \n "), 0)), FeedPage{});
    EXPECT_TRUE(f.feed->searched.isEmpty());

    // A true hasMore can only come from the fake's search answer, which shows the call reached the
    // repository.
    EXPECT_TRUE(TestKit::runSync(f.useCases.memesMatching(QStringLiteral(" #Cats "), 2)).hasMore);
    EXPECT_EQ(f.feed->searched, QList<QString>{QStringLiteral("#Cats")});
    TestKit::runSync(f.useCases.tagsMatching(QStringLiteral("#Fun ny")));
    EXPECT_EQ(f.tags->asked, QList<QString>{QStringLiteral("funny")});
    TestKit::runSync(f.useCases.memesTaggedWith(MemeTag{17, QStringLiteral("ignored")}, 0));
    EXPECT_EQ(f.feed->taggedIds, QList<qint64>{17});
}

// Plain errors from the tag repository are expected to come back as empty lists, while a
// cancellation must propagate to the caller.
TEST(SearchUseCases, TagLookupsLookEmptyOnFailureButNotOnCancellation)
{
    SearchFixture f;
    f.tags->fail = true;
    EXPECT_TRUE(TestKit::runSync(f.useCases.popularTags()).isEmpty());
    EXPECT_TRUE(TestKit::runSync(f.useCases.tagsMatching(QStringLiteral("ca"))).isEmpty());

    // fail is still set here; because answerOrThrow checks cancel first, the cancellation path is
    // the one tested.
    f.tags->cancel = true;
    EXPECT_THROW(TestKit::runSync(f.useCases.popularTags()), Support::CancellationError);
    EXPECT_THROW(TestKit::runSync(f.useCases.tagsMatching(QStringLiteral("ca"))), Support::CancellationError);
}

} // namespace Domain
