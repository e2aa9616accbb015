/*
 * Tests the DeepLink value: reading it from the app's own scheme and own web hosts, building it
 * from a notification kind with its ids and text, mapping each link to the tab it opens on, and
 * comparing and hashing links. It also covers decimalInteger, a whole-string signed 64-bit decimal
 * reader, and the raw numbers and emoji of NotificationKind. The shared AppWeb and itemId feed the
 * URL cases, and meme() shortens building a meme link from a CommentLink.
 */
#include "Domain/App/DeepLink.h"

#include "Domain/App/DecimalInteger.h"
#include "Domain/App/TestPrinters.h"

#include <gtest/gtest.h>

using namespace Domain;

namespace {

const AppWeb web(QStringLiteral("share.example.com"), QStringLiteral("web.example.com"),
                 QStringLiteral("old.example.net"));
// An upper-case id in the form the share cases accept. The cases lower-case part or all of it, or
// cut it, to test case folding and the rejection of anything else.
const QString itemId = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

std::optional<DeepLink> none() { return std::nullopt; }
// Builds a CommentLink from the meme id, an optional comment id and the showsComments flag.
DeepLink meme(const QString& id, std::optional<QString> comment, bool showsComments)
{
    return DeepLink::meme(CommentLink{id, std::move(comment), showsComments});
}

} // namespace

TEST(DecimalInteger, ReadsOnlyWholeSigned64BitDecimals)
{
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {
        {"0", 0},
        {"+8", 8},
        {"-12", -12},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"8a", std::nullopt},
        {"1.0", std::nullopt},
        {"--1", std::nullopt},
        {"\u0664", std::nullopt},
    };
    // Accepted: one optional sign, leading zeros, and exactly the qint64 range. Rejected: one past
    // either bound, empty or sign-only text, surrounding spaces, trailing letters, a decimal
    // point, a doubled sign, and a digit from outside ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(decimalInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(DeepLink, ReadsUrls)
{
    const struct {
        QString url;
        std::optional<DeepLink> link;
    } cases[] = {
        // The app's own scheme: scheme and host in any case, the argument as written.
        {"DADUZED://USER/Bob", DeepLink::profileNamed("Bob")},
        {"daduzed://profile/77", DeepLink::profile("77")},
        {"daduzed://chat/abc", DeepLink::chat("abc")},
        {"daduzed://tag/12", DeepLink::tag(12, std::nullopt)},
        {"daduzed://tag/x12", none()},
        {"daduzed://featured/anything", DeepLink::featured()},
        {"daduzed://create", DeepLink::create()},
        {"daduzed://user", none()},
        {"daduzed://nowhere/1", none()},
        {"daduzed:user/1", none()},
        {"daduzed://meme/42?comment=9", meme("42", "9", false)},
        // Share links: "to=chat" against everything else.
        {"daduzed://share/" + itemId + "?to=chat", DeepLink::shared(itemId, SharedDestination::chat)},
        {"daduzed://share/" + itemId + "?to=meme", DeepLink::shared(itemId, SharedDestination::meme)},
        {"daduzed://share/" + itemId + "?to=CHAT", DeepLink::shared(itemId, SharedDestination::meme)},
        {"daduzed://share/" + itemId, DeepLink::shared(itemId, SharedDestination::meme)},
        // The store names items in upper case: a lower-case id in a link must still find its item.
        {"daduzed://share/" + itemId.toLower() + "?to=chat", DeepLink::shared(itemId, SharedDestination::chat)},
        {"daduzed://share/" + itemId.left(9) + itemId.mid(9).toLower(), DeepLink::shared(itemId, SharedDestination::meme)},
        {"daduzed://share", none()},
        {"daduzed://share/", none()},
        // The id names a file of the shared container: only the store's own ids pass.
        {"daduzed://share/..%2F..%2Fsecret?to=chat", none()},
        {"daduzed://share/" + itemId.left(8) + "%2F" + itemId.mid(9), none()},
        {"daduzed://share/not-an-id", none()},
        // Own web hosts, subdomains included.
        {"https://share.example.com/user/Ann", DeepLink::profileNamed("Ann")},
        {"https://m.web.example.com/tag/12", DeepLink::tag(12, std::nullopt)},
        {"https://share.example.com/TAG/12", DeepLink::tag(12, std::nullopt)},
        {"https://share.example.com/tag/twelve", none()},
        {"https://share.example.com/featured/more/parts", DeepLink::featured()},
        {"http://old.example.net/create", DeepLink::create()},
        {"https://share.example.com/view/123?comment=9", meme("123", "9", false)},
        {"https://share.example.com/view/12a", none()},
        {"https://share.example.com/profile/77", none()},
        {"https://share.example.com/chat/77", none()},
        {"https://share.example.com/", none()},
        {"https://share.example.com/user", none()},
        // Neither own nor the app's scheme.
        {"ftp://share.example.com/user/Ann", none()},
        {"https://elsewhere.example.com/user/Ann", none()},
    };
    // The app scheme needs "//" so that a host is present, and the host picks the kind. user needs
    // an argument, tag needs a decimal argument, and featured ignores further parts. On web hosts
    // only the user, tag, featured, create and view paths are read, with the first segment
    // compared without case; profile and chat paths, a bare host, and an argument-less user give
    // nothing.
    for (const auto& c : cases)
        EXPECT_EQ(DeepLink::url(QUrl(c.url), web), c.link) << c.url.toStdString();
}

TEST(DeepLink, FollowsNotificationKinds)
{
    using K = NotificationKind;
    // Names the missing value so each row reads as kind, content id, meme id, comment id, text,
    // expected link.
    const std::optional<QString> absent;
    const struct {
        NotificationKind kind;
        std::optional<QString> contentId;
        std::optional<QString> memeId;
        std::optional<QString> commentId;
        QString text;
        std::optional<DeepLink> link;
    } cases[] = {
        {K::comment, "5", absent, absent, "", meme("5", absent, true)},
        {K::comment, "0", absent, absent, "", none()},
        {K::comment, "", absent, absent, "", none()},
        {K::popular, "5", absent, absent, "", meme("5", absent, true)},
        {K::commentOnYours, "5", absent, absent, "", meme("5", absent, true)},
        {K::mention, "5", absent, absent, "", meme("5", absent, true)},
        {K::featuredMeme, "5", absent, absent, "", meme("5", absent, true)},
        {K::vote, "5", absent, absent, "", meme("5", absent, false)},
        {K::awarded, "5", absent, absent, "", meme("5", absent, false)},
        {K::vote, absent, "6", absent, "", none()},
        {K::newMeme, "2", "8", absent, "", meme("8", absent, true)},
        {K::newMeme, "2", absent, absent, "", meme("2", absent, true)},
        {K::newMeme, "0", "", absent, "", meme("", absent, true)},
        {K::newMeme, absent, absent, absent, "", none()},
        {K::newFollower, "9", absent, absent, "", DeepLink::profile("9")},
        {K::newFollower, absent, absent, absent, "", none()},
        {K::hashtag, "31", absent, absent, "new memes in #cats and #dogs", DeepLink::tag(31, QStringLiteral("cats"))},
        {K::hashtag, "31", absent, absent, "no tag", DeepLink::tag(31, std::nullopt)},
        {K::hashtag, "x", absent, absent, "#cats", none()},
        {K::hashtag, absent, absent, absent, "#cats", none()},
        {K::newMessage, "t1", absent, absent, "", DeepLink::chat("t1")},
        {K::chatMention, "t1", absent, absent, "", DeepLink::chat("t1")},
        {K::chatMention, "0", absent, absent, "", none()},
        {K::newTemplate, absent, absent, absent, "", DeepLink::create()},
        {K::commentLike, "4", absent, absent, "", meme("4", "4", false)},
        {K::commentLike, "4", "3", "5", "", meme("3", "5", false)},
        {K::commentLike, absent, absent, absent, "", none()},
        {K::achievement, "+8", absent, absent, "", DeepLink::achievementsEarned({8})},
        {K::achievement, "gold", absent, absent, "", DeepLink::myProfile()},
        {K::achievement, absent, absent, absent, "", DeepLink::myProfile()},
        {K::featured, absent, absent, absent, "", DeepLink::featured()},
        {K::commentReply, "4", absent, absent, "", none()},
        {K::commentReply, "4", "3", absent, "", meme("3", "4", false)},
        {K::commentReply, "4", "3", "5", "", meme("3", "5", false)},
        {K::pranked, absent, absent, absent, "", DeepLink::myProfile()},
        {K::roleGranted, absent, absent, absent, "", DeepLink::myProfile()},
        {K::unpranked, absent, absent, absent, "@bob freed you, thanks @ann", DeepLink::profileNamed("bob")},
        {K::unpranked, absent, absent, absent, "you are free", DeepLink::myProfile()},
    };
    // comment and chatMention give nothing for a content id that is "0" or empty. vote and awarded
    // open the meme without comments. newMeme prefers memeId even when it is empty. hashtag takes
    // the first #word of the text, and its content id must be decimal. commentLike uses memeId and
    // commentId, and otherwise uses contentId for both, as "4" shows. commentReply needs a memeId.
    // achievement reads a decimal id and otherwise opens the user's own profile. unpranked takes
    // the first @name.
    for (const auto& c : cases) {
        EXPECT_EQ(DeepLink::forKind(c.kind, c.contentId, c.memeId, c.commentId, c.text), c.link)
            << "kind " << rawValue(c.kind) << " content " << c.contentId.value_or("-").toStdString();
    }
}

TEST(DeepLink, OpensOnItsTab)
{
    const struct {
        DeepLink link;
        AppTab tab;
    } cases[] = {
        {meme("1", std::nullopt, false), AppTab::feed},
        {DeepLink::profile("1"), AppTab::feed},
        {DeepLink::profileNamed("a"), AppTab::feed},
        {DeepLink::tag(1, std::nullopt), AppTab::feed},
        {DeepLink::featured(), AppTab::feed},
        {DeepLink::chat("1"), AppTab::inbox},
        {DeepLink::achievementsEarned({1}), AppTab::profile},
        {DeepLink::myProfile(), AppTab::profile},
        {DeepLink::shared(itemId, SharedDestination::chat), AppTab::inbox},
        {DeepLink::shared(itemId, SharedDestination::meme), AppTab::create},
        {DeepLink::create(), AppTab::create},
    };
    // Meme, profile, tag and featured links open on feed; chat opens on inbox; achievements and
    // own profile open on profile; create opens on create. Shared links choose inbox for the chat
    // destination and create for the meme destination.
    for (const auto& c : cases)
        EXPECT_EQ(c.link.tab(), c.tab) << ::testing::PrintToString(c.link);
}

TEST(DeepLink, ComparesAndHashesByCaseAndPayload)
{
    // An absent tag name differs from an empty one, and the same payload under different cases
    // differs. Equal links hash alike, so the set keeps a single featured link: two entries in
    // all.
    EXPECT_NE(DeepLink::tag(1, std::nullopt), DeepLink::tag(1, QString()));
    EXPECT_NE(DeepLink::profile("1"), DeepLink::chat("1"));
    EXPECT_EQ(qHash(DeepLink::tag(1, QStringLiteral("a"))), qHash(DeepLink::tag(1, QStringLiteral("a"))));
    QSet<DeepLink> links{DeepLink::featured(), DeepLink::featured(), DeepLink::create()};
    EXPECT_EQ(links.size(), 2);
}

TEST(NotificationKind, HasItsNumbersAndEmoji)
{
    // Twenty kinds exist but 16 is not one of them, so the numbering has a gap. Every listed kind
    // maps back to itself through its raw value.
    EXPECT_EQ(allNotificationKinds().size(), 20);
    EXPECT_EQ(notificationKind(16), std::nullopt);
    EXPECT_EQ(notificationKind(-1), std::nullopt);
    EXPECT_EQ(notificationKind(21), std::nullopt);
    for (const NotificationKind kind : allNotificationKinds())
        EXPECT_EQ(notificationKind(rawValue(kind)), kind);
    EXPECT_EQ(notificationKind(8), NotificationKind::newMessage);
    EXPECT_EQ(emoji(NotificationKind::hashtag), QStringLiteral("#\uFE0F\u20E3"));
    EXPECT_EQ(emoji(NotificationKind::awarded), QStringLiteral("\U0001F3C5"));
}
