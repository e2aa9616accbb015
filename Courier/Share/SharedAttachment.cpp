/*
 * Pulls one shareable attachment out of the extension's item providers and puts it in the form the
 * shared-item store keeps. Each provider callback is bridged into a coroutine by delivered(),
 * which posts the result back to the main thread. dataOf, videoOf and pictureOf build on it to get
 * raw bytes, a copied movie file, and a picture read either as data or as a decoded image
 * re-encoded to JPEG. load() walks every provider in item order and stops at the first kind that
 * yields something.
 */
#include "Courier/Share/SharedAttachment.h"

#include "Courier/Extension/UniformType.h"
#include "DataLayer/Creation/SharedItemStore.h"
#include "Platform/Files.h"
#include "Support/Async/Completion.h"
#include "Support/Ids.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace Courier {

using Domain::SharedItem;

namespace {

// Runs `start` with a handler that a provider may call on any thread, any number of times; the first call
// resumes the awaiting coroutine, on the main thread.
template<typename T, typename Start>
Support::Task<T> delivered(Start start)
{
    Support::Completion<T> completion;
    start([completion](T value) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return; // the program is ending; nobody waits any more
        // Queued on the application object, so the resolve runs on the main thread's event loop
        // whatever thread the provider calls from.
        QMetaObject::invokeMethod(
            application, [completion, value = std::move(value)]() mutable { completion.resolve(std::move(value)); },
            Qt::QueuedConnection);
    });
    co_return co_await completion;
}

Support::Task<std::optional<QByteArray>> dataOf(std::shared_ptr<ItemProvider> provider, QString type)
{
    auto loaded = delivered<std::optional<QByteArray>>([&](auto resume) {
        // The handler's text argument is ignored; only the bytes decide the result, and none
        // counts as a failed load.
        provider->loadDataRepresentation(type, [resume](std::optional<QByteArray> bytes, const QString&) {
            resume(std::move(bytes));
        });
    });
    co_return co_await std::move(loaded);
}

// Runs inside the provider's handler, on its thread, while the lent file still exists.
std::optional<QUrl> copyLentMovie(const QString& lentFile, const QString& folder)
{
    // The extension comes from outside: it is cut down to one the store keeps videos under before use.
    const QString extension = DataLayer::SharedItemStore::storedExtension(SharedItem::Kind::video,
                                                                           QFileInfo(lentFile).suffix());
    // A fresh UUID names each copy, so successive shared movies in the same folder do not collide.
    const QString target = folder + u'/' + Support::Ids::text(QUuid::createUuid()) + u'.' + extension;
    // A folder that cannot be created and a failed copy both give none rather than an error, which
    // load() treats as no movie.
    try {
        Platform::Files::makePrivateFolder(folder);
    } catch (const Platform::FileError&) {
        return std::nullopt;
    }
    if (!QFile::copy(lentFile, target))
        return std::nullopt;
    return QUrl::fromLocalFile(target);
}

Support::Task<std::optional<QUrl>> videoOf(std::shared_ptr<ItemProvider> provider, QString folder)
{
    auto copied = delivered<std::optional<QUrl>>([&](auto resume) {
        provider->loadFileRepresentation(
            UniformType::movie, [resume, folder](std::optional<QString> lentFile, const QString&) {
                // The copy is made here, inside the handler on the provider's thread, while the
                // file is still lent; only the local URL goes on to the main thread, and a missing
                // file resolves to none.
                resume(lentFile ? copyLentMovie(*lentFile, folder) : std::nullopt);
            });
    });
    co_return co_await std::move(copied);
}

std::optional<QByteArray> jpegBytes(const QImage& image)
{
    QByteArray bytes;
    // The JPEG is written into memory through a QBuffer over bytes; a writer failure or an empty
    // result gives none.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(SharedAttachment::jpegQuality);
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

Support::Task<std::optional<SharedAttachment>> pictureOf(std::shared_ptr<ItemProvider> provider)
{
    // Prefers the first registered type that is both known and an image, keeping the provider's
    // own encoding; with none such, JPEG data is requested. A provider registering a non-image
    // type first and a known image type second gets the second, and that type's preferred
    // extension, or jpg, names the file.
    QString chosen = UniformType::jpeg;
    const QStringList registered = provider->registeredTypeIdentifiers();
    for (const QString& type : registered) {
        if (UniformType::isKnown(type) && UniformType::conforms(type, UniformType::image)) {
            chosen = type;
            break;
        }
    }
    auto loaded = dataOf(provider, chosen);
    if (auto bytes = co_await std::move(loaded)) {
        co_return SharedAttachment{SharedItem::Kind::photo, std::move(bytes), std::nullopt,
                                   UniformType::preferredExtension(chosen).value_or(QStringLiteral("jpg"))};
    }

    // When no data arrives in the chosen type, the provider is asked for a decoded image instead.
    auto decoding = delivered<std::optional<QImage>>([&](auto resume) {
        provider->loadImage([resume](std::optional<QImage> image, const QString&) { resume(std::move(image)); });
    });
    const std::optional<QImage> image = co_await std::move(decoding);
    if (!image || image->isNull())
        co_return std::nullopt;
    const QImage decoded = *image;
    // Encoding runs on a worker thread so the main thread is not held up; the image is captured by
    // value for it.
    auto encoding = QtConcurrent::run([decoded] { return jpegBytes(decoded); });
    auto bytes = co_await encoding;
    if (!bytes)
        co_return std::nullopt;
    co_return SharedAttachment{SharedItem::Kind::photo, std::move(bytes), std::nullopt, QStringLiteral("jpg")};
}

} // namespace

Support::Task<std::optional<SharedAttachment>> SharedAttachment::load(QList<std::shared_ptr<ExtensionItem>> items,
                                                                      QString temporaryFolder)
{
    // Gathers the attachments of every item, skipping null items and items without attachments,
    // into one flat list in order.
    QList<std::shared_ptr<ItemProvider>> providers;
    for (const auto& item : items) {
        if (item && item->attachments)
            providers.append(*item->attachments);
    }

    for (const auto& provider : providers) {
        if (!provider)
            continue;
        // A kind that is claimed but fails to load falls through to the next check and then to the
        // next provider. A provider claiming a movie whose copy fails, followed by one holding a
        // picture, yields the second provider's picture.
        if (provider->hasItemConformingTo(UniformType::gif)) {
            auto loaded = dataOf(provider, UniformType::gif);
            if (auto bytes = co_await std::move(loaded))
                co_return SharedAttachment{SharedItem::Kind::gif, std::move(bytes), std::nullopt, QStringLiteral("gif")};
        }
        if (provider->hasItemConformingTo(UniformType::movie)) {
            auto copied = videoOf(provider, temporaryFolder);
            if (auto url = co_await std::move(copied))
                co_return SharedAttachment{SharedItem::Kind::video, std::nullopt, *url, QFileInfo(url->toLocalFile()).suffix()};
        }
        if (provider->hasItemConformingTo(UniformType::image)) {
            auto read = pictureOf(provider);
            if (auto found = co_await std::move(read))
                co_return found;
        }
    }
    co_return std::nullopt;
}

} // namespace Courier
