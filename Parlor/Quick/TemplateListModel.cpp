/*
 * Backs the template grid with rows for the templates, followed by placeholder tiles. Each setter
 * sends the narrowest model notification that describes its change. data answers per row whether
 * it is a tile and, for templates, its title, thumbnail and index.
 */
#include "TemplateListModel.h"

#include <QVariantMap>
#include <algorithm>

namespace Parlor {

TemplateListModel::TemplateListModel(QObject* parent) : QAbstractListModel(parent) {}

void TemplateListModel::setTemplates(const QVariantList& templates)
{
    if (templates == m_templates)
        return;
    const qsizetype shown = m_templates.size();
    // Growth counts only when the old list is the new list's prefix. For example, 20 shown and 40
    // new with the first 20 equal inserts rows 20 to 39, ahead of any tiles.
    const bool grows = templates.size() > shown && std::equal(m_templates.cbegin(), m_templates.cend(), templates.cbegin());
    if (grows) {
        beginInsertRows({}, int(shown), int(templates.size() - 1));
        m_templates = templates;
        endInsertRows();
    } else {
        beginResetModel();
        m_templates = templates;
        endResetModel();
    }
    Q_EMIT templatesChanged();
    Q_EMIT countChanged();
}

void TemplateListModel::setLoadingTiles(int tiles)
{
    // Negative counts are treated as zero.
    tiles = std::max(tiles, 0);
    if (tiles == m_tiles)
        return;
    const int first = int(m_templates.size());
    if (tiles > m_tiles) {
        // Tiles sit after the templates, so 10 templates with 2 tiles growing to 5 inserts rows 12
        // to 14.
        beginInsertRows({}, first + m_tiles, first + tiles - 1);
        m_tiles = tiles;
        endInsertRows();
    } else {
        // Shrinking removes from the end of the tiles, so 10 templates with 5 tiles dropping to 2
        // removes rows 12 to 14.
        beginRemoveRows({}, first + tiles, first + m_tiles - 1);
        m_tiles = tiles;
        endRemoveRows();
    }
    Q_EMIT loadingTilesChanged();
    Q_EMIT countChanged();
}

int TemplateListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_templates.size()) + m_tiles;
}

QVariant TemplateListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const bool isTile = row >= m_templates.size();
    switch (role) {
    case IsTileRole:
        return isTile;
    case TemplateIndexRole:
        // Tiles have no template and report -1.
        return isTile ? -1 : row;
    case TitleRole:
        return isTile ? QString() : m_templates[row].toMap().value(QStringLiteral("title")).toString();
    case ThumbnailRole:
        return isTile ? QUrl() : m_templates[row].toMap().value(QStringLiteral("thumbnailURL")).toUrl();
    default:
        return {};
    }
}

QHash<int, QByteArray> TemplateListModel::roleNames() const
{
    return {{TitleRole, "title"}, {ThumbnailRole, "thumbnailURL"}, {IsTileRole, "isTile"},
            {TemplateIndexRole, "templateIndex"}};
}

} // namespace Parlor
