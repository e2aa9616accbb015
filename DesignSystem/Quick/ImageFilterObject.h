#pragma once

#include "DesignSystem/Images/ImageFilter.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// An ImageFilter handed to QML (type name ImageFilter): made in C++, assigned to RemoteImage.filter.
class ImageFilterObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ImageFilter)
    QML_UNCREATABLE("Image filters are made in C++.")
    Q_PROPERTY(QString filterId READ filterId CONSTANT)

public:
    explicit ImageFilterObject(ImageFilter filter, QObject* parent = nullptr)
        : QObject(parent), m_filter(std::move(filter)) {}

    QString filterId() const { return m_filter.id; }
    const ImageFilter& filter() const { return m_filter; }

private:
    ImageFilter m_filter;
};

} // namespace DesignSystem
