#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Courier {

// One shared thing as the share sheet hands it over, deliverable in one or more types (type
// identifiers: see UniformType). Every load answers through its handler, which a provider may call on a
// thread of its own; a value of none comes with the provider's reason.
class ItemProvider {
public:
    using DataHandler = std::function<void(std::optional<QByteArray> data, QString error)>;
    // The lent file exists only while the handler runs: whatever the handler needs of it, it copies.
    using FileHandler = std::function<void(std::optional<QString> lentFile, QString error)>;
    using ImageHandler = std::function<void(std::optional<QImage> image, QString error)>;

    virtual ~ItemProvider() = default;

    // The types the provider was registered with, in registration order.
    virtual QStringList registeredTypeIdentifiers() const = 0;
    // Whether one of the registered types conforms to `typeIdentifier`.
    virtual bool hasItemConformingTo(const QString& typeIdentifier) const;

    virtual void loadDataRepresentation(const QString& typeIdentifier, DataHandler handler) = 0;
    virtual void loadFileRepresentation(const QString& typeIdentifier, FileHandler handler) = 0;
    // The content decoded as a picture.
    virtual void loadImage(ImageHandler handler) = 0;
};

} // namespace Courier
