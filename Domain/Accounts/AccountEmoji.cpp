/*
 * Chooses the emoji shown beside an account's name and checks which emoji users may pick. emoji()
 * tries, in order, a non-empty chosen emoji, two fixed account ids, bots, and finally the score
 * level.
 */
#include "Domain/Accounts/AccountEmoji.h"

#include "Domain/Accounts/ScoreLevel.h"

#include <QSet>

namespace Domain {

namespace {

const QString& accountEmojiAdministrator()
{
    static const QString emoji = QStringLiteral("\U0001F31F");
    return emoji;
}

const QString& accountEmojiMoney()
{
    static const QString emoji = QStringLiteral("\U0001F911");
    return emoji;
}

const QString& accountEmojiBot()
{
    static const QString emoji = QStringLiteral("\U0001F916");
    return emoji;
}

const QSet<QString>& accountEmojiReserved()
{
    static const QSet<QString> reserved{accountEmojiAdministrator(), accountEmojiMoney(), accountEmojiBot(), QStringLiteral("\u2B50")};
    return reserved;
}

} // namespace

QString AccountEmoji::emoji(const Account& account)
{
    // An empty chosen string falls through to the special and level emoji.
    if (account.preferredEmoji && !account.preferredEmoji->isEmpty())
        return *account.preferredEmoji;
    if (account.id == u"1")
        return accountEmojiAdministrator();
    if (account.id == u"1345515")
        return accountEmojiMoney();
    if (account.isBot)
        return accountEmojiBot();
    return ScoreLevel::emoji(ScoreLevel::level(account.score));
}

bool AccountEmoji::canChoose(const Account& account)
{
    // Moderators and admins may always choose; others need ScoreLevel::level(score) of at least
    // 10.
    return account.isModerator || account.isAdmin() || ScoreLevel::level(account.score) >= levelToChoose;
}

bool AccountEmoji::isAllowed(QStringView emoji, const Account& account)
{
    if (account.id == u"1")
        return true;
    QString bare = emoji.toString();
    // Removing U+FE0F makes an emoji written with the presentation selector match its bare form in
    // the four-entry reserved set.
    bare.remove(QChar(0xFE0F));
    return !accountEmojiReserved().contains(bare);
}

QString Account::emoji() const
{
    return AccountEmoji::emoji(*this);
}

} // namespace Domain
