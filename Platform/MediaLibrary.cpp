#include "Platform/MediaLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace Platform::MediaLibrary {

namespace {

struct LoadedMediaLibrary {
    void* handle = nullptr;
    QString failure;
};

const LoadedMediaLibrary& loadedMediaLibrary()
{
    static const LoadedMediaLibrary loaded = [] {
        LoadedMediaLibrary result;
        // dlopen is called from here, in the program, so that a bare name follows the program's own run path.
        const QString installed = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QString besideProgram =
            QFileInfo(installed).dir().filePath(QStringLiteral("../lib/daduzed/") + QLatin1String(fileName));
        // The build tree's folder is named outright as well: a sanitizer's dlopen interceptor makes the loader
        // read its own run path instead of the program's, so a bare name is not found in sanitized builds.
        const QString inBuildTree = QDir(QStringLiteral(DADUZED_BUILD_LIBRARY_DIR)).filePath(QLatin1String(fileName));
        for (const QByteArray& path : {QFileInfo::exists(besideProgram) ? besideProgram.toLocal8Bit() : QByteArray(),
                                       QFileInfo::exists(inBuildTree) ? inBuildTree.toLocal8Bit() : QByteArray(),
                                       QByteArray(fileName)}) {
            if (path.isEmpty())
                continue;
            result.handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
            if (result.handle)
                return result;
            result.failure = QString::fromLocal8Bit(dlerror());
        }
        return result;
    }();
    return loaded;
}

} // namespace

void* function(const char* name, QString* failure)
{
    const LoadedMediaLibrary& loaded = loadedMediaLibrary();
    if (!loaded.handle) {
        if (failure)
            *failure = loaded.failure;
        return nullptr;
    }
    void* found = dlsym(loaded.handle, name);
    if (!found && failure)
        *failure = QStringLiteral("%1 has no %2").arg(QLatin1String(fileName), QLatin1String(name));
    return found;
}

} // namespace Platform::MediaLibrary
