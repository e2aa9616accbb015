/*
 * Table-driven checks of the Domain account rules: score levels, username, email and website
 * validation, and single-emoji detection. They also cover placeholder sign-in addresses, who may
 * change their picture or emoji, the emoji shown beside a name, reserved emoji and AccountError
 * equality. Each test loops over a const array of inputs and expected results. The input is
 * streamed into the failure message so the failing row can be found.
 */
#include "Domain/Accounts/AccountEmoji.h"
#include "Domain/Accounts/AccountError.h"
#include "Domain/Accounts/AccountRules.h"
#include "Domain/Accounts/ScoreLevel.h"

#include <gtest/gtest.h>

using namespace Domain;

TEST(ScoreLevel, CountsThresholdsStrictlyBelowTheScore)
{
    // Levels run from 1 to 10. The rows imply thresholds of 50, 100, 250, 1000, 2000, 4000, 10000,
    // 25000 and 50000, each counted only when the score is above it. So 50 stays at 1 and 51
    // reaches 2, and both qint64 extremes stay within range.
    const std::pair<qint64, int> cases[] = {
        {-5, 1}, {0, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3}, {250, 3}, {251, 4}, {1000, 4}, {1001, 5},
        {2001, 6}, {4001, 7}, {10001, 8}, {25000, 8}, {25001, 9}, {50000, 9}, {50001, 10},
        {std::numeric_limits<qint64>::max(), 10}, {std::numeric_limits<qint64>::min(), 1},
    };
    for (const auto& [score, level] : cases)
        EXPECT_EQ(ScoreLevel::level(score), level) << score;
}

TEST(AccountRules, Usernames)
{
    // Valid names are 2 to 15 ASCII characters. Dot, underscore and hyphen may appear only between
    // other characters, never at either end or next to each other.
    const std::pair<QString, bool> cases[] = {
        {"ab", true},
        {"a", false},
        {QString(15, u'a'), true},
        {QString(16, u'a'), false},
        {"a_b.c-d9", true},
        {"A1_2", true},
        {"_ab", false},
        {"ab_", false},
        {"a__b", false},
        {"a_.b", false},
        {"a-.b", false},
        {"j\u00F6rg", false},
        {"a b", false},
        {"ab\u0301", false}, // a combining accent makes "b\u0301" one non-ASCII character
        {"", false},
        {"\U0001F600\U0001F600", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(AccountRules::isValidUsername(name), valid) << name.toStdString();
}

TEST(AccountRules, EmailAddresses)
{
    // The domain needs a dot, no empty label and no trailing dot, and spaces fail anywhere. The
    // table expects a tab inside the local part to be accepted.
    const std::pair<QString, bool> cases[] = {
        {"a@b.co", true},
        {"first.last@mail.example.org", true},
        {"@b.co", false},
        {"a@localhost", false},
        {"a@.b.co", false},
        {"a@b..co", false},
        {"a@b.co.", false},
        {"a@b@c.co", false},
        {"a @b.co", false},
        {"a@b.co ", false},
        {"a\tb@c.co", true},
        {"", false},
        {"ab.co", false},
    };
    for (const auto& [email, valid] : cases)
        EXPECT_EQ(AccountRules::isValidEmail(email), valid) << email.toStdString();
}

TEST(AccountRules, Websites)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"  example.com \n", QStringLiteral("https://example.com")},
        {"", QString()},
        {" \t\n", QString()},
        {"ftp://example.com", std::nullopt},
        {"HTTP://Example.COM/Path", QStringLiteral("HTTP://Example.COM/Path")},
        {"http://example.com", QStringLiteral("http://example.com")},
        {"localhost", std::nullopt},
        {"example.com.", std::nullopt},
        {".example.com", std::nullopt},
        {"https://exa mple.com", std::nullopt},
        {"javascript://example.com", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
    };
    for (const auto& [text, stored] : cases)
        EXPECT_EQ(AccountRules::website(text), stored) << text.toStdString();
}

TEST(AccountRules, SingleEmoji)
{
    // One emoji may be several code points forming one visible character, such as a base with a
    // selector or a sequence joined by joiners. Plain letters, two emoji and the empty string
    // fail.
    const std::pair<QString, bool> cases[] = {
        {"\U0001F600", true},
        {"\u2764\uFE0F", true},
        {"\u2764", false},
        {"1\uFE0F\u20E3", true},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", true},
        {"a", false},
        {"ab", false},
        {"\U0001F600\U0001F600", false},
        {"", false},
    };
    for (const auto& [text, single] : cases)
        EXPECT_EQ(AccountRules::isSingleEmoji(text), single) << text.toStdString();
}

TEST(AccountRules, ApplePlaceholderAddresses)
{
    // The rows vary each part of the local part: exactly six leading digits (full-width digits
    // count), the 32-character hex block, and a last part that is all digits or empty. The
    // lowercase placeholder domain must follow exactly.
    const QString hex = QStringLiteral("0123456789abcdefABCDEF0123456789");
    const QString domain = u'@' + AccountRules::applePlaceholderDomain.toString();
    const std::pair<std::optional<QString>, bool> cases[] = {
        {"001234." + hex + ".1234" + domain, true},
        {"001234." + hex + "." + domain, true},
        {"\uFF10\uFF10\uFF11\uFF12\uFF13\uFF14." + hex + ".1" + domain, true}, // full-width digits
        {"001234." + hex.left(31) + ".1234" + domain, false},
        {"001234." + hex + ".12.34" + domain, false},
        {"001234." + hex + ".1234@example.com", false},
        {"001234." + hex + ".1234" + domain.toUpper(), false},
        {"00123." + hex + ".1234" + domain, false},
        {"001234." + hex + ".12a" + domain, false},
        {std::nullopt, false},
    };
    for (const auto& [email, placeholder] : cases)
        EXPECT_EQ(AccountRules::isApplePlaceholderEmail(email), placeholder) << email.value_or("none").toStdString();
    // applePlaceholderEmail appends the placeholder domain to a local part, so its result must
    // pass the check.
    EXPECT_TRUE(AccountRules::isApplePlaceholderEmail(AccountRules::applePlaceholderEmail("001234." + hex + ".1234")));
}

TEST(AccountRules, WhoMayChangeThePictureAndTheEmoji)
{
    // The picture needs a score above 100 or moderator status. The emoji needs moderator or god
    // status, id 1, or a score above 50000. Curator status alone grants neither.
    const struct {
        Account account;
        bool picture, emoji;
    } cases[] = {
        {{.id = "5", .score = 100}, false, false},
        {{.id = "5", .score = 101}, true, false},
        {{.id = "5", .isModerator = true, .score = 0}, true, true},
        {{.id = "5", .score = 0, .god = true}, false, true},
        {{.id = "1", .score = 0}, false, true},
        {{.id = "5", .isCurator = true, .score = 0}, false, false},
        {{.id = "5", .score = 50000}, true, false},
        {{.id = "5", .score = 50001}, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccountRules::canChangePicture(c.account), c.picture) << c.account.id.toStdString() << " " << c.account.score;
        EXPECT_EQ(AccountEmoji::canChoose(c.account), c.emoji) << c.account.id.toStdString() << " " << c.account.score;
    }
    // canChoose also accepts an absent value.
    EXPECT_TRUE(AppIconRules::canChoose(std::nullopt));
}

TEST(AccountEmoji, ShownBesideTheName)
{
    // A non-empty preferred emoji wins, even for a bot, and an empty one counts as unset. Id 1 and
    // the other listed id get their own emoji. A bot gets its emoji even at a score that would
    // otherwise pick another; the remaining cases depend on score.
    const std::pair<Account, QString> cases[] = {
        {{.id = "1", .preferredEmoji = "\U0001F984", .isBot = true}, "\U0001F984"},
        {{.id = "1", .preferredEmoji = ""}, "\U0001F31F"},
        {{.id = "1345515"}, "\U0001F911"},
        {{.id = "7", .isBot = true, .score = 60000}, "\U0001F916"},
        {{.id = "7", .preferredEmoji = "", .score = 300}, "\U0001F602"},
        {{.id = "7", .score = 0}, "\U0001F423"},
        {{.id = "7", .score = 51}, "\U0001F476\U0001F3FC"},
        {{.id = "7", .score = 50001}, "\U0001F4A9"},
    };
    for (const auto& [account, emoji] : cases)
        EXPECT_EQ(account.emoji(), emoji) << account.id.toStdString();
}

TEST(AccountEmoji, ReservedEmoji)
{
    const Account plain{.id = "7"};
    const Account god{.id = "8", .god = true};
    const Account administrator{.id = "1"};
    // The same expectations hold for a plain account and a god account, while the id-1 account may
    // use every emoji in the table, reserved ones included.
    const std::pair<QString, bool> forPlain[] = {
        {"\u2B50\uFE0F", false}, {"\u2B50", false}, {"\U0001F31F", false}, {"\U0001F916\uFE0F", false},
        {"\U0001F911", false},   {"\U0001F600", true}, {"\U0001F916\U0001F3FD", true},
    };
    for (const auto& [emoji, allowed] : forPlain) {
        EXPECT_EQ(AccountEmoji::isAllowed(emoji, plain), allowed) << emoji.toStdString();
        EXPECT_EQ(AccountEmoji::isAllowed(emoji, god), allowed) << emoji.toStdString();
        EXPECT_TRUE(AccountEmoji::isAllowed(emoji, administrator)) << emoji.toStdString();
    }
}

TEST(AccountError, ComparesByCase)
{
    EXPECT_EQ(AccountError(AccountError::Kind::weakPassword), AccountError(AccountError::Kind::weakPassword));
    EXPECT_NE(AccountError(AccountError::Kind::weakPassword), AccountError(AccountError::Kind::wrongPassword));
    // needsSignIn carries no server reason.
    EXPECT_EQ(AccountError(AccountError::Kind::needsSignIn).serverReason(), std::nullopt);
}
