/*
 * Tests RowListModel::setRows, which matches new rows to shown rows by id. When kept rows stay in
 * the same order, the change reaches views as removes, inserts and data changes; a reorder or a
 * repeat that moves resets the model. The Rows subclass returns only a row's id as data, enough to
 * check that itemAt finds a row.
 */
#include "Presentation/Common/RowListModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct Row {
    QString id;
    int version = 0;
    bool operator==(const Row&) const = default;
};

class Rows final : public Presentation::RowListModel<Row> {
public:
    QVariant data(const QModelIndex& index, int) const override
    {
        // itemAt gives null for an index with no row, which reads as an empty QVariant.
        const Row* row = itemAt(index);
        return row ? QVariant(row->id) : QVariant();
    }
};

// A star marks a changed version of an id, so "a b* c" holds a, b and c with b at version 1.
QList<Row> rowsOf(const QString& ids)
{
    QList<Row> rows;
    for (const QString& id : ids.split(u' ', Qt::SkipEmptyParts))
        rows.append(Row{id.chopped(id.endsWith(u'*') ? 1 : 0), id.endsWith(u'*') ? 1 : 0});
    return rows;
}

} // namespace

TEST(RowListModelTest, ChangesThatKeepTheOrderReachTheViewRowByRow)
{
    // Worked case "a p b" to "x a b* c": p is removed at 1, x is inserted at 0, c at 3, and b, now
    // at 2, is reported changed. Removes come first, then inserts by position, then changes at the
    // final positions. In "left out", b and then c are each removed at 1 because the first removal
    // shifts c down.
    const struct {
        const char* name;
        QString before;
        QString after;
        QStringList signals_;
    } cases[] = {
        {"appended", "a b", "a b c d", {"insert 2-3"}},
        {"changed in place", "a b c", "a b* c", {"change 1"}},
        {"an older page in front", "c d", "a b c d", {"insert 0-1"}},
        {"one in between", "a c", "a b c", {"insert 1-1"}},
        {"left out", "a b c d", "a d", {"remove 1-1", "remove 1-1"}},
        {"one replaced by another", "a b p", "a b c", {"remove 2-2", "insert 2-2"}},
        {"replaced, changed and added", "a p b", "x a b* c", {"remove 1-1", "insert 0-0", "insert 3-3", "change 2"}},
        {"reordered", "a b c", "b a c", {"reset"}},
        {"a repeat that moves", "a b", "b a b", {"reset"}},
    };
    for (const auto& c : cases) {
        Rows rows;
        rows.setRows(rowsOf(c.before));
        QStringList seen;
        QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
            seen.append(QStringLiteral("insert %1-%2").arg(first).arg(last));
        });
        QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
            seen.append(QStringLiteral("remove %1-%2").arg(first).arg(last));
        });
        QObject::connect(&rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex& first, const QModelIndex&) {
            seen.append(QStringLiteral("change %1").arg(first.row()));
        });
        QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { seen.append(QStringLiteral("reset")); });
        rows.setRows(rowsOf(c.after));
        // The rows must end equal to the new list whatever signals were sent.
        EXPECT_EQ(rows.rows(), rowsOf(c.after)) << c.name;
        EXPECT_EQ(seen, c.signals_) << c.name;
    }
}
