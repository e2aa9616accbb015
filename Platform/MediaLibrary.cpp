#include "Platform/MediaLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace Platform::MediaLibrary {

namespace {

struct LoadedMediaLibrary {
    void* handle = nullptr;
    QString failure;
};

LoadedMediaLibrary loadMediaLibrary(const char* library)
{
    LoadedMediaLibrary result;
    // dlopen is called from here, in the program, so that a bare name follows the program's own run path.
    const QString installed = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString besideProgram =
        QFileInfo(installed).dir().filePath(QStringLiteral("../lib/daduzed/") + QLatin1String(library));
    // The build tree's folder is named outright as well: a sanitizer's dlopen interceptor makes the loader
    // read its own run path instead of the program's, so a bare name is not found in sanitized builds.
    const QString inBuildTree = QDir(QStringLiteral(DADUZED_BUILD_LIBRARY_DIR)).filePath(QLatin1String(library));
    for (const QByteArray& path : {QFileInfo::exists(besideProgram) ? besideProgram.toLocal8Bit() : QByteArray(),
                                   QFileInfo::exists(inBuildTree) ? inBuildTree.toLocal8Bit() : QByteArray(),
                                   QByteArray(library)}) {
        if (path.isEmpty())
            continue;
        result.handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (result.handle)
            return result;
        result.failure = QString::fromLocal8Bit(dlerror());
    }
    return result;
}

// Each library is loaded on its first use, once, whatever the outcome. Entries of a map stay where they are, so
// the answer stays valid while other libraries are added.
const LoadedMediaLibrary& loadedMediaLibrary(const char* library)
{
    static std::mutex mutex;
    static std::map<std::string, LoadedMediaLibrary> loaded;
    const std::lock_guard lock(mutex);
    auto found = loaded.find(library);
    if (found == loaded.end())
        found = loaded.emplace(library, loadMediaLibrary(library)).first;
    return found->second;
}

} // namespace

void* function(const char* library, const char* name, QString* failure)
{
    const LoadedMediaLibrary& loaded = loadedMediaLibrary(library);
    if (!loaded.handle) {
        if (failure)
            *failure = loaded.failure;
        return nullptr;
    }
    void* found = dlsym(loaded.handle, name);
    if (!found && failure)
        *failure = QStringLiteral("%1 has no %2").arg(QLatin1String(library), QLatin1String(name));
    return found;
}

} // namespace Platform::MediaLibrary
