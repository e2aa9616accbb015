/*
 * Checks account input on the device: user names, e-mail addresses, websites, single emoji and the
 * placeholder addresses of an Apple sign-in without e-mail. Lengths are counted in characters
 * taken from grapheme boundaries. The helpers slice each character out of those boundaries and
 * test it as a single Unicode scalar where a rule needs one. Nothing is kept between calls.
 */
#include "Domain/Accounts/AccountRules.h"

#include "Domain/Accounts/ScoreLevel.h"
#include "Support/Text/ScalarIterator.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"
#include "Support/Text/UnicodeProperties.h"

#include <QUrl>

namespace Domain {

namespace {

// Boundaries hold each character's start plus the text's end, so i must stay below
// boundaries.size() - 1.
QStringView accountRulesGraphemeAt(QStringView text, const QList<qsizetype>& boundaries, qsizetype i)
{
    return text.sliced(boundaries[i], boundaries[i + 1] - boundaries[i]);
}

// The one scalar of a character, or none when the character is made of several.
std::optional<char32_t> accountRulesSingleScalar(QStringView character)
{
    Support::Text::ScalarIterator it(character);
    if (!it.hasNext())
        return std::nullopt;
    const char32_t scalar = it.next();
    if (it.hasNext())
        return std::nullopt;
    return scalar;
}

bool accountRulesIsNumeric(QStringView character)
{
    const auto scalar = accountRulesSingleScalar(character);
    return scalar && Support::Text::isNumber(*scalar);
}

// True for a character of one scalar in ASCII 0-9, a-f or A-F, or in one of the three further
// listed ranges.
bool accountRulesIsHexDigit(QStringView character)
{
    const auto scalar = accountRulesSingleScalar(character);
    if (!scalar)
        return false;
    const char32_t c = *scalar;
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F')
        || (c >= U'\uFF10' && c <= U'\uFF19') || (c >= U'\uFF21' && c <= U'\uFF26')
        || (c >= U'\uFF41' && c <= U'\uFF46');
}

// Every character passes `test`, and there are `count` of them (any number when count is negative).
template<typename Test>
bool accountRulesAllCharacters(QStringView text, qsizetype count, Test test)
{
    const QList<qsizetype> boundaries = Support::Text::graphemeBoundaries(text);
    const qsizetype characters = boundaries.size() - 1;
    // A negative count skips this test; count 6 refuses a five-character piece before any
    // character is tested.
    if (count >= 0 && characters != count)
        return false;
    for (qsizetype i = 0; i < characters; ++i) {
        if (!test(accountRulesGraphemeAt(text, boundaries, i)))
            return false;
    }
    return true;
}

} // namespace

bool AccountRules::canChangePicture(const Account& account)
{
    return account.isModerator || ScoreLevel::level(account.score) >= levelToChangePicture;
}

bool AccountRules::isValidUsername(QStringView username)
{
    const QList<qsizetype> boundaries = Support::Text::graphemeBoundaries(username);
    const qsizetype count = boundaries.size() - 1;
    if (count < minimumUsernameLength || count > maximumUsernameLength)
        return false;
    // Starting true refuses a leading separator: "a.b" passes, while ".ab", "a..b" and "ab-" fail.
    bool afterSeparator = true;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView character = accountRulesGraphemeAt(username, boundaries, i);
        // A character of several UTF-16 units, such as a letter with a combining mark, is refused.
        if (character.size() != 1)
            return false;
        const char16_t c = character.front().unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            afterSeparator = false;
        } else if (c == u'_' || c == u'.' || c == u'-') {
            if (afterSeparator)
                return false;
            afterSeparator = true;
        } else {
            return false;
        }
    }
    return !afterSeparator;
}

bool AccountRules::isValidEmail(QStringView email)
{
    const QList<QStringView> parts = email.split(u'@');
    if (parts.size() != 2 || parts[0].isEmpty())
        return false;
    if (email.contains(u' '))
        return false;
    // "b.c" passes; "b", "b..c" and ".c" fail.
    const QList<QStringView> domain = parts[1].split(u'.');
    if (domain.size() < 2)
        return false;
    for (QStringView piece : domain) {
        if (piece.isEmpty())
            return false;
    }
    return true;
}

std::optional<QString> AccountRules::website(QStringView text)
{
    QString site = Support::Text::trimmedWhitespaceAndNewlines(text);
    // Blank input gives the empty text, which clears the website rather than being refused.
    if (site.isEmpty())
        return QString();
    if (!site.contains(QStringLiteral("://")))
        site.prepend(QStringLiteral("https://"));
    const QUrl url(site, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    const QString host = url.host();
    // "localhost" and ".example.com" are refused; what returns is the trimmed, prefixed text, not
    // the parsed URL.
    if (host.isEmpty() || !host.contains(u'.') || host.startsWith(u'.') || host.endsWith(u'.'))
        return std::nullopt;
    return site;
}

bool AccountRules::isSingleEmoji(QStringView text)
{
    if (text.isEmpty() || Support::Text::graphemeCount(text) != 1)
        return false;
    if (Support::Text::isEmojiPresentation(Support::Text::ScalarIterator(text).next()))
        return true;
    // A character whose first scalar is not emoji by default still counts when it has two or more
    // scalars and hasEmojiScalar finds one among them.
    return Support::Text::scalarCount(text) >= 2 && Support::Text::hasEmojiScalar(text);
}

bool AccountRules::isApplePlaceholderEmail(const std::optional<QString>& email)
{
    if (!email)
        return false;
    const QString ending = u'@' + applePlaceholderDomain.toString();
    if (!email->endsWith(ending, Qt::CaseSensitive))
        return false;
    const QStringView identifier = QStringView(*email).chopped(ending.size());
    const QList<QStringView> pieces = identifier.split(u'.');
    // Exactly three dot-separated pieces before a case-sensitive "@icloud.com": six numeric
    // characters, 32 hex digits, then numeric characters of any count, e.g. "123456.<32 hex
    // digits>.789".
    return pieces.size() == 3 && accountRulesAllCharacters(pieces[0], 6, accountRulesIsNumeric)
        && accountRulesAllCharacters(pieces[1], 32, accountRulesIsHexDigit) && accountRulesAllCharacters(pieces[2], -1, accountRulesIsNumeric);
}

QString AccountRules::applePlaceholderEmail(const QString& appleIdentifier)
{
    return appleIdentifier + u'@' + applePlaceholderDomain.toString();
}

} // namespace Domain
