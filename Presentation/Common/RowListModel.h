#pragma once

#include "Presentation/Common/ItemIdentity.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

namespace Presentation {

// The rows of a list for a view, kept in step with the list a view model holds. A new list that keeps the shown
// items in their order reaches the view as row changes (for the items that changed), row inserts (for those
// added at either end or in between, such as an older page put in front) and row removals (for those left out
// or replaced); only a list that reorders the shown items, or repeats an identity where a row has to move,
// resets the view.
template<typename Item>
class RowListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<Item>& rows() const { return m_rows; }

    void setRows(const QList<Item>& rows)
    {
        const qsizetype shown = m_rows.size();
        if (rows.size() >= shown && sameIdentities(m_rows, rows.first(shown))) {
            changeRows(rows);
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
        if (keepsOrder(rows)) {
            removeLeftOut(rows);
            insertNew(rows);
            changeRows(rows);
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
    using Identity = std::decay_t<decltype(identityOf(std::declval<const Item&>()))>;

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

    // The identities of `items`; none when one repeats.
    static std::optional<QSet<Identity>> uniqueIdentities(const QList<Item>& items)
    {
        QSet<Identity> identities;
        identities.reserve(items.size());
        for (const Item& item : items) {
            const Identity identity = identityOf(item);
            if (identities.contains(identity))
                return std::nullopt;
            identities.insert(identity);
        }
        return identities;
    }

    // Whether the items both lists hold come in the same order, each identity once in either list.
    bool keepsOrder(const QList<Item>& rows) const
    {
        const std::optional<QSet<Identity>> incoming = uniqueIdentities(rows);
        const std::optional<QSet<Identity>> current = uniqueIdentities(m_rows);
        if (!incoming || !current)
            return false;
        qsizetype at = 0;
        for (const Item& item : rows) {
            if (!current->contains(identityOf(item)))
                continue;
            while (at < m_rows.size() && !incoming->contains(identityOf(m_rows[at])))
                ++at;
            if (at == m_rows.size() || !(identityOf(m_rows[at]) == identityOf(item)))
                return false;
            ++at;
        }
        return true;
    }

    // Removes the rows whose items `rows` leaves out, a run of neighbours at a time, from the end.
    void removeLeftOut(const QList<Item>& rows)
    {
        QSet<Identity> incoming;
        for (const Item& item : rows)
            incoming.insert(identityOf(item));
        for (qsizetype end = m_rows.size(); end > 0;) {
            if (incoming.contains(identityOf(m_rows[end - 1]))) {
                --end;
                continue;
            }
            qsizetype begin = end - 1;
            while (begin > 0 && !incoming.contains(identityOf(m_rows[begin - 1])))
                --begin;
            beginRemoveRows({}, static_cast<int>(begin), static_cast<int>(end - 1));
            m_rows.remove(begin, end - begin);
            endRemoveRows();
            end = begin;
        }
    }

    // With every shown row in `rows`, in order: inserts the runs of new items where they stand.
    void insertNew(const QList<Item>& rows)
    {
        for (qsizetype at = 0; at < rows.size();) {
            if (at < m_rows.size() && identityOf(m_rows[at]) == identityOf(rows[at])) {
                ++at;
                continue;
            }
            qsizetype end = at;
            while (end < rows.size() && (at >= m_rows.size() || !(identityOf(rows[end]) == identityOf(m_rows[at]))))
                ++end;
            beginInsertRows({}, static_cast<int>(at), static_cast<int>(end - 1));
            for (qsizetype row = at; row < end; ++row)
                m_rows.insert(row, rows[row]);
            endInsertRows();
            at = end;
        }
    }

    // With the same identities row by row: changes the rows whose items differ.
    void changeRows(const QList<Item>& rows)
    {
        for (qsizetype row = 0; row < m_rows.size() && row < rows.size(); ++row) {
            if (m_rows[row] == rows[row])
                continue;
            m_rows[row] = rows[row];
            Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
        }
    }

    QList<Item> m_rows;
};

} // namespace Presentation
