#pragma once

#include "DesignSystem/Images/ImageFilter.h"
#include "DesignSystem/Images/LoadedImage.h"
#include "ImageFilterObject.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSizeF>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace DesignSystem {

class ImagePipeline;

// The loading state of a RemoteImage: loads `url` through the engine's image pipeline whenever the URL or the
// filter's id changes (cancelling the load it replaces), and stops when it goes away; an empty URL loads
// nothing. Shows loading only when the URL differs from the last one loaded, so a new filter keeps the old
// picture until the new one is ready.
class RemoteImageLoader : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(int maxPixelSize READ maxPixelSize WRITE setMaxPixelSize NOTIFY maxPixelSizeChanged)
    Q_PROPERTY(DesignSystem::ImageFilterObject* filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    // The loaded DesignSystem::ImageRef (null unless loaded) and its still first frame.
    Q_PROPERTY(QVariant image READ image NOTIFY phaseChanged)
    Q_PROPERTY(QVariant still READ still NOTIFY phaseChanged)

public:
    enum Phase { Loading, Loaded, Failed };
    Q_ENUM(Phase)

    explicit RemoteImageLoader(QObject* parent = nullptr);
    ~RemoteImageLoader() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    int maxPixelSize() const { return m_maxPixelSize; }
    void setMaxPixelSize(int size);
    ImageFilterObject* filter() const { return m_filter; }
    void setFilter(ImageFilterObject* filter);

    Phase phase() const { return m_phase; }
    const std::optional<LoadedImage>& loaded() const { return m_loaded; }
    QVariant image() const;
    QVariant still() const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void urlChanged();
    void maxPixelSizeChanged();
    void filterChanged();
    void phaseChanged();
    // After each successful load, with the shown image's size in points.
    void load(QSizeF size);

private:
    QString identity() const;
    void restart();
    static Support::Task<void> run(QPointer<RemoteImageLoader> self, Support::CancelToken token,
                                   std::shared_ptr<ImagePipeline> pipeline, QUrl url, int maxPixelSize,
                                   std::optional<ImageFilter> filter);

    QUrl m_url;
    int m_maxPixelSize = 0;
    QPointer<ImageFilterObject> m_filter;
    Phase m_phase = Loading;
    std::optional<LoadedImage> m_loaded;
    std::optional<QUrl> m_loadedURL;
    std::optional<QString> m_runningIdentity;
    Support::CancelSource m_cancel;
    bool m_complete = false;
};

} // namespace DesignSystem
