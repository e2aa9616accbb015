#pragma once

#include "Domain/Memes/PhotoLibrarySaving.h"
#include "Platform/Paths.h"

#include <memory>

namespace DataLayer {

// The photo library on the desktop: a copy of the file in the user's pictures folder. A file of the same name
// is never replaced: the copy takes the first free name of "name.ext", "name 2.ext", "name 3.ext"... and
// appears at once, complete, or not at all. Pictures and videos are stored alike.
class PicturesFolderLibrary final : public Domain::PhotoLibrarySaving {
public:
    explicit PicturesFolderLibrary(QString folder);

    static std::shared_ptr<PicturesFolderLibrary> makeDefault(const Platform::Paths& paths);

    // Throws Platform::FileError when the file cannot be read or the copy cannot be written.
    Support::Task<void> save(QUrl file, bool isVideo) override;

    // The same copy, made on the calling thread; answers the path of the copy.
    static QString copyIntoFolder(const QString& source, const QString& folder);

private:
    QString m_folder;
};

} // namespace DataLayer
