/*
 * Fakes for the shell view models. Each call a screen awaits appends a gate to a deque and returns
 * that gate's wait, so the test answers or fails calls one by one through back() or by index.
 * Recording fields keep the calls as strings in order, and calls the screens under test shouldn't
 * make throw at once. std::deque keeps earlier gates in place while later ones are added.
 */
#pragma once

#include "Domain/Accounts/AnalyticsTracking.h"
#include "Domain/Accounts/PeopleUseCases.h"
#include "Domain/Accounts/SessionUseCases.h"
#include "Domain/App/ConfigUseCases.h"
#include "Domain/App/NotificationUseCases.h"
#include "Domain/App/OnboardingUseCases.h"
#include "Domain/App/ReviewPrompts.h"
#include "Support/Errors.h"
#include "Support/Kit/Gate.h"

#include <QStringList>
#include <deque>
#include <stdexcept>

namespace ShellFakes {

// Error with the message "offline", used where a network failure is needed.
struct Offline : Support::Error {
    Offline() : Error(QStringLiteral("offline")) {}
};

// Every account built here carries a non-empty access token. isTemporary is false unless asked
// for.
inline Domain::Account account(QString id, bool temporary = false)
{
    Domain::Account result{.id = std::move(id), .isTemporary = temporary};
    result.accessToken = QStringLiteral("secret-token");
    return result;
}

// Every session gets userId 42; the account may be empty.
inline Domain::Session session(std::optional<Domain::Account> account)
{
    Domain::Session result;
    result.userId = 42;
    result.account = std::move(account);
    return result;
}

// Each call of restore() and start() waits for the test on a gate of its own.
class FakeSessionUseCases final : public Domain::SessionUseCases {
public:
    std::deque<TestKit::Gate<Domain::Session>> restores;
    std::deque<TestKit::Gate<Domain::Session>> starts;

    Support::Task<Domain::Session> restore() override
    {
        restores.emplace_back();
        return restores.back().wait();
    }
    Support::Task<Domain::Session> start() override
    {
        starts.emplace_back();
        return starts.back().wait();
    }
};

// A configuration store whose fetch the test answers; `current` is the stored configuration.
class FakeConfigRepository final : public Domain::ConfigRepository {
public:
    // Returned by hasRemoteValues(). stored is returned by current().
    bool remoteValues = true;
    Domain::AppConfig stored;
    TestKit::Gate<std::optional<Domain::AppConfig>> fetchGate;

    Support::Task<Domain::AppConfig> current() override { co_return stored; }
    // All fetches wait on the one fetchGate, unlike the per-call deques.
    Support::Task<std::optional<Domain::AppConfig>> fetch() override { co_return co_await fetchGate.wait(); }
    Support::Task<bool> hasRemoteValues() override { co_return remoteValues; }
};

class RecordingAnalytics final : public Domain::AnalyticsTracking {
public:
    // "identify <id>", "identify none", "log <name>", in order.
    QStringList calls;

    // An empty id is recorded as "identify none".
    void identify(std::optional<QString> accountId) override
    {
        calls.append(QStringLiteral("identify ") + accountId.value_or(QStringLiteral("none")));
    }
    void log(Domain::AnalyticsEvent event) override { calls.append(QStringLiteral("log ") + event.name); }
};

class FakeOnboarding final : public Domain::OnboardingUseCases {
public:
    bool answer = true;
    // "show <hadAccount> <onboardingEnabled>" per question, "finish" per finish.
    mutable QStringList calls;

    bool shouldShowOnboarding(const Domain::AppConfig& config, bool hadAccount) const override
    {
        calls.append(QStringLiteral("show %1 %2").arg(hadAccount).arg(config.onboardingEnabled));
        return answer;
    }
    void finishOnboarding() override { calls.append(QStringLiteral("finish")); }
    // Never asks for notifications, and marking does nothing.
    bool shouldAskForNotifications() const override { return false; }
    void markAskedForNotifications() override {}
};

// Every call is recorded; the ones the screens await wait on gates the test answers.
class FakeNotificationUseCases final : public Domain::NotificationUseCases {
public:
    QStringList calls;
    std::deque<TestKit::Gate<QList<Domain::AppNotification>>> pages;
    std::deque<TestKit::Gate<std::optional<qint64>>> counts;
    std::deque<TestKit::Gate<void>> changes;
    std::deque<TestKit::Gate<Domain::NotificationSettings>> settingsGates;
    // openedWith, deleted and updates keep the arguments of open, deleteNotifications and update
    // in call order.
    QList<QList<Domain::AppNotification>> openedWith;
    QList<QList<Domain::AppNotification>> deleted;
    QList<Domain::NotificationSettings> updates;

    Support::Task<QList<Domain::AppNotification>> latest() override
    {
        calls.append(QStringLiteral("latest"));
        pages.emplace_back();
        return pages.back().wait();
    }
    Support::Task<QList<Domain::AppNotification>> older(Domain::AppNotification than) override
    {
        calls.append(QStringLiteral("older ") + than.id);
        pages.emplace_back();
        return pages.back().wait();
    }
    Support::Task<std::optional<qint64>> unreadCount() override
    {
        calls.append(QStringLiteral("count"));
        counts.emplace_back();
        return counts.back().wait();
    }
    Support::Task<std::optional<Domain::DeepLink>> open(Domain::AppNotification row,
                                                        QList<Domain::AppNotification> shown) override
    {
        calls.append(QStringLiteral("open ") + row.id);
        openedWith.append(shown);
        // Not gated: answers at once with the row's own destination.
        co_return row.destination();
    }
    Support::Task<void> markAllRead() override
    {
        calls.append(QStringLiteral("markAllRead"));
        changes.emplace_back();
        return changes.back().wait();
    }
    Support::Task<void> deleteNotifications(QList<Domain::AppNotification> rows) override
    {
        calls.append(QStringLiteral("delete"));
        deleted.append(rows);
        changes.emplace_back();
        return changes.back().wait();
    }
    // These three finish at once and record nothing.
    Support::Task<void> opened(Domain::DeepLink) override { co_return; }
    Support::Task<Domain::NotificationSettings> settings() override
    {
        calls.append(QStringLiteral("settings"));
        settingsGates.emplace_back();
        return settingsGates.back().wait();
    }
    Support::Task<void> update(Domain::NotificationSettings settings) override
    {
        calls.append(QStringLiteral("update"));
        updates.append(settings);
        changes.emplace_back();
        return changes.back().wait();
    }
    Support::Task<void> registerDeviceToken(QByteArray) override { co_return; }
    Support::Task<void> refreshRegistration() override { co_return; }
};

// Only the trusted ids are used by the screens under test; they wait on gates.
class FakePeople final : public Domain::PeopleUseCases {
public:
    std::deque<TestKit::Gate<QSet<QString>>> trustedGates;

    Support::Task<QSet<QString>> trustedAccountIds() override
    {
        trustedGates.emplace_back();
        return trustedGates.back().wait();
    }

    // These are plain functions, not coroutines, because they contain no co_ keyword. The
    // exception is thrown by the call itself, before any task exists.
    Support::Task<void> follow(Domain::Account) override { throw std::logic_error("unexpected"); }
    Support::Task<void> unfollow(Domain::Account) override { throw std::logic_error("unexpected"); }
    Support::Task<QList<Domain::Person>> followers(Domain::Account, QString) override { throw std::logic_error("unexpected"); }
    Support::Task<QList<Domain::Person>> following(Domain::Account, QString) override { throw std::logic_error("unexpected"); }
    Support::Task<QList<Domain::Person>> suggestions() override { throw std::logic_error("unexpected"); }
    Support::Task<QList<Domain::Person>> search(QString) override { throw std::logic_error("unexpected"); }
    Support::Task<QList<Domain::Person>> friends(QList<QString>) override { throw std::logic_error("unexpected"); }
    Support::Task<void> block(Domain::Account) override { throw std::logic_error("unexpected"); }
    Support::Task<void> unblock(Domain::Account) override { throw std::logic_error("unexpected"); }
    Support::Task<QList<Domain::Account>> blocked() override { throw std::logic_error("unexpected"); }
    Support::Task<void> report(Domain::Account, Domain::ReportReason, std::optional<QString>) override
    {
        throw std::logic_error("unexpected");
    }
};

// Answers the review policy's questions from a list, recording every moment.
class ScriptedReviewPolicy final : public Domain::ReviewPromptPolicy {
public:
    QList<bool> answers;
    QList<Domain::ReviewMoment> moments;

    // Creation and laugh never lead to a prompt.
    bool recordCreation() override { return false; }
    bool recordLaugh() override { return false; }
    // Answers are used front first; once they run out, the answer is false.
    bool recordMoment(Domain::ReviewMoment moment) override
    {
        moments.append(moment);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
};

} // namespace ShellFakes
