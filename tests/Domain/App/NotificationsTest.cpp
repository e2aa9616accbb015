/*
 * Tests AppNotification's display helpers and NotificationUseCasesImpl against two fakes.
 * FakeNotifications records what the use cases ask of the repository and can be set to throw, and
 * MemoryTokens keeps the push registration state in memory. The use-case tests cover marking
 * related rows read when one is opened, passing list requests through, dropping the unread count
 * on failure, and registering a device token again only when the token, account or app version
 * changed. Further tests cover PushRegistration's JSON form and show that
 * NotificationRequesting::post returns before its send finishes while the pending send keeps the
 * sender alive.
 */
#include "Domain/App/NotificationRequesting.h"
#include "Domain/App/NotificationUseCases.h"

#include "Domain/App/TestPrinters.h"
#include "Support/Errors.h"
#include "Support/Json/JsonError.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

using namespace Domain;

namespace {

// Sets only the fields the tests vary. kind is optional so that rows of unknown kind can be built.
AppNotification row(QString id, std::optional<NotificationKind> kind, std::optional<QString> contentId,
                    bool isRead = false, QString text = {}, std::optional<QString> memeId = std::nullopt)
{
    AppNotification n;
    n.id = std::move(id);
    n.kind = kind;
    n.contentId = std::move(contentId);
    n.isRead = isRead;
    n.text = std::move(text);
    n.memeId = std::move(memeId);
    return n;
}

// When fail is set, markRead (both forms) and registerDevice record their input before throwing,
// so failed calls still appear in the lists. unreadCount throws without recording.
class FakeNotifications final : public NotificationRepository {
public:
    QList<QList<QString>> markedRead;
    QList<std::pair<QString, NotificationKind>> markedAbout;
    QList<QString> registered;
    bool fail = false;

    Support::Task<QList<AppNotification>> notifications(std::optional<QString> olderThan) override
    {
        requestedOlderThan = olderThan;
        co_return QList<AppNotification>{};
    }
    Support::Task<qint64> unreadCount() override
    {
        if (fail)
            throw Support::Error(QStringLiteral("offline"));
        co_return 3;
    }
    Support::Task<void> markRead(QList<QString> ids) override
    {
        markedRead.append(ids);
        if (fail)
            throw Support::Error(QStringLiteral("offline"));
        co_return;
    }
    Support::Task<void> markAllRead() override { co_return; }
    Support::Task<void> deleteNotifications(QList<QString> ids) override
    {
        deleted = ids;
        co_return;
    }
    Support::Task<void> markRead(QString contentId, NotificationKind kind) override
    {
        markedAbout.append({contentId, kind});
        if (fail)
            throw Support::Error(QStringLiteral("offline"));
        co_return;
    }
    Support::Task<NotificationSettings> settings() override { co_return NotificationSettings{true, false, true}; }
    Support::Task<void> update(NotificationSettings) override { co_return; }
    Support::Task<void> registerDevice(QString token) override
    {
        registered.append(token);
        if (fail)
            throw Support::Error(QStringLiteral("offline"));
        co_return;
    }
    Support::Task<void> updateAppVersion(QString) override { co_return; }

    // The double optional separates "never called" (outer empty) from "called with no cursor"
    // (inner empty).
    std::optional<std::optional<QString>> requestedOlderThan;
    QList<QString> deleted;
};

// Holds the last successful registration, the device token, the app version and the account.
// accountId is a coroutine because the interface declares it as a Task.
class MemoryTokens final : public PushTokenStore {
public:
    std::optional<PushRegistration> last;
    std::optional<QString> token;
    QString version = QStringLiteral("1.0");
    std::optional<QString> account = QStringLiteral("a1");

    std::optional<PushRegistration> lastRegistration() const override { return last; }
    void setLastRegistration(std::optional<PushRegistration> registration) override { last = registration; }
    std::optional<QString> deviceToken() const override { return token; }
    void setDeviceToken(std::optional<QString> value) override { token = value; }
    QString appVersion() const override { return version; }
    Support::Task<std::optional<QString>> accountId() override { co_return std::optional<QString>(account); }
};

class NotificationUseCasesTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeNotifications> repository = std::make_shared<FakeNotifications>();
    std::shared_ptr<MemoryTokens> tokens = std::make_shared<MemoryTokens>();
    NotificationUseCasesImpl useCases{repository, tokens};
};

} // namespace

TEST(AppNotification, ShowsPictureLinksAsLabels)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"bob commented https://cdn.example.com/x.GIF", "bob commented \U0001F39E\uFE0F GIF"},
        {"look https://media.giphy.com/abc and www.example.com/p.heic",
         "look \U0001F39E\uFE0F GIF and \U0001F4F7 photo"},
        {"read https://example.com/page", "read https://example.com/page"},
        {"no links", "no links"},
    };
    // A link ending in .GIF (in any case) or a giphy link becomes the GIF label, and a .heic link
    // becomes the photo label, even without a scheme. Other links stay as written.
    for (const auto& c : cases)
        EXPECT_EQ(row("1", NotificationKind::comment, "5", false, c.text).displayText(), c.shown) << c.text.toStdString();
}

TEST(AppNotification, FindsTheLeadingName)
{
    const struct {
        std::optional<NotificationKind> kind;
        QString text;
        std::optional<QString> name;
    } cases[] = {
        {NotificationKind::vote, "bob_92 laughed at your meme", QStringLiteral("bob_92")},
        {NotificationKind::vote, "@bob laughed", std::nullopt},
        {NotificationKind::newFollower, "bob follows you", std::nullopt},
        {NotificationKind::comment, QString(31, u'a') + " said", std::nullopt},
        {NotificationKind::comment, QString(30, u'a') + " said", QString(30, u'a')},
        {NotificationKind::comment, "bob! said", std::nullopt},
        {NotificationKind::comment, "j\u00F6rg.m-1\nsaid", QStringLiteral("j\u00F6rg.m-1")},
        {std::nullopt, "bob said", std::nullopt},
    };
    // The name is the text's first word, ended by a space or newline, of at most 30 characters
    // drawn from letters (non-ASCII included), digits, underscore, dot and hyphen. There is none
    // when the text starts with @, when the word holds other punctuation or runs to 31 characters,
    // or when the row is newFollower or has no kind.
    for (const auto& c : cases)
        EXPECT_EQ(row("1", c.kind, "5", false, c.text).leadingName(), c.name) << c.text.toStdString();
}

TEST(AppNotification, GroupsBySubject)
{
    using K = NotificationKind;
    // Subjects group related rows under a prefix and an id. newMeme uses memeId, vote uses its
    // content id even when it is "0", and follower, hashtag, chat and reply rows have their own
    // prefixes. A row with no content id or no kind has no subject.
    EXPECT_EQ(row("1", K::achievement, "3").subject(), QStringLiteral("12:3"));
    EXPECT_EQ(row("1", K::newMeme, "2", false, {}, "8").subject(), QStringLiteral("meme:8"));
    EXPECT_EQ(row("1", K::comment, std::nullopt).subject(), std::nullopt);
    EXPECT_EQ(row("1", K::vote, "0").subject(), QStringLiteral("meme:0"));
    EXPECT_EQ(row("1", K::newFollower, "9").subject(), QStringLiteral("account:9"));
    EXPECT_EQ(row("1", K::hashtag, "9").subject(), QStringLiteral("tag:9"));
    EXPECT_EQ(row("1", K::chatMention, "9").subject(), QStringLiteral("chat:9"));
    EXPECT_EQ(row("1", K::commentReply, "9").subject(), QStringLiteral("comment:9"));
    EXPECT_EQ(row("1", std::nullopt, "9").subject(), std::nullopt);
    EXPECT_EQ(AppNotification::memeSubject(QStringLiteral("4")), QStringLiteral("meme:4"));
}

TEST(AppNotification, OpensItsDestination)
{
    // Agrees with the forKind rows: commentLike with memeId 3 and contentId 4 opens meme 3 at
    // comment 4 with comments hidden. A row with no kind has no destination.
    EXPECT_EQ(row("1", NotificationKind::commentLike, "4", false, {}, "3").destination(),
              DeepLink::meme(CommentLink{"3", QStringLiteral("4"), false}));
    EXPECT_EQ(row("1", NotificationKind::newMeme, "4").destination(),
              DeepLink::meme(CommentLink{"4", std::nullopt, true}));
    EXPECT_EQ(row("1", NotificationKind::unpranked, std::nullopt, false, "@ann let you go").destination(),
              DeepLink::profileNamed("ann"));
    EXPECT_EQ(row("1", std::nullopt, "4").destination(), std::nullopt);
}

TEST_F(NotificationUseCasesTest, OpeningMarksTheRowsAboutTheSameThing)
{
    using K = NotificationKind;
    const AppNotification opened = row("v5", K::vote, "5");
    const QList<AppNotification> shown{
        row("c6", K::comment, "6"), row("v5", K::vote, "5"), row("c5", K::comment, "5"),
        row("v5read", K::vote, "5", true), row("v6", K::vote, "6"), row("x", std::nullopt, "5"),
    };
    // The opened v5 is a vote on meme 5, so the unread rows with subject meme:5 are marked in one
    // batch, in shown order: v5 and c5. v5read is already read, c6 and v6 concern meme 6, and x
    // has no kind.
    EXPECT_EQ(TestKit::runSync(useCases.open(opened, shown)), DeepLink::meme(CommentLink{"5", std::nullopt, false}));
    EXPECT_EQ(repository->markedRead, (QList<QList<QString>>{{"v5", "c5"}}));

    // A read row asks nothing and still opens; a failed mark still opens.
    repository->markedRead.clear();
    // An already read row sends no mark request and still yields a link.
    EXPECT_TRUE(TestKit::runSync(useCases.open(row("r", K::vote, "5", true), shown)));
    EXPECT_TRUE(repository->markedRead.isEmpty());
    repository->fail = true;
    // markRead now throws, yet open still returns a link.
    EXPECT_TRUE(TestKit::runSync(useCases.open(opened, shown)));

    // A row without a kind marks only itself.
    EXPECT_EQ(NotificationUseCasesImpl::unreadIds(row("x", std::nullopt, "5"), shown), QList<QString>{"x"});
}

TEST_F(NotificationUseCasesTest, PassesReadsOnAndSoftensTheBadge)
{
    // older passes the given row's id as the cursor, and deleteNotifications passes the ids in
    // order.
    TestKit::runSync(useCases.older(row("n7", NotificationKind::vote, "1")));
    EXPECT_EQ(repository->requestedOlderThan, std::optional<QString>(QStringLiteral("n7")));
    TestKit::runSync(useCases.deleteNotifications({row("a", std::nullopt, {}), row("b", std::nullopt, {})}));
    EXPECT_EQ(repository->deleted, (QList<QString>{"a", "b"}));

    EXPECT_EQ(TestKit::runSync(useCases.unreadCount()), 3);
    repository->fail = true;
    // The thrown error becomes nullopt instead of reaching the caller.
    EXPECT_EQ(TestKit::runSync(useCases.unreadCount()), std::nullopt);

    TestKit::runSync(useCases.opened(DeepLink::chat("t")));
    EXPECT_TRUE(repository->markedAbout.isEmpty());
    TestKit::runSync(useCases.opened(DeepLink::meme(CommentLink{"5", std::nullopt, true})));
    // A chat link marks nothing. A meme link marks its meme id together with the vote kind.
    EXPECT_EQ(repository->markedAbout, (QList<std::pair<QString, NotificationKind>>{{"5", NotificationKind::vote}}));
}

TEST_F(NotificationUseCasesTest, RegistersOnlyWhatChanged)
{
    // The token bytes are kept and sent as lower-case hex. The stored registration records that
    // token, account a1 and app version 1.0.
    TestKit::runSync(useCases.registerDeviceToken(QByteArray::fromHex("0aff10")));
    EXPECT_EQ(tokens->token, QStringLiteral("0aff10"));
    EXPECT_EQ(repository->registered, QList<QString>{"0aff10"});
    EXPECT_EQ(tokens->last, (PushRegistration{"0aff10", QStringLiteral("a1"), "1.0"}));

    // Token, account and version are all unchanged, so nothing is sent.
    TestKit::runSync(useCases.refreshRegistration());
    EXPECT_EQ(repository->registered.size(), 1);

    // Only the account changed, and the same token is registered again.
    tokens->account = QStringLiteral("a2");
    TestKit::runSync(useCases.refreshRegistration());
    EXPECT_EQ(repository->registered, (QList<QString>{"0aff10", "0aff10"}));

    // A failed registration stores nothing, so the next refresh tries again.
    tokens->version = QStringLiteral("1.1");
    repository->fail = true;
    TestKit::runSync(useCases.refreshRegistration());
    EXPECT_EQ(tokens->last->appVersion, QStringLiteral("1.0"));
    repository->fail = false;
    TestKit::runSync(useCases.refreshRegistration());
    EXPECT_EQ(tokens->last->appVersion, QStringLiteral("1.1"));
    // Four sends in all: the first, the account change, the failed attempt (which the fake records
    // before throwing), and the retry that stores version 1.1.
    EXPECT_EQ(repository->registered.size(), 4);
}

TEST_F(NotificationUseCasesTest, RefreshFallsBackToTheLastTokenOrDoesNothing)
{
    // With no device token and no last registration, refresh sends nothing; once a last
    // registration exists, its token is sent.
    TestKit::runSync(useCases.refreshRegistration());
    EXPECT_TRUE(repository->registered.isEmpty());

    tokens->last = PushRegistration{"beef", std::nullopt, "1.0"};
    TestKit::runSync(useCases.refreshRegistration());
    EXPECT_EQ(repository->registered, QList<QString>{"beef"});
}

TEST(PushRegistration, HasItsJsonForm)
{
    const PushRegistration anonymous{"ab", std::nullopt, "2.0"};
    // Without an account, toJson omits accountId. fromJson accepts a null accountId and ignores
    // unknown keys, and it throws JsonError for a missing appVersion or a non-string token.
    EXPECT_EQ(anonymous.toJson(), (QJsonObject{{"token", "ab"}, {"appVersion", "2.0"}}));
    EXPECT_EQ(PushRegistration::fromJson(QJsonObject{{"token", "ab"}, {"accountId", QJsonValue::Null}, {"appVersion", "2.0"}, {"x", 1}}),
              anonymous);
    const PushRegistration signedIn{"ab", QStringLiteral("7"), "2.0"};
    EXPECT_EQ(PushRegistration::fromJson(signedIn.toJson()), signedIn);
    EXPECT_THROW(PushRegistration::fromJson(QJsonObject{{"token", "ab"}}), Support::Json::JsonError);
    EXPECT_THROW(PushRegistration::fromJson(QJsonObject{{"token", 1}, {"appVersion", "2.0"}}), Support::Json::JsonError);
}

namespace {
class GatedSender final : public NotificationRequesting {
public:
    explicit GatedSender(TestKit::Gate<void>& gate, QList<NotificationRequest>& sent) : m_gate(gate), m_sent(sent) {}
    // Waits for the gate, records the request, then throws; the test expects the throw to stay
    // inside post.
    Support::Task<void> send(NotificationRequest request) override
    {
        co_await m_gate.wait();
        m_sent.append(request);
        throw Support::Error(QStringLiteral("the server said no")); // never reaches the poster
    }

private:
    TestKit::Gate<void>& m_gate;
    QList<NotificationRequest>& m_sent;
};
} // namespace

TEST(NotificationRequesting, PostReturnsAtOnceAndKeepsTheSenderAlive)
{
    TestKit::Gate<void> gate;
    QList<NotificationRequest> sent;
    auto sender = std::make_shared<GatedSender>(gate, sent);
    // The weak_ptr shows that the sender lives on after the test drops its own pointer and ends
    // only once the gate opens and the send has run.
    std::weak_ptr<NotificationRequesting> watch = sender;
    {
        // The request and its mentions go out of scope before the send runs, yet sent[0] still
        // equals them.
        QMap<QString, QString> mentions{{"bob", "7"}};
        NotificationRequest request{NotificationRequest::Comment{"5", "hi @bob", mentions}};
        sender->post(request);
    }
    sender.reset();
    EXPECT_FALSE(watch.expired()); // the pending send holds it
    EXPECT_TRUE(sent.isEmpty());

    gate.open();
    TestKit::drainEvents();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], (NotificationRequest{NotificationRequest::Comment{"5", "hi @bob", {{"bob", "7"}}}}));
    EXPECT_TRUE(watch.expired());
}
