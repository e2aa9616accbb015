#pragma once

#include "Support/Errors.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// The files of a document's assets folder. Names read from a stored document come from outside: only a single
// plain path component names a file there; anything else counts as a missing file.
struct AssetFiles {
    static bool isPlainName(const QString& name);
    // The local path of `name` inside `folder`, or none for a name that is not plain.
    static std::optional<QString> path(const QUrl& folder, const QString& name);
};

// A file of an assets folder could not be named, written or copied.
class AssetFileError : public Support::Error {
public:
    enum class Kind { notPlainName, cannotWrite, cannotCopy };

    AssetFileError(Kind kind, QString path);

    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }

private:
    Kind m_kind;
    QString m_path;
};

} // namespace Domain
