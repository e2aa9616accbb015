#pragma once

#include "Domain/Accounts/PeopleUseCases.h"
#include "Presentation/Common/SharedActions.h"
#include "Support/Kit/Gate.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"

#include <deque>

namespace AccountFakes {

inline Domain::Person person(QString id, bool follows = false)
{
    return Domain::Person{account(id, QStringLiteral("user") + id), follows};
}

// Lists answer through gates, one per call in the order asked, so a test decides which answer comes first.
class FakePeople final : public Domain::PeopleUseCases, public FakeFailures {
public:
    QStringList calls;
    std::deque<TestKit::Gate<QList<Domain::Person>>> lists;
    QList<Domain::Account> blockedAccounts;

    Support::Task<void> follow(Domain::Account account) override
    {
        calls.append(QStringLiteral("follow %1").arg(account.id));
        co_await pass("follow");
    }
    Support::Task<void> unfollow(Domain::Account account) override
    {
        calls.append(QStringLiteral("unfollow %1").arg(account.id));
        co_await pass("unfollow");
    }
    Support::Task<QList<Domain::Person>> followers(Domain::Account of, QString matching) override
    {
        co_return co_await list(QStringLiteral("followers %1 %2").arg(of.id, matching));
    }
    Support::Task<QList<Domain::Person>> following(Domain::Account of, QString matching) override
    {
        co_return co_await list(QStringLiteral("following %1 %2").arg(of.id, matching));
    }
    Support::Task<QList<Domain::Person>> suggestions() override { co_return co_await list("suggestions"); }
    Support::Task<QList<Domain::Person>> search(QString query) override
    {
        co_return co_await list(QStringLiteral("search %1").arg(query));
    }
    Support::Task<QList<Domain::Person>> friends(QList<QString> emails) override
    {
        co_return co_await list(QStringLiteral("friends %1").arg(QStringList(emails).join(',')));
    }
    Support::Task<void> block(Domain::Account account) override
    {
        calls.append(QStringLiteral("block %1").arg(account.id));
        co_await pass("block");
    }
    Support::Task<void> unblock(Domain::Account account) override
    {
        calls.append(QStringLiteral("unblock %1").arg(account.id));
        co_await pass("unblock");
    }
    Support::Task<QList<Domain::Account>> blocked() override
    {
        calls.append(QStringLiteral("blocked"));
        co_await pass("blocked");
        co_return QList<Domain::Account>(blockedAccounts);
    }
    Support::Task<void> report(Domain::Account account, Domain::ReportReason reason, std::optional<QString> note) override
    {
        calls.append(QStringLiteral("report %1 %2 %3").arg(account.id, Domain::rawValue(reason), note.value_or("-")));
        co_await pass("report");
    }
    Support::Task<QSet<QString>> trustedAccountIds() override { co_return QSet<QString>{}; }

private:
    Support::Task<QList<Domain::Person>> list(QString call)
    {
        calls.append(call);
        lists.emplace_back();
        auto& gate = lists.back();
        co_return co_await gate.wait();
    }
};

// The app-wide overlay as a test sets it up: memes deleted and memes changed locally, by id.
class FakeMemeEdits final : public Presentation::MemeEditsOverlay {
public:
    QSet<QString> gone;
    QMap<QString, Domain::FeedMeme> latest;
    QList<QList<Domain::FeedMeme>> loadedLists;
    QList<Domain::FeedMeme> updates;

    QList<Domain::FeedMeme> apply(const QList<Domain::FeedMeme>& memes) const override
    {
        QList<Domain::FeedMeme> shown;
        for (const Domain::FeedMeme& meme : memes) {
            if (const auto current = this->current(meme))
                shown.append(*current);
        }
        return shown;
    }
    void loaded(const QList<Domain::FeedMeme>& memes) override { loadedLists.append(memes); }
    std::optional<Domain::FeedMeme> current(const Domain::FeedMeme& meme) const override
    {
        if (gone.contains(meme.id))
            return std::nullopt;
        return latest.value(meme.id, meme);
    }
    void update(const Domain::FeedMeme& meme) override
    {
        updates.append(meme);
        latest.insert(meme.id, meme);
        Q_EMIT changed();
    }
    // A delete made on another screen.
    void remove(const QString& id)
    {
        gone.insert(id);
        Q_EMIT changed();
    }
};

class FakeActions final : public Presentation::SharedActions {
public:
    std::shared_ptr<FakeMemeEdits> overlay = std::make_shared<FakeMemeEdits>();

    std::optional<QString> viewer;
    QString viewerToLoad = QStringLiteral("1");
    int viewerLoads = 0;
    std::optional<QString> toast;
    std::optional<QString> failure;

    std::optional<QString> viewerAccountId() const override { return viewer; }
    Support::Task<void> loadViewer() override
    {
        ++viewerLoads;
        viewer = viewerToLoad;
        co_return;
    }
    void setToast(std::optional<QString> text) override { toast = std::move(text); }
    void setFailure(std::optional<QString> text) override { failure = std::move(text); }
    std::shared_ptr<Presentation::MemeEditsOverlay> edits() const override { return overlay; }
};

} // namespace AccountFakes
