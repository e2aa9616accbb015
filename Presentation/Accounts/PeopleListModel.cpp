#include "Presentation/Accounts/PeopleListModel.h"
#include "Presentation/Common/OptionalText.h"

#include "Domain/Accounts/AccountEmoji.h"

namespace Presentation {

namespace {

bool samePeopleRows(const QList<Domain::Person>& a, const QList<Domain::Person>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Domain::Person& x, const Domain::Person& y) { return x.id() == y.id(); });
}

// Whether `shorter` is `longer` with some rows left out, order kept.
bool isPeopleSubsequence(const QList<Domain::Person>& shorter, const QList<Domain::Person>& longer)
{
    qsizetype at = 0;
    for (const Domain::Person& person : longer) {
        if (at < shorter.size() && shorter[at] == person)
            ++at;
    }
    return at == shorter.size();
}

} // namespace

void PeopleListModel::setPeople(const QList<Domain::Person>& people)
{
    if (samePeopleRows(m_people, people)) {
        for (qsizetype row = 0; row < people.size(); ++row) {
            if (m_people[row] == people[row])
                continue;
            m_people[row] = people[row];
            Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
        }
        return;
    }
    if (people.size() < m_people.size() && isPeopleSubsequence(people, m_people)) {
        qsizetype kept = 0;
        for (qsizetype row = 0; row < m_people.size();) {
            if (kept < people.size() && m_people[row] == people[kept]) {
                ++kept;
                ++row;
                continue;
            }
            beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
            m_people.removeAt(row);
            endRemoveRows();
        }
        return;
    }
    beginResetModel();
    m_people = people;
    endResetModel();
}

void PeopleListModel::setViewerId(const std::optional<QString>& viewerId)
{
    if (m_viewerId == viewerId)
        return;
    m_viewerId = viewerId;
    if (!m_people.isEmpty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(m_people.size() - 1)), {isMeRole});
}

int PeopleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_people.size());
}

QVariant PeopleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_people.size())
        return {};
    const Domain::Person& person = m_people[index.row()];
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
