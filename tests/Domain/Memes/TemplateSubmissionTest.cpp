/*
 * Tests the template submission use cases with a repository that logs each submission-related
 * request as a line of text, and a stub session whose signed-in account decides every right. The
 * use cases read the session anew on each call. The tests compare the logged lines to see whether
 * an approval or rejection became a direct decision, a plain vote or no request at all. A request
 * can be made to fail by its position in the log, to check that failures reach the caller and stop
 * multi-step work. The last test covers turning free text layers into template text boxes.
 */
#include "Domain/Memes/TemplateBoxConversion.h"
#include "Domain/Memes/TemplateSubmissionUseCases.h"
#include "Support/Kit/RunSync.h"
#include "tests/Domain/Feed/FeedTesting.h"
#include "tests/Domain/Memes/Samples.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Domain;
using DomainTesting::gifTemplate;
using DomainTesting::libraryTemplate;
using TestKit::runSync;

namespace {

// A distinct error type, so tests can tell a repository refusal from any other failure.
struct RepositoryFailure : Support::Error {
    RepositoryFailure() : Support::Error("refused") {}
};

// Records the submission requests; every other request is no business of these use cases.
class SubmissionTemplates final : public TemplateRepository {
public:
    // Each request as one line: the name, then the arguments, with booleans printed as 1 or 0 and
    // a missing title as -.
    QStringList requests;
    QList<Template> submitted;
    QList<Template> queue;
    // The request number (from 1) that fails.
    int failAt = 0;

    // Appends before checking failAt, so the failing request is still in the log. The size after
    // appending is at least 1, so the default 0 never fails.
    void log(QString request)
    {
        requests.append(std::move(request));
        if (requests.size() == failAt)
            throw RepositoryFailure();
    }

    // Returns the seeded list without logging it.
    Support::Task<QList<Template>> submittedTemplates(Cancel) override { co_return QList<Template>(submitted); }
    Support::Task<void> submit(QByteArray data, QString title, bool needsApproval, Cancel) override
    {
        log(QStringLiteral("submit %1 [%2] %3").arg(QString::fromUtf8(data), title).arg(needsApproval));
        co_return;
    }
    Support::Task<QList<Template>> reviewQueue(int page, Cancel) override
    {
        log(QStringLiteral("reviewQueue %1").arg(page));
        co_return QList<Template>(queue);
    }
    Support::Task<void> vote(bool approve, qint64 id, Cancel) override
    {
        log(QStringLiteral("vote %1 %2").arg(approve).arg(id));
        co_return;
    }
    Support::Task<void> decide(bool approve, qint64 id, std::optional<QString> title, bool demote, Cancel) override
    {
        log(QStringLiteral("decide %1 %2 %3 %4").arg(approve).arg(id).arg(title.value_or("-")).arg(demote));
        co_return;
    }
    Support::Task<void> addTextBox(TemplateTextBox box, qint64 id, Cancel) override
    {
        log(QStringLiteral("addTextBox %1 %2").arg(box.text.value_or("-")).arg(id));
        co_return;
    }

    // Requests outside submission and review do nothing and return empty results.
    Support::Task<void> recordUse(qint64, TemplateUseKind) override { co_return; }
    Support::Task<TemplatePage> libraryTemplates(int, Cancel) override { co_return {}; }
    Support::Task<std::optional<TemplatePage>> savedLibraryTemplates() override { co_return std::nullopt; }
    Support::Task<TemplatePage> rankedTemplates(TemplateSort, int, Cancel) override { co_return {}; }
    Support::Task<std::optional<TemplatePage>> savedRankedTemplates(TemplateSort) override { co_return std::nullopt; }
    Support::Task<QList<Template>> promotedTemplates(Cancel) override { co_return {}; }
    Support::Task<QList<Template>> searchLibrary(QString, Cancel) override { co_return {}; }
    Support::Task<QList<TopicPack>> topics(Cancel) override { co_return {}; }
    Support::Task<TemplatePage> trendingGIFs(int, Cancel) override { co_return {}; }
    Support::Task<TemplatePage> searchGIFs(QString, int, Cancel) override { co_return {}; }
    Support::Task<QList<Template>> favorites(Cancel) override { co_return {}; }
    Support::Task<void> setFavorite(bool, qint64, Cancel) override { co_return; }
};

// A library template with reviews: `accepting` accepting ones first, then rejecting ones.
Template reviewed(qint64 id, int accepting, int rejecting)
{
    Template t = libraryTemplate(id);
    for (int i = 0; i < accepting; ++i)
        t.reviews.append(TemplateReview{true});
    for (int i = 0; i < rejecting; ++i)
        t.reviews.append(TemplateReview{false});
    return t;
}

// rich sits exactly at a score of 50000 and richEnough one above it; adminOne is the account with
// id 1.
enum class Who { nobody, plain, rich, richEnough, moderator, curator, adminOne, god };

// Starts from FeedTesting::staff with id 42 and changes one field per case; nobody means signed
// out.
std::optional<Account> accountOf(Who who)
{
    Account a = FeedTesting::staff(QStringLiteral("42"), false, false);
    switch (who) {
    case Who::nobody: return std::nullopt;
    case Who::plain: break;
    case Who::rich: a.score = 50000; break;
    case Who::richEnough: a.score = 50001; break;
    case Who::moderator: a.isModerator = true; break;
    case Who::curator: a.isCurator = true; break;
    case Who::adminOne: a.id = QStringLiteral("1"); break;
    case Who::god: a.god = true; break;
    }
    return a;
}

struct SubmissionFixture : ::testing::Test {
    std::shared_ptr<SubmissionTemplates> repository = std::make_shared<SubmissionTemplates>();
    std::shared_ptr<FeedTesting::StubSession> session = std::make_shared<FeedTesting::StubSession>();
    TemplateSubmissionUseCasesImpl useCases{repository, session};

    // Replacing the session's account takes effect on the next call, since each right is read from
    // the session again.
    void signIn(Who who) { session->account = accountOf(who); }
};

} // namespace

TEST_F(SubmissionFixture, WhoReviewsAndDecides)
{
    // Results of the five rights queries for one account, compared as a whole.
    struct Rights {
        bool review, decides, rejects, removesDeclined, setsBoxes;
        bool operator==(const Rights&) const = default;
    };
    // Reviewing needs a score above 50000, moderator status or administrator status, and deciding
    // directly needs moderator or administrator. Rejecting outright is the moderator's alone,
    // while sweeping declined templates and setting boxes are for administrators, as which id 1
    // and god both count. Curator status grants none of these.
    const struct {
        Who who;
        Rights rights;
    } cases[] = {
        {Who::nobody, {false, false, false, false, false}},
        {Who::plain, {false, false, false, false, false}},
        {Who::rich, {false, false, false, false, false}}, // 50000 itself is not above every level
        {Who::richEnough, {true, false, false, false, false}},
        {Who::curator, {false, false, false, false, false}},
        {Who::moderator, {true, true, true, false, false}},
        {Who::adminOne, {true, true, false, true, true}},
        {Who::god, {true, true, false, true, true}},
    };
    for (const auto& c : cases) {
        signIn(c.who);
        const Rights rights{runSync(useCases.canReview()), runSync(useCases.decidesDirectly()),
                            runSync(useCases.rejectsOutright()), runSync(useCases.canRemoveDeclined()),
                            runSync(useCases.setsTemplateBoxes())};
        EXPECT_TRUE(rights == c.rights) << int(c.who);
    }
    // Each answer reads the session anew.
    EXPECT_EQ(session->restores, 5 * int(std::size(cases)));
}

TEST_F(SubmissionFixture, SubmissionsWaitForReviewUnlessAnAdministratorSubmits)
{
    const struct {
        Who who;
        bool published;
    } cases[] = {{Who::moderator, false}, {Who::god, true}, {Who::adminOne, true}, {Who::nobody, false}};
    for (const auto& c : cases) {
        signIn(c.who);
        // The title is trimmed of surrounding whitespace, a newline and an em space included, so
        // "cat" is sent; the result says whether the template went live at once.
        EXPECT_EQ(runSync(useCases.submit("png", QStringLiteral(" \n cat\u2003"))), c.published);
        // needsApproval is the opposite of published, so only administrators send 0.
        EXPECT_EQ(repository->requests.takeLast(), QStringLiteral("submit png [cat] %1").arg(!c.published));
    }
    // Still signed out after the last case, an empty title is sent as it is.
    runSync(useCases.submit("png", QString()));
    EXPECT_EQ(repository->requests.takeLast(), QStringLiteral("submit png [] 1")); // not validated here
}

TEST_F(SubmissionFixture, ListsPutWhatMattersFirst)
{
    // mySubmissions moves templates awaiting review ahead of the others, keeping each group's
    // order: b, d, then a, c.
    Template a = libraryTemplate(1), b = libraryTemplate(2), c = libraryTemplate(3), d = libraryTemplate(4);
    b.isAwaitingReview = d.isAwaitingReview = true;
    repository->submitted = {a, b, c, d};
    EXPECT_EQ(runSync(useCases.mySubmissions()), (QList<Template>{b, d, a, c}));

    // The two templates with three acceptances come before the one with a single acceptance, even
    // though the repository listed that one first; threeA stays ahead of threeB.
    const Template one = reviewed(1, 1, 4), threeA = reviewed(2, 3, 0), threeB = reviewed(3, 3, 5);
    repository->queue = {one, threeA, threeB};
    EXPECT_EQ(runSync(useCases.reviewQueue(2)), (QList<Template>{threeA, threeB, one}));
    // The page is forwarded as given, in a single request.
    EXPECT_EQ(repository->requests, QStringList{"reviewQueue 2"});
}

TEST_F(SubmissionFixture, ApprovalsVoteUnlessTheyDecide)
{
    // Logged lines read: decide, approve, id, title, demote. Without search text the template's
    // own title is sent, and demote reaches the request only for the moderator. For a plain
    // account the existing reviews choose the path: five acceptances and one rejection end in a
    // decision, while five and none stay a vote.
    const struct {
        Who who;
        Template meme;
        std::optional<QString> searchText;
        bool demote;
        ReviewOutcome outcome;
        const char* request;
    } cases[] = {
        {Who::plain, reviewed(7, 5, 1), std::nullopt, true, ReviewOutcome::published, "decide 1 7 Template 7 0"},
        {Who::plain, reviewed(7, 5, 0), std::nullopt, false, ReviewOutcome::voted, "vote 1 7"},
        {Who::plain, reviewed(7, 6, 2), std::nullopt, false, ReviewOutcome::published, "decide 1 7 Template 7 0"},
        {Who::richEnough, reviewed(7, 5, 2), std::nullopt, false, ReviewOutcome::voted, "vote 1 7"},
        {Who::moderator, reviewed(7, 0, 0), std::nullopt, true, ReviewOutcome::published, "decide 1 7 Template 7 1"},
        {Who::adminOne, reviewed(7, 0, 3), QStringLiteral("cats"), false, ReviewOutcome::published, "decide 1 7 cats 0"},
    };
    for (const auto& c : cases) {
        signIn(c.who);
        EXPECT_EQ(runSync(useCases.approve(c.meme, c.searchText, c.demote)), c.outcome);
        EXPECT_EQ(repository->requests.takeLast(), QString::fromUtf8(c.request));
    }
}

TEST_F(SubmissionFixture, RejectionsVoteUnlessTheySettleIt)
{
    // For a plain account, two rejections with no acceptance settle the removal, while one
    // acceptance or a single rejection leave a vote. The moderator removes outright even against
    // three acceptances, while god only votes. Removals decide with no title, logged as -.
    const struct {
        Who who;
        Template meme;
        ReviewOutcome outcome;
        const char* request;
    } cases[] = {
        {Who::plain, reviewed(7, 0, 2), ReviewOutcome::removed, "decide 0 7 - 0"},
        {Who::plain, reviewed(7, 1, 2), ReviewOutcome::voted, "vote 0 7"},
        {Who::plain, reviewed(7, 0, 1), ReviewOutcome::voted, "vote 0 7"},
        {Who::moderator, reviewed(7, 3, 0), ReviewOutcome::removed, "decide 0 7 - 0"},
        {Who::god, reviewed(7, 3, 0), ReviewOutcome::voted, "vote 0 7"},
    };
    for (const auto& c : cases) {
        signIn(c.who);
        EXPECT_EQ(runSync(useCases.reject(c.meme)), c.outcome);
        EXPECT_EQ(repository->requests.takeLast(), QString::fromUtf8(c.request));
    }
    // GIFs are never reviewed.
    signIn(Who::moderator);
    EXPECT_EQ(runSync(useCases.reject(gifTemplate("g"))), ReviewOutcome::voted);
    EXPECT_EQ(runSync(useCases.approve(gifTemplate("g"), QStringLiteral("x"), true)), ReviewOutcome::voted);
    // Even the moderator's demoting approval of a GIF sends no request.
    EXPECT_TRUE(repository->requests.isEmpty());

    // The first request fails, and the error reaches the caller unchanged.
    repository->failAt = 1;
    EXPECT_THROW(runSync(useCases.reject(reviewed(7, 0, 0))), RepositoryFailure);
}

TEST_F(SubmissionFixture, DeclinedTemplatesAreSweptByAdministratorsOnly)
{
    // Two rejections decline with none or one acceptance; one rejection does not, nor does one of
    // each.
    EXPECT_TRUE(TemplateSubmissionUseCasesImpl::isDeclined(reviewed(1, 0, 2)));
    EXPECT_TRUE(TemplateSubmissionUseCasesImpl::isDeclined(reviewed(1, 1, 2)));
    EXPECT_FALSE(TemplateSubmissionUseCasesImpl::isDeclined(reviewed(1, 1, 1)));
    EXPECT_FALSE(TemplateSubmissionUseCasesImpl::isDeclined(reviewed(1, 0, 1)));

    Template declinedGif = gifTemplate("g");
    declinedGif.reviews = {{false}, {false}};
    // Two declined library templates, one accepted one, and a GIF whose reviews alone would count
    // as declined.
    const QList<Template> list{reviewed(1, 0, 2), reviewed(2, 2, 0), declinedGif, reviewed(3, 1, 2)};

    signIn(Who::moderator);
    // A moderator may not sweep: nothing is removed or requested.
    EXPECT_TRUE(runSync(useCases.removeDeclined(list)).isEmpty());
    EXPECT_TRUE(repository->requests.isEmpty());

    signIn(Who::adminOne);
    // Only declined library templates are removed, in list order, and the removed ones are
    // returned; the GIF is skipped.
    EXPECT_EQ(runSync(useCases.removeDeclined(list)), (QList<Template>{list[0], list[3]}));
    EXPECT_EQ(repository->requests, (QStringList{"decide 0 1 - 0", "decide 0 3 - 0"}));

    // The first failure ends the sweep; what was removed before stays removed.
    repository->requests.clear();
    // failAt counts from the cleared log, so the second removal fails after the first has gone
    // through.
    repository->failAt = 2;
    EXPECT_THROW(runSync(useCases.removeDeclined(list)), RepositoryFailure);
    EXPECT_EQ(repository->requests.size(), 2);
}

TEST_F(SubmissionFixture, TextBoxesAreSavedOneByOneByAdministrators)
{
    // Two boxes with text and no font or colour.
    const QList<TemplateTextBox> boxes{{0, 0, 1, 0.2, 40, QStringLiteral("Top"), {}, {}},
                                       {0, 0.8, 1, 0.2, 40, QStringLiteral("Bottom"), {}, {}}};
    signIn(Who::moderator);
    runSync(useCases.saveTextBoxes(boxes, 9));
    EXPECT_TRUE(repository->requests.isEmpty());

    signIn(Who::god);
    runSync(useCases.saveTextBoxes(boxes, 9));
    // Each box is its own request, in order, and an empty list sends nothing.
    runSync(useCases.saveTextBoxes({}, 9));
    EXPECT_EQ(repository->requests, (QStringList{"addTextBox Top 9", "addTextBox Bottom 9"}));
}

TEST(TemplateBoxConversion, FreeCaptionsBecomeBoxes)
{
    // Free placement centred at 0.5, 0.25 with width 0.75; box takes the measured height as a
    // separate argument.
    LayerTransform placed;
    placed.centerX = 0.5;
    placed.centerY = 0.25;
    placed.width = 0.75;
    placed.rotation = 1.2; // not carried over
    TextStyle style = TextStyle::classic();
    style.size = 0.1125;
    style.fill = RGBAColor{1, 1, 1, 0.5};
    style.font = MemeFont::impact();
    const auto layer = [&](QString text, std::optional<QString> placeholder = std::nullopt) {
        return MemeLayer{QUuid::createUuid(), MemeLayer::Content::text(std::move(text), style),
                         MemeLayer::Placement::free(placed), std::move(placeholder)};
    };

    // With height 0.125: x = 0.5 − 0.75/2 = 0.125 and y = 0.25 − 0.125/2 = 0.1875. Size 0.1125
    // becomes 45 points, that is 400 points per unit of size, and the fill's alpha is dropped,
    // giving #FFFFFF.
    const auto box = TemplateBoxConversion::box(layer(QStringLiteral("hi")), 0.125);
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (TemplateTextBox{0.125, 0.1875, 0.75, 0.125, 45, QStringLiteral("hi"), QStringLiteral("Impact"),
                                     QStringLiteral("#FFFFFF")}));

    style.size = 0.10125; // 40.5 points round up
    style.fill = RGBAColor{0.5, 0, 1, 1};
    style.font = MemeFont::arial();
    // Empty text falls back to the placeholder. Without a placeholder the box text stays unset,
    // while a single space is kept as text.
    const auto other = TemplateBoxConversion::box(layer(QString(), QStringLiteral("Top text")), 0.1);
    EXPECT_EQ(other->pointSize, 41);
    // 0.5 of 255 is 127.5, which rounds to 128, hex 80, giving #8000FF.
    EXPECT_EQ(other->textColorHex, QStringLiteral("#8000FF"));
    EXPECT_EQ(other->fontName, QStringLiteral("ArialMT"));
    EXPECT_EQ(other->text, QStringLiteral("Top text"));
    EXPECT_EQ(TemplateBoxConversion::box(layer(QString()), 0.1)->text, std::nullopt);
    EXPECT_EQ(TemplateBoxConversion::box(layer(QStringLiteral(" ")), 0.1)->text, QStringLiteral(" "));

    // Hand-written colours outside 0...1, or not numbers at all, still give a colour text.
    style.fill = RGBAColor{2, -1, std::nan(""), 1};
    // 2 clamps to FF, −1 to 00, and NaN also gives 00.
    EXPECT_EQ(TemplateBoxConversion::box(layer(QString()), 0.1)->textColorHex, QStringLiteral("#FF0000"));

    const MemeLayer top{QUuid::createUuid(), MemeLayer::Content::text(QStringLiteral("t"), style),
                        MemeLayer::Placement::top(), std::nullopt};
    const MemeLayer sticker{QUuid::createUuid(), MemeLayer::Content::sticker(StickerSource::bundled("cat")),
                            MemeLayer::Placement::free(placed), std::nullopt};
    // Only free-placed text layers become boxes; a top caption and a sticker give none.
    EXPECT_FALSE(TemplateBoxConversion::box(top, 0.1));
    EXPECT_FALSE(TemplateBoxConversion::box(sticker, 0.1));

    // A document's layers in order; layers without a height and layers without a box are left out.
    const MemeLayer first = layer(QStringLiteral("first")), unmeasured = layer(QStringLiteral("unmeasured")),
                    last = layer(QStringLiteral("last"));
    MemeDocument d{QUuid::createUuid(), MemeBackground::fromTemplate(libraryTemplate(3)), MemeStyle::freeform,
                   {last, top, sticker, unmeasured, first}, Support::Date{}, std::nullopt, std::nullopt};
    // Traced in order: last is kept, top and sticker have heights but no box, unmeasured has no
    // height, and first is kept.
    const QHash<QUuid, double> heights{{first.id, 0.1}, {last.id, 0.2}, {top.id, 0.1}, {sticker.id, 0.1}};
    QStringList texts;
    for (const TemplateTextBox& b : TemplateBoxConversion::boxes(d, heights))
        texts.append(*b.text);
    EXPECT_EQ(texts, (QStringList{"last", "first"}));
    // With no heights at all, no layer qualifies.
    EXPECT_TRUE(TemplateBoxConversion::boxes(d, {}).isEmpty());
}
