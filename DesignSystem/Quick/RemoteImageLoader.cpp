/*
 * Loads a remote image for QML through the engine's ImagePipeline, optionally filters it on a
 * worker thread, and publishes the result along with a phase. Setting url or filter, or completing
 * the component, calls restart. restart compares a key built from the URL and the filter id with
 * the key already in flight; when they differ, it cancels the old token and spawns a new run task.
 * That task checks its token and its QPointer after each await, so only the latest request writes
 * state.
 */
#include "RemoteImageLoader.h"

#include "DesignSystem/DesignSystemModule.h"
#include "DesignSystem/Images/ImageFilter.h"
#include "DesignSystem/Images/ImagePipeline.h"
#include "ImageFilterObject.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"

#include <QQmlEngine>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace DesignSystem {

RemoteImageLoader::RemoteImageLoader(QObject* parent) : QObject(parent) {}

RemoteImageLoader::~RemoteImageLoader()
{
    // Cancels the running load so its task returns at its next check instead of finishing the
    // work.
    m_cancel.cancel();
}

void RemoteImageLoader::setUrl(const QUrl& url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    restart();
}

void RemoteImageLoader::setMaxPixelSize(int size)
{
    if (m_maxPixelSize == size)
        return;
    m_maxPixelSize = size;
    Q_EMIT maxPixelSizeChanged();
}

void RemoteImageLoader::setFilter(ImageFilterObject* filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
    restart();
}

QVariant RemoteImageLoader::image() const
{
    return m_phase == Loaded && m_loaded ? QVariant::fromValue(m_loaded->image) : QVariant();
}

QVariant RemoteImageLoader::still() const
{
    return m_phase == Loaded && m_loaded ? QVariant::fromValue(m_loaded->still()) : QVariant();
}

void RemoteImageLoader::componentComplete()
{
    m_complete = true;
    restart();
}

QString RemoteImageLoader::identity() const
{
    // Example: URL a.png with filter id blur gives a.png|blur; with no filter the key is a.png|.
    return m_url.toString(QUrl::FullyEncoded) + QLatin1Char('|') + (m_filter ? m_filter->filterId() : QString());
}

void RemoteImageLoader::restart()
{
    if (!m_complete)
        return;
    const QString key = identity();
    // The same URL and filter id are already loading or loaded, so nothing restarts.
    if (m_runningIdentity == key)
        return;
    m_runningIdentity = key;
    m_cancel.cancel();
    // A fresh source gives the new task its own token and leaves the replaced one cancelled.
    m_cancel = Support::CancelSource();
    // A URL not bound yet is nothing to load: the skeleton shows.
    if (m_url.isEmpty()) {
        if (m_phase != Loading) {
            m_phase = Loading;
            Q_EMIT phaseChanged();
        }
        return;
    }
    std::optional<ImageFilter> filter;
    if (m_filter)
        filter = m_filter->filter();
    Support::Task<void> job = run(QPointer(this), m_cancel.token(), DesignSystem::pipeline(qmlEngine(this)), m_url,
                                  m_maxPixelSize, std::move(filter));
    Support::spawn(std::move(job));
}

Support::Task<void> RemoteImageLoader::run(QPointer<RemoteImageLoader> self, Support::CancelToken token,
                                           std::shared_ptr<ImagePipeline> pipeline, QUrl url, int maxPixelSize,
                                           std::optional<ImageFilter> filter)
{
    if (!self)
        co_return;
    // A load of the URL already shown, such as one where only the filter changed, keeps the old
    // picture instead of switching to loading.
    if (self->m_loadedURL != url && self->m_phase != Loading) {
        self->m_phase = Loading;
        Q_EMIT self->phaseChanged();
    }

    std::optional<LoadedImage> result;
    bool failed = false;
    try {
        Support::Task<LoadedImage> loading = pipeline->image(url, maxPixelSize);
        result = co_await std::move(loading);
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        failed = true;
    }
    // A replaced or finished view keeps what it shows: a late failure of an old URL must not cover a newer one.
    if (!self || token.isCancelled())
        co_return;
    if (failed) {
        if (self->m_phase != Failed) {
            self->m_phase = Failed;
            Q_EMIT self->phaseChanged();
        }
        co_return;
    }

    if (filter) {
        QFuture<LoadedImage> filtering =
            QtConcurrent::run([filter = *filter, loaded = *result] { return applyFilter(filter, loaded); });
        // The filter and the loaded image are captured by value, so the worker thread works on its
        // own copies.
        result = co_await filtering;
        if (!self || token.isCancelled())
            co_return;
    }

    self->m_loaded = result;
    self->m_loadedURL = url;
    self->m_phase = Loaded;
    Q_EMIT self->phaseChanged();
    // Sends the size of the shown, possibly filtered image, or an empty QSizeF when there is no
    // image.
    Q_EMIT self->load(result->image ? result->image->size() : QSizeF());
}

} // namespace DesignSystem
