/*
 * Tests the comment composer. It limits the text's length, suggests people to mention, fills in
 * tags for mentions and replies, and posts drafts one at a time. The fixture gives the composer
 * three thread participants, records every posted comment, and answers mention searches from a
 * `directory` map. Those searches can be held on a gate. The shared kit's test clock drives the
 * search delay, so each test advances time by hand to trigger searches.
 */
#include "Presentation/Feed/Comments/CommentComposerViewModel.h"

#include "Domain/Feed/Comments/CommentActionError.h"
#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Feed/FakeCommentServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CommentFakes;
using namespace std::chrono_literals;
using Domain::Account;
using Presentation::CommentComposerViewModel;
using TestKit::runSync;

namespace {

// An account with only an id and an optional username set.
Account person(QString id, std::optional<QString> username)
{
    Account account;
    account.id = std::move(id);
    account.username = std::move(username);
    return account;
}

// Maps each account to its username, or "-" when it has none, so lists can be compared as text.
QStringList names(const QList<Account>& accounts)
{
    QStringList result;
    for (const Account& account : accounts)
        result.append(account.username.value_or("-"));
    return result;
}

class CommentComposer : public ::testing::Test {
protected:
    CommentComposer()
    {
        // Person "3" has no username, so mention suggestions skip them, as the first mention test
        // shows.
        composer.setPeople({person("1", QStringLiteral("ann")), person("2", QStringLiteral("bob")),
                            person("3", std::nullopt)});
        composer.setOnPosted([this](const Domain::MemeComment& posted) { this->posted.append(posted); });
    }

    // Answers searches from `directory` after the gate opens, when one is set.
    Support::Task<QList<Account>> search(QString query)
    {
        searches.append(query);
        if (held)
            co_await held->wait();
        // The query is lowercased before lookup, and an unknown query answers an empty list.
        co_return directory.value(query.toLower());
    }

    FeedFakes::ActionsKit kit;
    std::shared_ptr<Presentation::MemeActions> actions = kit.make();
    std::shared_ptr<FakeComments> comments = std::make_shared<FakeComments>();
    QStringList searches;
    QMap<QString, QList<Account>> directory;
    // When set, each search waits on this gate, so a test can change the text before the answer
    // arrives.
    TestKit::Gate<>* held = nullptr;
    QList<Domain::MemeComment> posted;
    // The meme provider always returns meme "m", and the kit's clock is the one the tests advance.
    CommentComposerViewModel composer{comments, actions, [this](QString query) { return search(query); },
                                      [] { return FeedFakes::meme("m"); }, kit.clock};
};

} // namespace

TEST_F(CommentComposer, TextIsCutAtThreeHundredCharactersCountedAsTheUserSeesThem)
{
    // Text is cut to 300 characters. At the limit `charactersLeft` is 0.
    composer.setText(QString(350, u'a'));
    EXPECT_EQ(composer.text().size(), 300);
    EXPECT_EQ(composer.charactersLeft(), 0);
    composer.setText(QString(249, u'a'));
    // At 249 characters no counter is shown. At 250 it shows 50, so the counter appears only in
    // the last 50.
    EXPECT_FALSE(composer.charactersLeft());
    composer.setText(QString(250, u'a'));
    EXPECT_EQ(composer.charactersLeft(), 50);

    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    // Each family emoji is several code points but counts as one character, so 301 of them are cut
    // to 300.
    composer.setText(family.repeated(301));
    EXPECT_EQ(composer.text(), family.repeated(300)) << "an emoji of several code points is one character";
    EXPECT_EQ(composer.charactersLeft(), 0);
}

TEST_F(CommentComposer, ParticipantsAreSuggestedFirstAndOthersSearchedOnceTheTextRests)
{
    // A bare "@" lists the named participants. Typing "@Bo" then filters them without regard to
    // case.
    composer.setText(QStringLiteral("hi @"));
    EXPECT_EQ(names(composer.mentionSuggestions()), (QStringList{"ann", "bob"}));
    composer.setText(QStringLiteral("hi @Bo"));
    EXPECT_EQ(names(composer.mentionSuggestions()), QStringList{"bob"});
    kit.clock->advance(1s);
    EXPECT_TRUE(searches.isEmpty()) << "no search while participants match";

    directory.insert("zz", {person("9", QStringLiteral("zztop")), person("8", QStringLiteral("zzz"))});
    QSignalSpy suggestions(&composer, &CommentComposerViewModel::mentionSuggestionsChanged);
    // No participant matches "zz", so the list is empty until the search delay passes.
    composer.setText(QStringLiteral("hi @zz"));
    EXPECT_TRUE(composer.mentionSuggestions().isEmpty());
    // The delay is 250ms: at 249ms nothing is searched, and 1ms later the search runs.
    kit.clock->advance(249ms);
    EXPECT_TRUE(searches.isEmpty());
    kit.clock->advance(1ms);
    EXPECT_EQ(searches, QStringList{"zz"});
    EXPECT_EQ(names(composer.mentionSuggestions()), (QStringList{"zztop", "zzz"}));
    // At least two change signals fire, one when the list empties and one when the answer arrives.
    EXPECT_GE(suggestions.count(), 2);

    composer.setText(QStringLiteral("hi @ZZ"));
    kit.clock->advance(1s);
    EXPECT_EQ(searches.size(), 1) << "cached, whatever the letter case";
    EXPECT_EQ(names(composer.mentionSuggestions()), (QStringList{"zztop", "zzz"}));

    composer.setText(QStringLiteral("@qq"));
    kit.clock->advance(250ms);
    // The trailing space ends the mention. Typing "@qq" again is then answered from the cache,
    // since the search for "qq" already ran.
    composer.setText(QStringLiteral("@qq "));
    composer.setText(QStringLiteral("@qq"));
    kit.clock->advance(1s);
    EXPECT_EQ(searches, (QStringList{"zz", "qq"})) << "an empty answer is cached too";

    // A keystroke within the delay: only the last name is searched.
    composer.setText(QStringLiteral("@xy"));
    // The second keystroke comes at 100ms and restarts the 250ms wait, so "xy" is never searched.
    kit.clock->advance(100ms);
    composer.setText(QStringLiteral("@xyz"));
    kit.clock->advance(250ms);
    EXPECT_EQ(searches.last(), QStringLiteral("xyz"));
    EXPECT_FALSE(searches.contains("xy"));

    // An answer that arrives after the text changed again is dropped.
    TestKit::Gate<> gate;
    held = &gate;
    directory.insert("late", {person("7", QStringLiteral("latecomer"))});
    composer.setText(QStringLiteral("@late"));
    // The search for "late" starts and blocks on the gate. The text then changes to "@lat" before
    // the gate opens.
    kit.clock->advance(250ms);
    composer.setText(QStringLiteral("@lat"));
    gate.open();
    // Lets the held search finish. Its answer no longer matches the text, so it is discarded.
    QCoreApplication::processEvents();
    composer.setText(QStringLiteral("@late"));
    EXPECT_TRUE(composer.mentionSuggestions().isEmpty()) << "nothing was cached for the dropped answer";
    // Clears the gate before the new wait ends, so the search for "late" does not block on this
    // local gate.
    held = nullptr;
    kit.clock->advance(250ms);
}

TEST_F(CommentComposer, MentionsCompleteAndRepliesToRepliesStartWithTheirTag)
{
    composer.setText(QStringLiteral("look @bo"));
    // Replaces the partial tag "@bo" with the full name and a trailing space. This ends the
    // mention, so no search follows.
    composer.mention(person("5", QStringLiteral("bobby")));
    EXPECT_EQ(composer.text(), QStringLiteral("look @bobby "));
    kit.clock->advance(1s);
    EXPECT_TRUE(searches.isEmpty());
    // A person without a username cannot be mentioned, so the text stays the same.
    composer.mention(person("6", std::nullopt));
    EXPECT_EQ(composer.text(), QStringLiteral("look @bobby "));

    composer.setText(QStringLiteral("yes"));
    // A top-level comment adds no tag, but the reply still requests focus.
    composer.reply(comment("top", std::nullopt, QStringLiteral("1")));
    EXPECT_EQ(composer.text(), QStringLiteral("yes"));
    EXPECT_EQ(composer.focusRequests(), 1);
    Domain::MemeComment fromAnn = comment("r", QStringLiteral("top"));
    fromAnn.author = person("1", QStringLiteral("ann"));
    // A reply to a reply, here the author of "r" under "top", puts "@ann " before the draft.
    composer.reply(fromAnn);
    EXPECT_EQ(composer.text(), QStringLiteral("@ann yes"));
    composer.reply(fromAnn);
    EXPECT_EQ(composer.text(), QStringLiteral("@ann yes")) << "the tag is there already";
    // The tag check ignores case, so "@ANN" already counts as the tag.
    composer.setText(QStringLiteral("hey @ANN"));
    composer.reply(fromAnn);
    EXPECT_EQ(composer.text(), QStringLiteral("hey @ANN"));
    // Four reply calls made four focus requests, whether or not a tag was added.
    EXPECT_EQ(composer.focusRequests(), 4);
    EXPECT_EQ(composer.replyingTo(), fromAnn);
    composer.cancelReply();
    EXPECT_FALSE(composer.replyingTo());
}

TEST_F(CommentComposer, PostingSendsTheDraftAndAFailureKeepsIt)
{
    composer.setText(QStringLiteral("   "));
    EXPECT_FALSE(composer.canPost());
    // Text that is only spaces cannot be posted, and `post` does nothing without reaching the
    // service.
    runSync(composer.post());
    EXPECT_TRUE(comments->calls.isEmpty());
    // An attachment makes the draft postable even when its text is only spaces.
    composer.setAttachment(Domain::CommentDraft::Gif{QUrl(QStringLiteral("https://gifs.test/a.gif"))});
    EXPECT_TRUE(composer.canPost());

    const struct {
        std::exception_ptr error;
        const char* shown;
    } refusals[] = {
        {std::make_exception_ptr(Domain::CommentActionError(Domain::CommentActionError::Kind::commentsOff)),
         "Comments are off for this meme."},
        {std::make_exception_ptr(FeedFakes::ServerRefusal(QStringLiteral("Slow down"))), "Slow down"},
        {std::make_exception_ptr(Domain::CommentActionError(Domain::CommentActionError::Kind::empty)),
         "Couldn't post that. Try again."},
    };
    for (const auto& each : refusals) {
        comments->failures["post"] = each.error;
        runSync(composer.post());
        EXPECT_EQ(actions->failure(), QString::fromUtf8(each.shown));
        EXPECT_EQ(composer.text(), QStringLiteral("   ")) << "the draft stays";
        EXPECT_TRUE(composer.attachment());
        EXPECT_FALSE(composer.isPosting());
    }
    comments->failures.clear();

    TestKit::Gate<> server;
    // Holds the next post at the fake's checkpoint so a second post can be tried while it is in
    // flight.
    comments->gates["post"] = &server;
    auto posting = composer.post();
    EXPECT_TRUE(composer.isPosting());
    EXPECT_FALSE(composer.canPost());
    runSync(composer.post());
    // Four drafts were recorded: three from the refused posts and one held. The second post made
    // while one was in flight added none.
    EXPECT_EQ(comments->drafts.size(), 4u) << "one post at a time";
    server.open();
    runSync(std::move(posting));
    // Success clears the text, the attachment and the reply target. It also reports the comment
    // once through `setOnPosted`.
    EXPECT_EQ(composer.text(), QString());
    EXPECT_FALSE(composer.attachment());
    EXPECT_FALSE(composer.replyingTo());
    EXPECT_FALSE(composer.isPosting());
    ASSERT_EQ(posted.size(), 1);
    // Three people are sent, matching the three participants set in the fixture.
    EXPECT_EQ(comments->postedPeople.last().size(), 3) << "mentions resolve against the thread's people";
}
