/*
 * Builders for memes and accounts, and one fake per service MemeActions is built from. ActionsKit
 * owns one of each, and make() wires them into a MemeActions, so a test scripts answers and reads
 * logs through the kit's fields. Feed pages and featured drops always wait at a fresh gate per
 * call. Most other calls go through FakeFailures::pass, and a few just log and return.
 */
#pragma once

#include "Domain/App/ReviewPrompts.h"
#include "Domain/Chat/InboxUseCases.h"
#include "Domain/Chat/MemeChatSharingUseCases.h"
#include "Domain/Economy/CoinUseCases.h"
#include "Domain/Feed/FeaturedUseCases.h"
#include "Domain/Feed/FeedUseCases.h"
#include "Domain/Feed/MemeUseCases.h"
#include "Presentation/Feed/MemeActions.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"
#include "tests/Presentation/Economy/FakeEconomy.h"

#include <QMap>
#include <QStringList>
#include <deque>

// Hand-written fakes of the feed's use cases. Every call is logged as text ("page popular 0"); an operation
// fails when the test put a failure under its name, and waits at a gate when the test put one there.
namespace FeedFakes {

using AccountFakes::FakeFailures;
using AccountFakes::Offline;
using AccountFakes::ServerRefusal;

// The username is "user" followed by the id.
inline Domain::Account user(QString id)
{
    Domain::Account account;
    account.id = id;
    account.username = QStringLiteral("user") + id;
    return account;
}

// The media is an image whose URL is built from the id. A creator is set only when creatorId is
// given.
inline Domain::FeedMeme meme(QString id, qint64 likes = 0, std::optional<QString> creatorId = std::nullopt)
{
    Domain::FeedMeme result;
    result.id = std::move(id);
    result.media = Domain::FeedMeme::Image{QUrl(QStringLiteral("https://memes.test/") + result.id + ".jpg")};
    result.counts.likes = likes;
    if (creatorId)
        result.creator = user(*creatorId);
    return result;
}

// Memes with ids prefix1...prefixN.
inline QList<Domain::FeedMeme> memes(const QString& prefix, int count, int from = 1)
{
    // memes("p", 2) gives p1 and p2, counting from `from`, which defaults to 1.
    QList<Domain::FeedMeme> result;
    for (int index = from; index < from + count; ++index)
        result.append(meme(prefix + QString::number(index)));
    return result;
}

inline QStringList ids(const QList<Domain::FeedMeme>& list)
{
    QStringList result;
    for (const Domain::FeedMeme& each : list)
        result.append(each.id);
    return result;
}

// Pages answer through gates, one per call in the order asked, so a test decides when and how each ends.
class FakeFeed final : public Domain::FeedUseCases, public FakeFailures {
public:
    QStringList calls;
    // std::deque keeps references to earlier gates valid while new ones are pushed at the back, so
    // a pending page() can keep waiting on its own gate.
    std::deque<TestKit::Gate<Domain::FeedPage>> pages;
    std::optional<Domain::LatestPage> latestPage;
    std::optional<Domain::Template> templateAnswer;

    Support::Task<Domain::FeedPage> page(Domain::FeedKind kind, qint64 number) override
    {
        calls.append(QStringLiteral("page %1 %2").arg(Domain::rawValue(kind)).arg(number));
        // Each call adds a gate, so pages[i] answers the i-th request, and the task ends only when
        // the test opens that gate.
        pages.emplace_back();
        auto& gate = pages.back();
        co_return co_await gate.wait();
    }
    // Like the real one: the same vote again takes it back; counts follow.
    Support::Task<Domain::FeedMeme> vote(Domain::VoteChoice choice, Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("vote %1 %2").arg(choice == Domain::VoteChoice::up ? "up" : "down", meme.id));
        co_await pass("vote");
        // Voting the same way again clears the vote. With yourVote up and choice up, next is
        // nullopt and the counts move from up to none.
        const std::optional<Domain::VoteChoice> next =
            meme.yourVote == choice ? std::nullopt : std::optional<Domain::VoteChoice>(choice);
        meme.counts = meme.counts.movingVote(meme.yourVote, next);
        meme.yourVote = next;
        co_return meme;
    }
    Support::Task<Domain::FeedMeme> toggleBookmark(Domain::FeedMeme meme) override
    {
        // Logs the bookmark state before the flip, so "toggleBookmark m1 0" means the meme was not
        // bookmarked.
        calls.append(QStringLiteral("toggleBookmark %1 %2").arg(meme.id).arg(meme.isBookmarked));
        co_await pass("toggleBookmark");
        meme.isBookmarked = !meme.isBookmarked;
        co_return meme;
    }
    // seen, forget, flushPending and like only log; they never fail or wait.
    Support::Task<void> seen(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("seen ") + meme.id);
        co_return;
    }
    Support::Task<void> report(Domain::FeedMeme meme, Domain::ReportReason, std::optional<QString> note) override
    {
        // Logs "-" when no note is given.
        calls.append(QStringLiteral("report %1 %2").arg(meme.id, note.value_or("-")));
        co_await pass("report");
    }
    Support::Task<void> forget(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("forget ") + meme.id);
        co_return;
    }
    Support::Task<std::optional<Domain::Template>> templateFor(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("templateFor ") + meme.id);
        co_await pass("templateFor");
        co_return std::optional<Domain::Template>(templateAnswer);
    }
    Support::Task<std::optional<Domain::LatestPage>> latest(Domain::FeedKind kind,
                                                            std::optional<Domain::FeedMeme> newestShown) override
    {
        // Logs "-" when no meme is shown yet.
        calls.append(QStringLiteral("latest %1 %2").arg(Domain::rawValue(kind), newestShown ? newestShown->id : "-"));
        co_await pass("latest");
        co_return std::optional<Domain::LatestPage>(latestPage);
    }
    Support::Task<void> flushPending() override
    {
        calls.append(QStringLiteral("flush feed"));
        co_return;
    }
    Support::Task<void> like(QString memeId) override
    {
        calls.append(QStringLiteral("like ") + memeId);
        co_return;
    }
};

class FakeFeatured final : public Domain::FeaturedUseCases, public FakeFailures {
public:
    QStringList calls;
    std::deque<TestKit::Gate<std::optional<Domain::FeaturedDigest>>> drops;
    std::optional<Support::Date> nextDrop;
    std::optional<bool> notifies;
    // Returned by unseenCount without any failure or gate check.
    qint64 unseen = 0;

    Support::Task<std::optional<Domain::FeaturedDigest>> firstDrop() override
    {
        calls.append(QStringLiteral("firstDrop"));
        co_return co_await drop();
    }
    Support::Task<std::optional<Domain::FeaturedDigest>> dropAfter(Domain::FeaturedDigest digest) override
    {
        calls.append(QStringLiteral("dropAfter ") + digest.id);
        co_return co_await drop();
    }
    Support::Task<qint64> unseenCount() override
    {
        calls.append(QStringLiteral("unseenCount"));
        co_return qint64(unseen);
    }
    Support::Task<void> seen(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("featured seen ") + meme.id);
        co_return;
    }
    Support::Task<std::optional<Support::Date>> nextDropDate() override
    {
        calls.append(QStringLiteral("nextDropDate"));
        co_await pass("nextDropDate");
        co_return std::optional<Support::Date>(nextDrop);
    }
    Support::Task<std::optional<bool>> notificationsEnabled() override
    {
        calls.append(QStringLiteral("notificationsEnabled"));
        co_await pass("notificationsEnabled");
        co_return std::optional<bool>(notifies);
    }
    Support::Task<void> setNotificationsEnabled(bool enabled) override
    {
        calls.append(QStringLiteral("setNotificationsEnabled %1").arg(enabled));
        co_await pass("setNotificationsEnabled");
    }
    // Answers an empty list without logging.
    Support::Task<QList<Domain::FeaturedSlot>> dropSlots() override { co_return QList<Domain::FeaturedSlot>{}; }
    Support::Task<void> flushPending() override
    {
        calls.append(QStringLiteral("flush featured"));
        co_return;
    }

private:
    // Shared by firstDrop and dropAfter, so drops holds one gate per drop request in the order
    // asked.
    Support::Task<std::optional<Domain::FeaturedDigest>> drop()
    {
        drops.emplace_back();
        auto& gate = drops.back();
        co_return co_await gate.wait();
    }
};

class FakeMemes final : public Domain::MemeUseCases, public FakeFailures {
public:
    QStringList calls;
    // The viewer's id "1" is the creator id the comment tests give their meme, making that viewer
    // the owner.
    Domain::MemeViewer viewerToAnswer{QStringLiteral("1"), false, false, false};
    // viewer() is counted here rather than logged in calls.
    int viewerCalls = 0;
    QMap<QString, Domain::FeedMeme> known;
    Domain::MemeFeedback feedbackAnswer;
    QList<Domain::Account> attachedAnswer;

    Support::Task<Domain::MemeViewer> viewer() override
    {
        ++viewerCalls;
        co_await pass("viewer");
        co_return Domain::MemeViewer(viewerToAnswer); // copied: co_return moves
    }
    Support::Task<std::optional<Domain::FeedMeme>> refreshed(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("refreshed ") + meme.id);
        co_await pass("refreshed");
        co_return known.contains(meme.id) ? std::optional(known.value(meme.id)) : std::nullopt;
    }
    Support::Task<std::optional<Domain::FeedMeme>> meme(QString id) override
    {
        calls.append(QStringLiteral("meme ") + id);
        co_await pass("meme");
        co_return known.contains(id) ? std::optional(known.value(id)) : std::nullopt;
    }
    Support::Task<Domain::MemeFeedback> feedback(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("feedback ") + meme.id);
        co_await pass("feedback");
        co_return Domain::MemeFeedback(feedbackAnswer);
    }
    Support::Task<QList<Domain::Account>> attachedAccounts(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("attachedAccounts ") + meme.id);
        co_await pass("attachedAccounts");
        co_return QList<Domain::Account>(attachedAnswer);
    }
    Support::Task<Domain::FeedMeme> setPrivate(bool isPrivate, Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("setPrivate %1 %2").arg(isPrivate).arg(meme.id));
        co_await pass("setPrivate");
        meme.isPrivate = isPrivate;
        co_return meme;
    }
    Support::Task<Domain::FeedMeme> setCommentsDisabled(bool disabled, Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("setCommentsDisabled %1 %2").arg(disabled).arg(meme.id));
        co_await pass("setCommentsDisabled");
        meme.commentsDisabled = disabled;
        co_return meme;
    }
    Support::Task<void> deleteMeme(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("delete ") + meme.id);
        co_await pass("delete");
    }
    Support::Task<Domain::FeedMeme> addTags(QList<QString> typed, Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("addTags %1 %2").arg(QStringList(typed).join(','), meme.id));
        co_await pass("addTags");
        for (const QString& tag : typed)
            meme.tags.append(Domain::MemeTag{meme.tags.size() + 1, tag});
        co_return meme;
    }
    // Answers an empty list without logging or checking for failures.
    Support::Task<QList<Domain::MemeTag>> suggestedTags(Domain::FeedMeme) override
    {
        co_return QList<Domain::MemeTag>{};
    }
    Support::Task<void> feature(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("feature ") + meme.id);
        co_await pass("feature");
    }
    Support::Task<Domain::FeedMeme> markRepost(Domain::FeedMeme meme, QString originalLink) override
    {
        calls.append(QStringLiteral("markRepost %1 %2").arg(meme.id, originalLink));
        co_await pass("markRepost");
        meme.isRepost = true;
        co_return meme;
    }
    Support::Task<Domain::FeedMeme> unmarkRepost(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("unmarkRepost ") + meme.id);
        co_await pass("unmarkRepost");
        meme.isRepost = false;
        co_return meme;
    }
};

class FakeSaving final : public Domain::MemeSavingUseCases, public FakeFailures {
public:
    QStringList calls;
    Support::Task<void> saveToPhotos(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("save ") + meme.id);
        co_await pass("save");
    }
};

class FakeChatSharing final : public Domain::MemeChatSharingUseCases, public FakeFailures {
public:
    QStringList calls;
    // The count send() answers, whatever the number of recipients.
    qint64 reached = 1;
    Support::Task<qint64> send(Domain::FeedMeme meme, QList<Domain::Account> recipients) override
    {
        QStringList ids;
        for (const Domain::Account& account : recipients)
            ids.append(account.id);
        // Recipient ids are joined with commas, as in "send m1 to a,b".
        calls.append(QStringLiteral("send %1 to %2").arg(meme.id, ids.join(',')));
        co_await pass("send");
        co_return qint64(reached);
    }
};

// Only needed to exist: the meme actions hand it to the people picker and call none of it.
class IdleInbox final : public Domain::InboxUseCases {
public:
    Support::Task<std::optional<Domain::Account>> viewer() override { co_return std::nullopt; }
    // These bodies contain no co_ keyword, so each one throws Offline as soon as it is called,
    // before any task exists; the cached lists and the viewer answer empty instead.
    Support::Task<Domain::ChatThreadPage> threads(std::optional<QString>) override { throw Offline(); }
    Support::Task<QList<Domain::ChatThread>> cachedThreads() override { co_return QList<Domain::ChatThread>{}; }
    Support::Task<std::optional<Domain::ChatThread>> thread(QString) override { throw Offline(); }
    Support::Task<QList<Domain::ChatThread>> invites() override { throw Offline(); }
    Support::Task<QList<Domain::ChatThread>> publicThreads() override { throw Offline(); }
    Support::Task<QList<Domain::ChatThread>> cachedPublicThreads() override { co_return QList<Domain::ChatThread>{}; }
    Support::Task<void> answer(Domain::ChatThread, bool) override { throw Offline(); }
    Support::Task<Domain::ChatThread> chat(QList<Domain::Account>) override { throw Offline(); }
    Support::Task<void> archive(Domain::ChatThread) override { throw Offline(); }
    Support::Task<void> setMuted(bool, Domain::ChatThread) override { throw Offline(); }
    Support::Task<void> setPinned(bool, Domain::ChatThread) override { throw Offline(); }
    Support::Task<QList<Domain::Account>> people(QString) override { throw Offline(); }
    Support::Task<QSet<QString>> unreadMarks() override { co_return QSet<QString>{}; }
    Support::Task<void> setUnread(bool, Domain::ChatThread) override { throw Offline(); }
};

// Records each picker asked for; answers none (the picker itself belongs to the chat screens).
class RecordingPeoplePickers final : public Presentation::PeoplePickerFactory {
public:
    // Mutable because makePeoplePicker is const.
    mutable QList<std::shared_ptr<Domain::InboxUseCases>> askedWith;
    mutable int withSearch = 0;
    std::shared_ptr<Presentation::NewChatViewModel> makePeoplePicker(std::shared_ptr<Domain::InboxUseCases> inbox,
                                                                     Presentation::SearchPeople search) const override
    {
        askedWith.append(inbox);
        // Counts only requests whose search function is non-empty.
        withSearch += search ? 1 : 0;
        return nullptr;
    }
};

class FakeReviews final : public Domain::ReviewPromptPolicy {
public:
    QStringList calls;
    bool answer = false;
    // Every record call logs its kind and answers the same test-set value.
    bool recordCreation() override
    {
        calls.append(QStringLiteral("creation"));
        return answer;
    }
    bool recordLaugh() override
    {
        calls.append(QStringLiteral("laugh"));
        return answer;
    }
    bool recordMoment(Domain::ReviewMoment) override
    {
        calls.append(QStringLiteral("moment"));
        return answer;
    }
};

class RecordingSounds final : public Presentation::SoundPlaying {
public:
    QList<Presentation::SoundCue> played;
    // Keeps every cue in the order played.
    void play(Presentation::SoundCue cue) override { played.append(cue); }
};

// Everything a MemeActions is built from; optional services present unless the test drops them.
struct ActionsKit {
    std::shared_ptr<FakeFeed> feed = std::make_shared<FakeFeed>();
    std::shared_ptr<FakeMemes> memes = std::make_shared<FakeMemes>();
    std::shared_ptr<Presentation::MemeEdits> edits = std::make_shared<Presentation::MemeEdits>();
    std::shared_ptr<FakeReviews> reviews = std::make_shared<FakeReviews>();
    std::shared_ptr<FakeSaving> saving = std::make_shared<FakeSaving>();
    std::shared_ptr<FakeChatSharing> chatSharing = std::make_shared<FakeChatSharing>();
    std::shared_ptr<IdleInbox> inbox = std::make_shared<IdleInbox>();
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    // The coin fake answers a boost price of 50.
    std::shared_ptr<EconomyFakes::FakeCoins> coins = [] {
        auto fake = std::make_shared<EconomyFakes::FakeCoins>();
        fake->boostPriceAnswer = 50;
        return fake;
    }();
    std::shared_ptr<RecordingPeoplePickers> pickers = std::make_shared<RecordingPeoplePickers>();
    // The same clock is handed to MemeActions and, in the comment tests, to the thread, so a test
    // moves time for both.
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // Read through a lambda on each use, so a test can switch the shop off after make().
    bool shopIsOn = true;
    Support::Duration impressionDelay = std::chrono::seconds(2);

    // The shop lambda captures this, so the kit must outlive every MemeActions it makes.
    std::shared_ptr<Presentation::MemeActions> make(Presentation::SearchPeople search = {})
    {
        return std::make_shared<Presentation::MemeActions>(
            feed, memes, edits, reviews, saving, chatSharing, inbox, sounds, std::move(search), coins,
            [this] { return shopIsOn; }, impressionDelay, clock, pickers);
    }
};

} // namespace FeedFakes
