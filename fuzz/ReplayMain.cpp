// Runs every file of one target's corpus through the target once, without a fuzzing engine:
//   FuzzReplay <target> <corpus folder>
// A crash or an escaping error fails the run; the last file named is the one that failed.

#include "FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: FuzzReplay <target> <corpus folder>\n");
        return 2;
    }
    Fuzz::startApplication(&argc, &argv);
    const QString name = QString::fromLocal8Bit(argv[1]);
    const Fuzz::Entry entry = Fuzz::Registration::find(name);
    if (!entry) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[2]));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no corpus in %s\n", argv[2]);
        return 2;
    }
    for (const QString& file : files) {
        QFile input(corpus.filePath(file));
        if (!input.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(input.fileName()));
            return 1;
        }
        const QByteArray bytes = input.readAll();
        std::fprintf(stderr, "%s: %s (%lld bytes)\n", argv[1], qPrintable(file), qlonglong(bytes.size()));
        entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
    std::fprintf(stderr, "%s: %lld inputs replayed\n", argv[1], qlonglong(files.size()));
    return 0;
}
