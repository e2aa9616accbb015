#pragma once

#include "Domain/Accounts/PeopleUseCases.h"

#include "Presentation/Common/RowListModel.h"

#include <optional>

namespace Presentation {

// The rows of a people list for a view. Follow changes reach it as row changes and removals as row removals.
class PeopleListModel : public RowListModel<Domain::Person> {
    Q_OBJECT

public:
    enum Role { accountIdRole = Qt::UserRole + 1, usernameRole, emojiRole, avatarURLRole, followsRole, isMeRole };

    using RowListModel::RowListModel;

    const QList<Domain::Person>& people() const { return rows(); }
    void setPeople(const QList<Domain::Person>& people) { setRows(people); }
    void setViewerId(const std::optional<QString>& viewerId);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::optional<QString> m_viewerId;
};

} // namespace Presentation
