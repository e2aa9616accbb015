#pragma once

#include "Support/Errors.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QSaveFile;

namespace Platform {

// A file or folder operation that failed; the message names the path and the system's reason.
class FileError : public Support::Error {
public:
    FileError(QString path, QString reason);
    QString path() const { return m_path; }

private:
    QString m_path;
};

namespace Files {

// Creates `folder` with any missing parents; folders it creates get mode 0700. Throws FileError.
void makePrivateFolder(const QString& folder);

// Replaces `file` at once with `bytes` (temporary file + rename), mode 0600; creates the parent folder as
// makePrivateFolder does. Throws FileError and leaves the old file when it cannot.
void writeAtomically(const QString& file, const QByteArray& bytes);

// A file written piece by piece and put in place at once: the pieces go to a temporary file beside `file`
// (mode 0600; the parent folder is created as makePrivateFolder does) and commit() renames it onto `file`.
// Dropped before commit(), it removes the temporary file and leaves `file` as it was. Throws FileError.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& file);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(QByteArrayView bytes);
    void commit();

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
};

// The whole content of a regular file, or none when it is missing or cannot be read.
std::optional<QByteArray> read(const QString& file);

// Removes a file; true when it is gone afterwards (also when it never existed).
bool remove(const QString& file);

// Whether a name that came from outside is one plain path component: not empty, not "." or "..", and free of
// "/", "\" and NUL. Anything else must be treated like a missing file.
bool isPlainFileName(QStringView name);

} // namespace Files
} // namespace Platform
