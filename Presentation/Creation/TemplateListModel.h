#pragma once

#include "Domain/Memes/Template.h"

#include "Presentation/Common/RowListModel.h"

namespace Presentation {

// The rows of a template grid for a view; a page added at the end reaches it as row inserts.
class TemplateListModel : public RowListModel<Domain::Template> {
    Q_OBJECT

public:
    enum Role {
        titleRole = Qt::UserRole + 1,
        imageURLRole,
        thumbnailURLRole,
        isAnimatedRole,
        widthRole,
        heightRole,
        isFavoriteRole,
        isAwaitingReviewRole,
        isGIFRole,
    };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace Presentation
