#pragma once

#include "Domain/Accounts/PeopleUseCases.h"

#include <QAbstractListModel>
#include <optional>

namespace Presentation {

// The rows of a people list for a view. Follow changes reach it as row changes and removals as row removals;
// only a list of other people resets it.
class PeopleListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { accountIdRole = Qt::UserRole + 1, usernameRole, emojiRole, avatarURLRole, followsRole, isMeRole };

    using QAbstractListModel::QAbstractListModel;

    const QList<Domain::Person>& people() const { return m_people; }
    void setPeople(const QList<Domain::Person>& people);
    void setViewerId(const std::optional<QString>& viewerId);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Domain::Person> m_people;
    std::optional<QString> m_viewerId;
};

} // namespace Presentation
