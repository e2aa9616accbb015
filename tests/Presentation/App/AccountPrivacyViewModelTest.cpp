/*
 * Tests AccountPrivacyViewModel with a FakePrivacy whose loads and changes each wait on a gate
 * that the test opens with an answer or fails. The tests check that changes are ignored until
 * settings have loaded and that a failed reload keeps the last settings. They also check that a
 * change is shown at once, then replaced by the server's full answer, and rolled back with a
 * message on failure.
 */
#include "Presentation/App/AccountPrivacyViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/App/FakeShellServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Domain::AccountPrivacy;
using Presentation::AccountPrivacyViewModel;
using TestKit::runSync;
using From = AccountPrivacy::MessagesFrom;

namespace {

// Error carrying a server reason, which the model is expected to show word for word.
struct Refusal : Support::Error {
    std::optional<QString> serverReason() const override { return QStringLiteral("Verify your email first."); }
};

// Each call waits for the test's answer; `sent` records "messagesFrom <raw>" and "discoverable <bool>".
class FakePrivacy final : public Domain::PrivacyUseCases {
public:
    // One gate per call. std::deque keeps earlier elements in place when it grows, so a gate still
    // being awaited stays valid.
    std::deque<TestKit::Gate<std::optional<AccountPrivacy>>> loads;
    std::deque<TestKit::Gate<AccountPrivacy>> changes;
    QStringList sent;

    // Starts a gate and returns its wait. The test answers through loads.back().
    Support::Task<std::optional<AccountPrivacy>> privacy() override
    {
        loads.emplace_back();
        return loads.back().wait();
    }
    Support::Task<AccountPrivacy> setMessagesFrom(From from) override
    {
        sent.append(QStringLiteral("messagesFrom ") + Domain::rawValue(from));
        changes.emplace_back();
        return changes.back().wait();
    }
    Support::Task<AccountPrivacy> setDiscoverable(bool discoverable) override
    {
        sent.append(QStringLiteral("discoverable %1").arg(discoverable));
        changes.emplace_back();
        return changes.back().wait();
    }
};

class AccountPrivacyTest : public ::testing::Test {
protected:
    // load() must run first so that the gate exists. It is then answered and the task is driven to
    // completion.
    void loadWith(std::optional<AccountPrivacy> answer)
    {
        auto task = model.load();
        privacy->loads.back().open(answer);
        runSync(std::move(task));
    }

    std::shared_ptr<FakePrivacy> privacy = std::make_shared<FakePrivacy>();
    AccountPrivacyViewModel model{privacy};
};

} // namespace

TEST_F(AccountPrivacyTest, UnavailableUntilTheServerGivesSettings)
{
    // Before any load there is nothing to change, so both setters return without calling the use
    // cases.
    runSync(model.setMessagesFrom(From::following));
    runSync(model.setDiscoverable(true));
    EXPECT_TRUE(privacy->sent.isEmpty()) << "nothing to change before a load";

    // No settings from the server makes the screen unavailable and leaves privacy empty.
    loadWith(std::nullopt);
    EXPECT_FALSE(model.isAvailable());
    EXPECT_FALSE(model.privacy());
    loadWith(AccountPrivacy{From::everyone, true});
    EXPECT_TRUE(model.isAvailable());

    // A failed reload keeps the settings already shown and sets no failure.
    auto failing = model.load();
    privacy->loads.back().fail(ShellFakes::Offline());
    runSync(std::move(failing));
    EXPECT_EQ(model.privacy(), (AccountPrivacy{From::everyone, true}));
    EXPECT_FALSE(model.failure());
}

TEST_F(AccountPrivacyTest, EachSwitchIsSavedOnItsOwnAndTheAnswerWins)
{
    loadWith(AccountPrivacy{From::everyone, true});
    QSignalSpy changed(&model, &AccountPrivacyViewModel::privacyChanged);
    // Asking for the value already shown sends nothing and emits no change.
    runSync(model.setDiscoverable(true));
    EXPECT_TRUE(privacy->sent.isEmpty());
    EXPECT_EQ(changed.count(), 0);

    auto task = model.setMessagesFrom(From::following);
    // The requested value is shown before the server answers.
    EXPECT_EQ(model.privacy(), (AccountPrivacy{From::following, true})) << "shown at once";
    privacy->changes.back().open(AccountPrivacy{From::following, false});
    runSync(std::move(task));
    EXPECT_EQ(privacy->sent, QStringList{"messagesFrom following"});
    // The server's answer replaces both fields, including discoverable, which wasn't asked about.
    EXPECT_EQ(model.privacy(), (AccountPrivacy{From::following, false})) << "both fields as the server reports";
}

TEST_F(AccountPrivacyTest, ARefusalPutsTheValueBackWithTheServersWords)
{
    loadWith(AccountPrivacy{From::everyone, true});
    auto refused = model.setDiscoverable(false);
    EXPECT_EQ(model.privacy(), (AccountPrivacy{From::everyone, false}));
    // The refusal puts the old value back and shows the server's reason.
    privacy->changes.back().fail(Refusal());
    runSync(std::move(refused));
    EXPECT_EQ(model.privacy(), (AccountPrivacy{From::everyone, true}));
    EXPECT_EQ(model.failure(), QStringLiteral("Verify your email first."));

    auto offline = model.setDiscoverable(false);
    // This failure is expected to show the model's own generic text, with the value again
    // restored.
    privacy->changes.back().fail(ShellFakes::Offline());
    runSync(std::move(offline));
    EXPECT_EQ(model.privacy(), (AccountPrivacy{From::everyone, true}));
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't change that. Try again."));
}
