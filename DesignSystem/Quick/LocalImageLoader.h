#pragma once

#include "DesignSystem/Images/LoadedImage.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace DesignSystem {

// The decoding state of a LocalImage: decodes `data` off the main thread whenever it changes. The previous
// picture stays until the new decode ends; bytes that are no picture leave it without one.
class LocalImageLoader : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QByteArray data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(int maxPixelSize READ maxPixelSize WRITE setMaxPixelSize NOTIFY maxPixelSizeChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY loadedChanged)
    // The decoded DesignSystem::ImageRef (null without one) and its still first frame.
    Q_PROPERTY(QVariant image READ image NOTIFY loadedChanged)
    Q_PROPERTY(QVariant still READ still NOTIFY loadedChanged)

public:
    explicit LocalImageLoader(QObject* parent = nullptr);

    QByteArray data() const { return m_data; }
    void setData(const QByteArray& data);
    int maxPixelSize() const { return m_maxPixelSize; }
    void setMaxPixelSize(int size);

    bool hasImage() const { return m_loaded.has_value(); }
    QVariant image() const;
    QVariant still() const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void dataChanged();
    void maxPixelSizeChanged();
    void loadedChanged();
    // After each decode, successful or not.
    void decoded();

private:
    void start();
    static Support::Task<void> run(QPointer<LocalImageLoader> self, quint64 generation, QByteArray data,
                                   int maxPixelSize);

    QByteArray m_data;
    int m_maxPixelSize = 0;
    std::optional<LoadedImage> m_loaded;
    quint64 m_generation = 0;
    bool m_complete = false;
};

} // namespace DesignSystem
