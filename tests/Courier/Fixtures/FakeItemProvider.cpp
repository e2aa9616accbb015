/*
 * A fake provider that answers each load request through answer(), in one of three ways chosen by
 * answering: at once, on a pool thread, or held back until answerPending(). Every request is first
 * written to the shared log on the caller's thread. A file request writes movieBytes into a fresh
 * numbered folder under one temporary folder shared by the whole process. It records the path,
 * hands it to the handler and deletes the folder once the handler returns.
 */
#include "Courier/Fixtures/FakeItemProvider.h"

#include "Courier/Extension/UniformType.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <mutex>

namespace CourierTesting {

namespace {
// One lock for all providers, because pooled answers append to the lent list on pool threads while
// lentFiles() reads it.
std::mutex logLock;
} // namespace

FakeItemProvider::FakeItemProvider(QString name, QStringList registered, std::shared_ptr<QStringList> log)
    : m_name(std::move(name)), m_registered(std::move(registered)), m_log(std::move(log))
{
    // Created once for every provider in the process, and removed when the process exits.
    static QTemporaryDir lending;
    m_lendingFolder = lending.path();
}

bool FakeItemProvider::hasItemConformingTo(const QString& typeIdentifier) const
{
    if (!declared)
        return ItemProvider::hasItemConformingTo(typeIdentifier);
    for (const QString& type : *declared) {
        if (Courier::UniformType::conforms(type, typeIdentifier))
            return true;
    }
    return false;
}

void FakeItemProvider::answer(std::function<void()> reply)
{
    // answersTwice is read when the request is made, so changing it later does not affect answers
    // already queued.
    auto twice = [reply, again = answersTwice] {
        reply();
        if (again)
            reply();
    };
    switch (answering) {
    case Answering::inline_:
        twice();
        break;
    case Answering::pooled:
        QThreadPool::globalInstance()->start(twice);
        break;
    case Answering::onRequest:
        m_pending.append(twice);
        break;
    }
}

void FakeItemProvider::answerPending()
{
    // The queue is emptied before running it, so any answer queued while these run waits for the
    // next call.
    const auto pending = std::exchange(m_pending, {});
    for (const auto& reply : pending)
        reply();
}

QStringList FakeItemProvider::lentFiles() const
{
    std::lock_guard lock(logLock);
    return *m_lent;
}

void FakeItemProvider::loadDataRepresentation(const QString& typeIdentifier, DataHandler handler)
{
    m_log->append(m_name + QStringLiteral(" data ") + typeIdentifier);
    std::optional<QByteArray> bytes;
    if (data.contains(typeIdentifier))
        bytes = data.value(typeIdentifier);
    answer([handler, bytes] { handler(bytes, bytes ? QString() : QStringLiteral("no data")); });
}

void FakeItemProvider::loadFileRepresentation(const QString& typeIdentifier, FileHandler handler)
{
    m_log->append(m_name + QStringLiteral(" file ") + typeIdentifier);
    // Everything is captured by value and the lent list through its shared pointer, so a pooled
    // answer still works after the provider is gone.
    answer([handler, bytes = movieBytes, name = lentName, folder = m_lendingFolder, lent = m_lent] {
        if (!bytes) {
            handler(std::nullopt, QStringLiteral("no file"));
            return;
        }
        // Each loan gets its own numbered folder across all providers and threads, e.g. the first
        // is "<temporary>/1/clip.mov". A double answer therefore makes two loans.
        static std::atomic<int> loans{0};
        const QString loan = folder + u'/' + QString::number(++loans);
        QDir().mkpath(loan);
        const QString path = loan + u'/' + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(*bytes);
        file.close();
        {
            std::lock_guard lock(logLock);
            lent->append(path);
        }
        handler(path, QString());
        // The file exists only while the handler runs, so a handler must copy it before returning;
        // lentFiles() still lists the path.
        QDir(loan).removeRecursively();
    });
}

void FakeItemProvider::loadImage(ImageHandler handler)
{
    m_log->append(m_name + QStringLiteral(" image"));
    answer([handler, image = image] { handler(image, image ? QString() : QStringLiteral("no image")); });
}

} // namespace CourierTesting
