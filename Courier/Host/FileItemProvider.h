#pragma once

#include "Courier/Extension/ItemProvider.h"

#include <QString>
#include <QStringList>

namespace Courier {

// A file handed to the share sheet on the command line. It is registered with the types of its content
// (see UniformType::identifiersOfFile) or one given type, and delivers on the thread pool, as a real
// provider answers on threads of its own. A file representation is lent: the handler gets a fresh link or
// copy of the file under `lendingFolder`, removed as soon as the handler returns.
class FileItemProvider : public ItemProvider {
public:
    FileItemProvider(QString path, QStringList typeIdentifiers, QString lendingFolder);

    QStringList registeredTypeIdentifiers() const override { return m_types; }
    void loadDataRepresentation(const QString& typeIdentifier, DataHandler handler) override;
    void loadFileRepresentation(const QString& typeIdentifier, FileHandler handler) override;
    void loadImage(ImageHandler handler) override;

private:
    QString m_path;
    QStringList m_types;
    QString m_lendingFolder;
};

} // namespace Courier
