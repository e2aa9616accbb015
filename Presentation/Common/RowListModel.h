#pragma once

#include "Presentation/Common/ItemIdentity.h"

#include <QAbstractListModel>
#include <QList>

namespace Presentation {

// The rows of a list for a view, kept in step with the list a view model holds. A new list that keeps the shown
// items in their places reaches the view as row changes (for the items that changed) and row inserts (for those
// added at the end), one that leaves items out as row removals; only a list of other items resets the view.
template<typename Item>
class RowListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<Item>& rows() const { return m_rows; }

    void setRows(const QList<Item>& rows)
    {
        const qsizetype shown = m_rows.size();
        if (rows.size() >= shown && sameIdentities(m_rows, rows.first(shown))) {
            for (qsizetype row = 0; row < shown; ++row) {
                if (m_rows[row] == rows[row])
                    continue;
                m_rows[row] = rows[row];
                Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
            }
            if (rows.size() > shown) {
                beginInsertRows({}, static_cast<int>(shown), static_cast<int>(rows.size() - 1));
                m_rows.append(rows.sliced(shown));
                endInsertRows();
            }
            return;
        }
        if (rows.size() < shown && isLeftOutOf(rows, m_rows)) {
            qsizetype kept = 0;
            for (qsizetype row = 0; row < m_rows.size();) {
                if (kept < rows.size() && m_rows[row] == rows[kept]) {
                    ++kept;
                    ++row;
                    continue;
                }
                beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
                m_rows.removeAt(row);
                endRemoveRows();
            }
            return;
        }
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

protected:
    // The item of a valid row; null otherwise.
    const Item* itemAt(const QModelIndex& index) const
    {
        return index.isValid() && index.row() < m_rows.size() ? &m_rows[index.row()] : nullptr;
    }

private:
    static bool sameIdentities(const QList<Item>& a, const QList<Item>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Item& x, const Item& y) { return identityOf(x) == identityOf(y); });
    }

    // Whether `shorter` is `longer` with some rows left out, order kept.
    static bool isLeftOutOf(const QList<Item>& shorter, const QList<Item>& longer)
    {
        qsizetype at = 0;
        for (const Item& item : longer) {
            if (at < shorter.size() && shorter[at] == item)
                ++at;
        }
        return at == shorter.size();
    }

    QList<Item> m_rows;
};

} // namespace Presentation
