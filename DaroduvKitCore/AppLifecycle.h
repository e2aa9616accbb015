#pragma once

#include <QObject>

namespace DaroduvKitCore {

// The app's moves between foreground and background, as the kit follows them.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void willEnterForeground();
    void didEnterBackground();
};

// Follows the application's state: leaving the active state is a move to the background, coming back to it
// is a return to the foreground. Needs a QGuiApplication; without one it reports nothing.
class ApplicationStateLifecycle final : public AppLifecycle {
    Q_OBJECT
public:
    explicit ApplicationStateLifecycle(QObject* parent = nullptr);

private:
    bool m_inBackground = false;
};

} // namespace DaroduvKitCore
