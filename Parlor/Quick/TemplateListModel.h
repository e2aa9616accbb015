#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Parlor {

// The template grid's rows: one per template of the composer's list, then `loadingTiles` placeholder tiles.
// A list that grows at its end (a further page) only inserts rows, so the grid keeps its scroll position; any
// other change resets the rows.
class TemplateListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The composer's templates: maps with title, imageURL, thumbnailURL, isAnimated, width and height.
    Q_PROPERTY(QVariantList templates READ templates WRITE setTemplates NOTIFY templatesChanged)
    Q_PROPERTY(int loadingTiles READ loadingTiles WRITE setLoadingTiles NOTIFY loadingTilesChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, ThumbnailRole, IsTileRole, TemplateIndexRole };

    explicit TemplateListModel(QObject* parent = nullptr);

    QVariantList templates() const { return m_templates; }
    void setTemplates(const QVariantList& templates);
    int loadingTiles() const { return m_tiles; }
    void setLoadingTiles(int tiles);
    int count() const { return rowCount(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void templatesChanged();
    void loadingTilesChanged();
    void countChanged();

private:
    QVariantList m_templates;
    int m_tiles = 0;
};

} // namespace Parlor
