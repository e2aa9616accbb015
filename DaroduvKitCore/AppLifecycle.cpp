/*
 * Turns the Qt application's state changes into foreground and background signals, emitting each
 * only on an actual change.
 */
#include "DaroduvKitCore/AppLifecycle.h"

#include <QGuiApplication>

namespace DaroduvKitCore {

ApplicationStateLifecycle::ApplicationStateLifecycle(QObject* parent) : AppLifecycle(parent)
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Any non-active state counts as background. m_inBackground starts false, so the first
        // activation emits nothing, and repeated non-active states emit didEnterBackground once.
        if (state == Qt::ApplicationActive) {
            if (m_inBackground) {
                m_inBackground = false;
                emit willEnterForeground();
            }
        } else if (!m_inBackground) {
            m_inBackground = true;
            emit didEnterBackground();
        }
    });
}

} // namespace DaroduvKitCore
