/*
 * Checks how `TemplateListModel::setTemplates` signals changes. A list that extends the current
 * one emits `rowsInserted`, an equal list emits nothing, and any other list resets the model.
 * Loading tiles set with `setLoadingTiles` follow the template rows, are flagged by `IsTileRole`,
 * and report a template index of −1.
 */
#include "Parlor/Quick/TemplateListModel.h"

#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// Builds one map per title with the `title` and `thumbnailURL` keys. The URL uses the reserved
// `.invalid` domain, so it never resolves.
QVariantList templatesNamed(const QStringList& titles)
{
    QVariantList list;
    for (const QString& title : titles)
        list.append(QVariantMap{{"title", title}, {"thumbnailURL", QUrl("https://example.invalid/" + title)}});
    return list;
}

TEST(TemplateListModel, AGrowingListInsertsRowsAnyOtherChangeResets)
{
    Parlor::TemplateListModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

    model.setTemplates(templatesNamed({"a", "b"}));
    EXPECT_EQ(model.rowCount(), 2);
    // Each step is applied to the model left by the step before, so the counts depend on this
    // order.
    const struct {
        QStringList titles;
        int resets;
        int inserts;
    } steps[] = {
        // A further page: the grid keeps its cells and scroll position.
        {{"a", "b", "c"}, 0, 1},
        // The same list: nothing.
        {{"a", "b", "c"}, 0, 0},
        // A new first page: everything anew.
        {{"x"}, 1, 0},
        {{"y", "x"}, 1, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.titles.join(",").toStdString());
        resets.clear();
        inserts.clear();
        model.setTemplates(templatesNamed(step.titles));
        EXPECT_EQ(resets.size(), step.resets);
        EXPECT_EQ(inserts.size(), step.inserts);
        EXPECT_EQ(model.rowCount(), step.titles.size());
        // The first row's title confirms the rows hold the new list, and not stale data, after
        // either kind of change.
        EXPECT_EQ(model.data(model.index(0), Parlor::TemplateListModel::TitleRole).toString(), step.titles.first());
    }
}

TEST(TemplateListModel, LoadingTilesFollowTheTemplates)
{
    Parlor::TemplateListModel model;
    model.setTemplates(templatesNamed({"a", "b"}));
    // Two templates plus three tiles make five rows; rows 2 to 4 are tiles with template index −1.
    model.setLoadingTiles(3);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_FALSE(model.data(model.index(1), Parlor::TemplateListModel::IsTileRole).toBool());
    EXPECT_TRUE(model.data(model.index(2), Parlor::TemplateListModel::IsTileRole).toBool());
    EXPECT_EQ(model.data(model.index(4), Parlor::TemplateListModel::TemplateIndexRole).toInt(), -1);
    EXPECT_EQ(model.data(model.index(1), Parlor::TemplateListModel::TemplateIndexRole).toInt(), 1);
    // The page arrives: its templates take the place of the tiles.
    model.setLoadingTiles(0);
    model.setTemplates(templatesNamed({"a", "b", "c"}));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(model.data(model.index(2), Parlor::TemplateListModel::IsTileRole).toBool());
}

} // namespace
