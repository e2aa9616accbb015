/*
 * Test doubles for the account, sign-in and profile use cases. Each fake method logs its call as a
 * short text line, then goes through FakeFailures::pass, which can hold the call at a test-owned
 * gate and then rethrow a failure stored under the operation's name. Answers come from public
 * fields a test sets, so a test shapes both the result and the timing. FakeAuth and FakeProfiles
 * share one account only when a test points FakeAuth::server at FakeProfiles::current; then a
 * rename shows up in later profile reads. Availability checks, profile requests and meme pages can
 * instead wait on per-call gates appended to deques, which the test opens in any order.
 */
#pragma once

#include "Domain/Accounts/AccountError.h"
#include "Domain/Accounts/AuthUseCases.h"
#include "Domain/Accounts/ProfileUseCases.h"
#include "Support/Errors.h"
#include "Support/Kit/Gate.h"

#include <QMap>
#include <QStringList>
#include <deque>
#include <functional>

namespace AccountFakes {

// A plain error with a fixed message; unlike ServerRefusal it does not override serverReason.
struct Offline : Support::Error {
    Offline() : Error(QStringLiteral("offline")) {}
};

// A refusal that carries the server's own words.
struct ServerRefusal : Support::Error {
    // The base message is always "refused"; the caller's text is returned only through
    // serverReason.
    explicit ServerRefusal(QString reason) : Error(QStringLiteral("refused")), reason(std::move(reason)) {}
    std::optional<QString> serverReason() const override { return reason; }
    QString reason;
};

// Only id, username and a fixed non-empty access token are set; every other field keeps its
// default.
inline Domain::Account account(QString id, QString username)
{
    Domain::Account result;
    result.id = std::move(id);
    result.username = std::move(username);
    result.accessToken = QStringLiteral("secret-token");
    return result;
}

// A fresh device account, as signing out or deleting the account leaves behind.
inline Domain::Account temporaryAccount()
{
    // Id "t1", username "guest-t1", and flagged temporary, so tests can tell it apart from the
    // signed-in "7"/"alice".
    Domain::Account result = account("t1", "guest-t1");
    result.isTemporary = true;
    return result;
}

// Fails the named operation when the test put a failure under its name; optionally holds it at a gate.
class FakeFailures {
public:
    // Keyed by the same name each fake passes to pass(). A stored failure fires on every later
    // call under that name until the test removes it, for example with failures.clear().
    QMap<QString, std::exception_ptr> failures;
    // Not owned: each gate belongs to the test and must outlive any call waiting on it. While it
    // is unopened, every call under that name stays suspended.
    QMap<QString, TestKit::Gate<>*> gates;

    template<typename E>
    void fail(const QString& operation, E error)
    {
        // Any exception type can be stored. A second fail under the same name replaces the first.
        failures[operation] = std::make_exception_ptr(std::move(error));
    }

protected:
    // Waits at the gate first and only then rethrows. A gated call that will fail therefore stays
    // pending until the test opens the gate, and the test can change state in between. The name is
    // taken by value so the coroutine frame keeps its own copy across the suspension.
    Support::Task<void> pass(QString operation)
    {
        if (auto* gate = gates.value(operation))
            co_await gate->wait();
        if (auto failure = failures.value(operation))
            std::rethrow_exception(failure);
    }
};

// Every call is logged as text ("signIn alice pw"), so a test reads what was asked and in which order.
class FakeAuth final : public Domain::AuthUseCases, public FakeFailures {
public:
    // Appended before pass(), so a call that later fails or is held at a gate is still logged.
    QStringList calls;
    // Copied out by the password signIn, signUp and Apple signUp. The Apple signIn answers with
    // appleResult instead.
    Domain::Account signedIn = account("7", "alice");
    Domain::SignInResult appleResult{Domain::SignInResult::SignedIn{account("7", "alice")}};
    // Returned as is by username(email); left empty, the lookup answers with no username.
    std::optional<QString> foundUsername;
    bool emailFree = true;
    // Availability answers, one gate per check in the order asked; without gates every name is free.
    std::deque<TestKit::Gate<bool>> availability;
    // When false, isUsernameAvailable goes through pass("available") and answers true. When true,
    // it skips pass entirely, so failures or gates stored under "available" have no effect, and
    // the answer is the bool the test opens that check's gate with.
    bool gatesAvailability = false;

    Support::Task<Domain::Account> signIn(QString username, QString password) override
    {
        calls.append(QStringLiteral("signIn %1 %2").arg(username, password));
        co_await pass("signIn");
        co_return Domain::Account(signedIn);
    }
    Support::Task<Domain::Account> signUp(QString username, QString email, QString password) override
    {
        calls.append(QStringLiteral("signUp %1 %2 %3").arg(username, email, password));
        co_await pass("signUp");
        co_return Domain::Account(signedIn);
    }
    Support::Task<Domain::SignInResult> signIn(Domain::AppleSignIn apple) override
    {
        calls.append(QStringLiteral("apple %1").arg(apple.identifier));
        co_await pass("apple");
        co_return Domain::SignInResult(appleResult);
    }
    Support::Task<Domain::Account> signUp(QString username, Domain::AppleSignIn apple, QString email) override
    {
        calls.append(QStringLiteral("appleSignUp %1 %2 %3").arg(username, apple.identifier, email));
        co_await pass("appleSignUp");
        co_return Domain::Account(signedIn);
    }
    Support::Task<bool> isUsernameAvailable(QString username) override
    {
        calls.append(QStringLiteral("available %1").arg(username));
        if (!gatesAvailability) {
            co_await pass("available");
            co_return true;
        }
        // A deque keeps earlier gates at fixed addresses while later checks append, so each
        // suspended check keeps waiting on its own gate; availability[i] answers the i-th check.
        availability.emplace_back();
        const bool answer = co_await availability.back().wait();
        co_return answer;
    }
    Support::Task<bool> isEmailAvailable(QString email) override
    {
        calls.append(QStringLiteral("emailFree %1").arg(email));
        co_await pass("emailFree");
        co_return emailFree;
    }
    Support::Task<void> sendPasswordReset(QString email, QString username) override
    {
        calls.append(QStringLiteral("reset %1 %2").arg(email, username));
        co_await pass("reset");
    }
    Support::Task<std::optional<QString>> username(QString email) override
    {
        calls.append(QStringLiteral("lookup %1").arg(email));
        co_await pass("lookup");
        co_return std::optional<QString>(foundUsername);
    }
    Support::Task<Domain::Account> changeUsername(QString username) override
    {
        calls.append(QStringLiteral("rename %1").arg(username));
        co_await pass("rename");
        // Renames the profile fake's account when server is set, otherwise this fake's own renamed
        // copy. The returned account is a copy taken after the change.
        Domain::Account& stored = server ? *server : renamed;
        stored.username = username;
        co_return Domain::Account(stored);
    }
    Support::Task<void> changePassword(QString current, QString newPassword) override
    {
        calls.append(QStringLiteral("changePassword %1 %2").arg(current, newPassword));
        co_await pass("changePassword");
    }
    // Both give `freshAccount`, the temporary account that replaces the signed-in one.
    Support::Task<Domain::Account> signOut() override
    {
        calls.append(QStringLiteral("signOut"));
        co_await pass("signOut");
        co_return Domain::Account(freshAccount);
    }
    Support::Task<Domain::Account> deleteAccount() override
    {
        calls.append(QStringLiteral("deleteAccount"));
        co_await pass("deleteAccount");
        co_return Domain::Account(freshAccount);
    }
    Domain::Account freshAccount = temporaryAccount();

    // The account `changeUsername` renames: the profile fake's when the test shares it, as on one server.
    Domain::Account renamed = account("7", "alice");
    // Not owned; when set, the pointed-to account must outlive this fake.
    Domain::Account* server = nullptr;
};

// Profile edits are applied to `current`, as the server would, and logged.
class FakeProfiles final : public Domain::ProfileUseCases, public FakeFailures {
public:
    QStringList calls;
    QList<Domain::ProfileEdit> edits;
    // Changed by edit, setAvatar and removeAvatar, returned by me(), and possibly renamed by
    // FakeAuth through its server pointer.
    Domain::Account current = account("7", "alice");
    QList<Domain::CoverPhoto> covers;
    // Returned by uploadCover whatever bytes were sent.
    QString uploadedCoverPath = QStringLiteral("covers/mine.jpg");

    // The profile screen's side: profiles by id and by name, votes and meme pages. Calls are logged
    // ("profile 5", "named bob", "votes 5", "memes popular 5 0 new", "postAlerts on 5").
    bool signedOut = false;
    // Read by profile(): an unknown id gives a default-constructed Profile, not a failure.
    // profileNamed, in contrast, answers nothing for an unknown name.
    QMap<QString, Domain::Profile> profilesById;
    QMap<QString, Domain::Profile> profilesByName;
    // Returned by votesReceived, which logs but never calls pass, so it can be neither gated nor
    // failed.
    std::optional<Domain::Profile::Votes> votes;
    // With `gatesProfiles`, each profile request waits for its own gate, in the order asked.
    bool gatesProfiles = false;
    std::deque<TestKit::Gate<Domain::Profile>> profileAnswers;
    // With `gatesMemes`, each meme page waits for its own gate, in the order asked; otherwise `memeAnswer` answers.
    bool gatesMemes = false;
    std::deque<TestKit::Gate<Domain::FeedPage>> memePages;
    // Used only without gates. It builds the page from the list and page number; if unset, the
    // answer is an empty FeedPage.
    std::function<Domain::FeedPage(Domain::ProfileList, int)> memeAnswer;
    // Meme requests are logged here rather than in calls, as list, account id, page number and
    // sort.
    QStringList memeCalls;

    // Neither logged nor passed through pass(), so it cannot be gated or failed. signedOut makes
    // it answer with no account.
    Support::Task<std::optional<Domain::Account>> me() override
    {
        if (signedOut)
            co_return std::nullopt;
        co_return Domain::Account(current);
    }
    Support::Task<Domain::Profile> profile(QString accountId) override
    {
        calls.append(QStringLiteral("profile %1").arg(accountId));
        co_await pass("profile");
        // pass() runs first, so a failure stored under "profile" throws before any gate is added
        // to profileAnswers.
        if (gatesProfiles) {
            profileAnswers.emplace_back();
            const Domain::Profile answer = co_await profileAnswers.back().wait();
            co_return answer;
        }
        co_return profilesById.value(accountId);
    }
    Support::Task<std::optional<Domain::Profile>> profileNamed(QString username) override
    {
        calls.append(QStringLiteral("named %1").arg(username));
        co_await pass("named");
        if (!profilesByName.contains(username))
            co_return std::nullopt;
        co_return profilesByName.value(username);
    }
    Support::Task<std::optional<Domain::Profile::Votes>> votesReceived(Domain::Account account) override
    {
        calls.append(QStringLiteral("votes %1").arg(account.id));
        co_return std::optional<Domain::Profile::Votes>(votes);
    }
    Support::Task<Domain::FeedPage> memes(Domain::ProfileList list, Domain::Account of, int page,
                                          Domain::ProfileMemeSort sort) override
    {
        // The first arg fills %1 and %2 with the list and the id; page and sort then fill %3 and
        // %4. For example, page 0 of account 5 logs "memes popular 5 0 new".
        memeCalls.append(
            QStringLiteral("memes %1 %2 %3 %4").arg(Domain::rawValue(list), of.id).arg(page).arg(Domain::rawValue(sort)));
        co_await pass("memes");
        if (gatesMemes) {
            memePages.emplace_back();
            const Domain::FeedPage answer = co_await memePages.back().wait();
            co_return answer;
        }
        co_return memeAnswer ? memeAnswer(list, page) : Domain::FeedPage{};
    }
    Support::Task<Domain::Account> edit(Domain::ProfileEdit edit) override
    {
        calls.append(QStringLiteral("edit"));
        // The edit is recorded before pass(), so even a failed edit is kept in edits, while
        // current changes only after pass() succeeds.
        edits.append(edit);
        co_await pass("edit");
        // Only fields present in the edit overwrite current; an absent optional leaves the old
        // value.
        if (edit.bio)
            current.bio = edit.bio;
        if (edit.website)
            current.website = edit.website;
        if (edit.emoji)
            current.preferredEmoji = edit.emoji;
        if (edit.coverPhotoPath)
            current.coverPhotoPath = edit.coverPhotoPath;
        if (edit.email)
            current.email = edit.email;
        co_return Domain::Account(current);
    }
    Support::Task<Domain::Account> setAvatar(QByteArray jpeg) override
    {
        // The bytes are logged as Latin-1 text, so a test can send a short marker string as the
        // image.
        calls.append(QStringLiteral("setAvatar %1").arg(QString::fromLatin1(jpeg)));
        co_await pass("setAvatar");
        // The same fixed address is set whatever bytes were sent.
        current.avatarURL = QUrl(QStringLiteral("https://example.com/a/7.jpg"));
        co_return Domain::Account(current);
    }
    Support::Task<Domain::Account> removeAvatar() override
    {
        calls.append(QStringLiteral("removeAvatar"));
        co_await pass("removeAvatar");
        current.avatarURL.reset();
        co_return Domain::Account(current);
    }
    Support::Task<QList<Domain::CoverPhoto>> coverPhotos() override
    {
        calls.append(QStringLiteral("covers"));
        co_await pass("covers");
        co_return QList<Domain::CoverPhoto>(covers);
    }
    Support::Task<QString> uploadCover(QByteArray jpeg) override
    {
        calls.append(QStringLiteral("uploadCover %1").arg(QString::fromLatin1(jpeg)));
        co_await pass("uploadCover");
        co_return QString(uploadedCoverPath);
    }
    Support::Task<Domain::Profile> setPostNotifications(bool on, Domain::Profile profile) override
    {
        calls.append(QStringLiteral("postAlerts %1 %2").arg(on ? "on" : "off", profile.account.id));
        co_await pass("postAlerts");
        // Only the copy passed in is changed and returned; profilesById is not updated, so
        // profile() keeps answering the old flag.
        profile.relationship.notifiesOnPost = on;
        co_return profile;
    }
    std::optional<QUrl> coverURL(const Domain::Account& account) const override
    {
        // A missing or empty path gives no URL; any other path is appended to a fixed base
        // address.
        if (!account.coverPhotoPath || account.coverPhotoPath->isEmpty())
            return std::nullopt;
        return QUrl(QStringLiteral("https://example.com/") + *account.coverPhotoPath);
    }
};

} // namespace AccountFakes
