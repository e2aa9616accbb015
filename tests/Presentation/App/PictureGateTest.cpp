/*
 * Tests the gate that decides whether a picture waits behind a tap and whether a link asks before
 * opening. It combines the people the fake people service reports as trusted, the hosts of known
 * public sites, the app's own web hosts and the pictures revealed on this gate. Trust is loaded by
 * refresh, which waits on a gate the test opens, and until then nobody is trusted.
 */
#include "Presentation/App/PictureGate.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/App/FakeShellServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Domain::PictureTrust;
using Presentation::PictureGate;
using TestKit::runSync;

namespace {

// Known sites with one public host, pics.test, and nothing else.
Domain::KnownSites knownSites()
{
    Domain::KnownSites::Hosts hosts;
    hosts.publicSites = {QStringLiteral("pics.test")};
    return Domain::KnownSites(hosts, {});
}

const QUrl knownPicture(QStringLiteral("https://pics.test/a.jpg"));
const QUrl strangePicture(QStringLiteral("https://elsewhere.test/a.jpg"));
const std::optional<QString> friendId = QStringLiteral("F");
const std::optional<QString> strangerId = QStringLiteral("S");

class PictureGateTest : public ::testing::Test {
protected:
    // Trusts "me" and "F".
    void trustFriend()
    {
        auto task = gate.refresh();
        people->trustedGates.back().open(QSet<QString>{QStringLiteral("me"), *friendId});
        runSync(std::move(task));
    }

    std::shared_ptr<ShellFakes::FakePeople> people = std::make_shared<ShellFakes::FakePeople>();
    // The app's own web hosts; a link to share.test, one of them, opens without asking.
    PictureGate gate{people, knownSites(), Domain::AppWeb(QStringLiteral("share.test"), QStringLiteral("app.test"),
                                                          QStringLiteral("old.test"))};
};

} // namespace

TEST_F(PictureGateTest, ChatCommentAndLinkPreviewPicturesFollowPictureTrust)
{
    EXPECT_TRUE(gate.trusted().isEmpty());
    const QUrl photo(QStringLiteral("https://cdn.test/p.jpg"));
    // Before a refresh nobody is trusted, the user included.
    EXPECT_TRUE(gate.waits(ChatPhoto{}, photo, QStringLiteral("me"), true));
    trustFriend();

    // A chat photo or comment picture waits unless its sender is trusted, a link preview also
    // needs a known site, an empty or missing sender waits, and protection off never waits.
    const struct {
        const char* name;
        Source source;
        std::optional<QString> sender;
        bool enabled;
        bool waits;
    } cases[] = {
        {"chat photo from a friend", ChatPhoto{}, friendId, true, false},
        {"chat photo from a stranger", ChatPhoto{}, strangerId, true, true},
        {"chat photo without sender", ChatPhoto{}, std::nullopt, true, true},
        {"comment picture with an empty sender", CommentPicture{}, QString(), true, true},
        {"comment picture from a friend", CommentPicture{}, friendId, true, false},
        {"link preview from a friend on a known site", LinkPreview{knownPicture}, friendId, true, false},
        {"link preview from a friend elsewhere", LinkPreview{strangePicture}, friendId, true, true},
        {"link preview from a stranger on a known site", LinkPreview{knownPicture}, strangerId, true, true},
        {"protection off", LinkPreview{strangePicture}, strangerId, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gate.waits(c.source, photo, c.sender, c.enabled), c.waits) << c.name;
}

TEST_F(PictureGateTest, ARevealedPictureStaysRevealedForThisGate)
{
    QSignalSpy revealed(&gate, &PictureGate::revealedChanged);
    // Revealing the same picture twice emits twice, and a revealed URL no longer waits whatever
    // its source or sender.
    gate.reveal(strangePicture);
    gate.reveal(strangePicture);
    EXPECT_EQ(revealed.count(), 2) << "every reveal is told";
    EXPECT_FALSE(gate.waits(LinkPreview{strangePicture}, strangePicture, strangerId, true));
    EXPECT_FALSE(gate.waits(ChatPhoto{}, strangePicture, std::nullopt, true));
    EXPECT_TRUE(gate.waits(ChatPhoto{}, knownPicture, strangerId, true)) << "another picture still waits";

    // A second gate on the same people service starts with no reveals.
    PictureGate fresh(people, knownSites(), Domain::AppWeb());
    EXPECT_TRUE(fresh.waits(ChatPhoto{}, strangePicture, strangerId, true)) << "reveals are not kept beyond the gate";
}

TEST_F(PictureGateTest, LinksAskUnlessTrustedOwnOrNotWeb)
{
    EXPECT_TRUE(gate.asksBeforeOpening(strangePicture, friendId, true)) << "nobody trusted yet";
    trustFriend();
    EXPECT_FALSE(gate.asksBeforeOpening(strangePicture, friendId, true));
    EXPECT_TRUE(gate.asksBeforeOpening(strangePicture, strangerId, true));
    EXPECT_TRUE(gate.asksBeforeOpening(strangePicture, QString(), true));
    // Links to the app's own share host and to other schemes such as mailto, upper case included,
    // open without asking, and with protection off nothing asks.
    EXPECT_FALSE(gate.asksBeforeOpening(QUrl(QStringLiteral("https://share.test/view/1")), strangerId, true));
    EXPECT_FALSE(gate.asksBeforeOpening(QUrl(QStringLiteral("MAILTO:a@b.test")), strangerId, true));
    EXPECT_FALSE(gate.asksBeforeOpening(strangePicture, strangerId, false));
    gate.reveal(strangePicture);
    EXPECT_TRUE(gate.asksBeforeOpening(strangePicture, strangerId, true)) << "reveals play no part in links";
}

TEST_F(PictureGateTest, ARefreshWithTheSameSetIsSilentAndNoPeopleTrustsNobody)
{
    trustFriend();
    QSignalSpy trusted(&gate, &PictureGate::trustedChanged);
    // A refresh returning the same set emits no trustedChanged.
    trustFriend();
    EXPECT_EQ(trusted.count(), 0);

    // With no people service the refresh leaves the trusted set empty.
    PictureGate alone(nullptr, knownSites(), Domain::AppWeb());
    runSync(alone.refresh());
    EXPECT_TRUE(alone.trusted().isEmpty());
}
