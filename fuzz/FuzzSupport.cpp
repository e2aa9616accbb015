/*
 * Keeps the table that each DADUZED_FUZZ_TARGET registration fills by name for the replay
 * executable. Registrations run during static initialisation, so the table lives in a
 * function-local static that exists before the first of them. It also starts the quiet offscreen
 * application once and turns raw fuzzer input into bytes, text or one file in a per-process
 * temporary folder.
 */
#include "FuzzSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdlib>

namespace Fuzz {

namespace {

QHash<QString, Entry>& registry()
{
    static QHash<QString, Entry> entries;
    return entries;
}

QTemporaryDir& scratchFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/daduzed-fuzz-XXXXXX"));
    return folder;
}

} // namespace

Registration::Registration(const char* name, Entry entry)
{
    registry().insert(QString::fromLatin1(name), entry);
}

Entry Registration::find(const QString& name)
{
    // Gives nullptr for an unknown name. A second registration under the same name replaces the
    // first.
    return registry().value(name, nullptr);
}

void startApplication(int* argc, char*** argv)
{
    // Never destroyed: at exit the statics it relies on may be gone already.
    static QGuiApplication* application = nullptr;
    if (application)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Readers log what they refuse; millions of inputs would drown the fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    application = new QGuiApplication(*argc, *argv);
}

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString scratchFile(const uint8_t* data, size_t size, const QString& name)
{
    // Aborts if the folder could not be made or the write was short, so a reader is never handed a
    // partial input.
    if (!scratchFolder().isValid())
        std::abort();
    const QString path = scratchFolder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

} // namespace Fuzz
