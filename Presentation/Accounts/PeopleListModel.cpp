/*
 * Exposes each Person row under the role names a QML list reads. It also keeps the viewer's
 * account id so each row can say whether it is the viewer.
 */
#include "Presentation/Accounts/PeopleListModel.h"
#include "Presentation/Common/OptionalText.h"

#include "Domain/Accounts/AccountEmoji.h"

namespace Presentation {

void PeopleListModel::setViewerId(const std::optional<QString>& viewerId)
{
    // Changing the id re-signals only isMeRole across every row, the only role that reads it.
    if (m_viewerId == viewerId)
        return;
    m_viewerId = viewerId;
    if (!rows().isEmpty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(rows().size() - 1)), {isMeRole});
}

QVariant PeopleListModel::data(const QModelIndex& index, int role) const
{
    const Domain::Person* row = itemAt(index);
    // Invalid indexes yield an empty QVariant for every role.
    if (!row)
        return {};
    const Domain::Person& person = *row;
    switch (role) {
    case accountIdRole:
        return person.account.id;
    case usernameRole:
        return optionalTextForView(person.account.username);
    case emojiRole:
        return Domain::AccountEmoji::emoji(person.account);
    case avatarURLRole:
        return person.account.avatarURL ? QVariant(*person.account.avatarURL) : QVariant();
    case followsRole:
        return person.follows;
    case isMeRole:
        // False for every row while the viewer is unknown.
        return m_viewerId.has_value() && *m_viewerId == person.account.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> PeopleListModel::roleNames() const
{
    return {{accountIdRole, "accountId"}, {usernameRole, "username"}, {emojiRole, "emoji"},
            {avatarURLRole, "avatarURL"}, {followsRole, "follows"},   {isMeRole, "isMe"}};
}

} // namespace Presentation
