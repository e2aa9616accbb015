/*
 * Tests that each privacy change sends only its own setting, leaving the other unset, and that
 * MessagesFrom raw strings parse exactly. FakePrivacy records every update as a pair of optionals
 * and answers with the sent values. It fills any unset field with everyone or true, so the
 * returned privacy also shows what was sent.
 */
#include "Domain/Accounts/PrivacyUseCases.h"

#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

using namespace Domain;

namespace {

class FakePrivacy final : public PrivacyRepository {
public:
    std::optional<AccountPrivacy> stored;
    QList<std::pair<std::optional<AccountPrivacy::MessagesFrom>, std::optional<bool>>> updates;

    Support::Task<std::optional<AccountPrivacy>> privacy() override { co_return std::optional<AccountPrivacy>(stored); }
    Support::Task<AccountPrivacy> update(std::optional<AccountPrivacy::MessagesFrom> messagesFrom,
                                         std::optional<bool> discoverable) override
    {
        updates.append({messagesFrom, discoverable});
        // With discoverable false sent alone, this yields everyone/false, which is what the first
        // expectation checks.
        co_return AccountPrivacy{messagesFrom.value_or(AccountPrivacy::MessagesFrom::everyone), discoverable.value_or(true)};
    }
};

} // namespace

TEST(Privacy, EachChangeSendsOnlyItsOwnSetting)
{
    auto repository = std::make_shared<FakePrivacy>();
    PrivacyUseCasesImpl useCases{repository};
    // Nothing stored passes through as no privacy rather than a default.
    EXPECT_EQ(TestKit::runSync(useCases.privacy()), std::nullopt);

    EXPECT_EQ(TestKit::runSync(useCases.setDiscoverable(false)), (AccountPrivacy{AccountPrivacy::MessagesFrom::everyone, false}));
    TestKit::runSync(useCases.setMessagesFrom(AccountPrivacy::MessagesFrom::following));
    using Update = std::pair<std::optional<AccountPrivacy::MessagesFrom>, std::optional<bool>>;
    // Each setter leaves the other field unset in its update.
    EXPECT_EQ(repository->updates,
              (QList<Update>{{std::nullopt, false}, {AccountPrivacy::MessagesFrom::following, std::nullopt}}));
}

TEST(Privacy, MessagesFromRawValues)
{
    EXPECT_EQ(messagesFrom(u"following"), AccountPrivacy::MessagesFrom::following);
    EXPECT_EQ(messagesFrom(u"everyone"), AccountPrivacy::MessagesFrom::everyone);
    // Parsing is case-sensitive, and an empty string matches no value.
    EXPECT_EQ(messagesFrom(u"Everyone"), std::nullopt);
    EXPECT_EQ(messagesFrom(u""), std::nullopt);
    // Every value survives a raw-value round trip.
    for (auto value : allMessagesFrom())
        EXPECT_EQ(messagesFrom(rawValue(value)), value);
}
