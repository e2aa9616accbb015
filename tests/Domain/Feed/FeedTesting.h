/*
 * Provides helpers shared by the feed use-case tests. Builders make accounts and memes with only
 * the fields a test names. A session stub restores whatever account the test sets, and a push
 * sender records every request and can be told to fail.
 */
#pragma once

#include "Domain/Accounts/SessionUseCases.h"
#include "Domain/App/NotificationRequesting.h"
#include "Domain/Feed/FeedMeme.h"
#include "Support/Errors.h"

#include <optional>

// Shared by the feed's use-case tests.
namespace FeedTesting {

inline Domain::Account person(QString id, std::optional<QString> username = std::nullopt)
{
    Domain::Account account;
    account.id = std::move(id);
    account.username = std::move(username);
    return account;
}

inline Domain::Account staff(QString id, bool moderator, bool curator, std::optional<bool> god = std::nullopt)
{
    // Built on person, so the username stays unset. `god` stays std::nullopt unless given.
    Domain::Account account = person(std::move(id));
    account.isModerator = moderator;
    account.isCurator = curator;
    account.god = god;
    return account;
}

inline Domain::FeedMeme memeBy(QString id, std::optional<Domain::Account> creator)
{
    Domain::FeedMeme meme;
    meme.id = std::move(id);
    meme.creator = std::move(creator);
    return meme;
}

// The signed-in account as the test sets it; counts the restores.
class StubSession final : public Domain::SessionUseCases {
public:
    std::optional<Domain::Account> account;
    int restores = 0;

    // Each restore bumps the count and copies the current `account`, so a change to it shows in
    // later restores.
    Support::Task<Domain::Session> restore() override
    {
        ++restores;
        Domain::Session session;
        session.account = account;
        co_return session;
    }
    // start goes through restore, so it counts as a restore too.
    Support::Task<Domain::Session> start() override { co_return co_await restore(); }
};

// Records the pushes asked for; with `refuses` every one fails once sent.
class RecordingPushes final : public Domain::NotificationRequesting {
public:
    QList<Domain::NotificationRequest> sent;
    bool refuses = false;

    Support::Task<void> send(Domain::NotificationRequest request) override
    {
        // The request is recorded before the refusal check, so refused pushes still show in
        // `sent`.
        sent.append(request);
        if (refuses)
            throw Support::Error(QStringLiteral("push refused"));
        co_return;
    }
};

} // namespace FeedTesting
