/*
 * An attached QML object that watches its item's visibility and window. On each change from hidden
 * to shown, it reports a screen. With a name set, the name goes to the configured facade. Without
 * one, the item's cleaned type name goes to automatic screen tracking.
 */
#include "DaroduvKitCore/DaroduvScreen.h"

#include "DaroduvKitCore/Daroduv.h"
#include "DaroduvKitCore/ScreenTracking.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

namespace DaroduvKitCore {

// m_item is null when the attachee is not a QQuickItem. Then nothing is connected and nothing is
// ever reported.
DaroduvScreen::DaroduvScreen(QObject* attachee) : QObject(attachee), m_item(qobject_cast<QQuickItem*>(attachee))
{
    if (!m_item)
        return;
    connect(m_item, &QQuickItem::visibleChanged, this, &DaroduvScreen::checkAppearance);
    connect(m_item, &QQuickItem::windowChanged, this, &DaroduvScreen::checkAppearance);
    // The attached object exists before the item is complete; look once it is.
    QMetaObject::invokeMethod(this, &DaroduvScreen::checkAppearance, Qt::QueuedConnection);
}

DaroduvScreen* DaroduvScreen::qmlAttachedProperties(QObject* object)
{
    return new DaroduvScreen(object);
}

void DaroduvScreen::setName(const QString& name)
{
    // An equal name emits nothing. Changing the name does not report again; the new name is used
    // at the next appearance.
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

QString DaroduvScreen::typeName(const QObject* item)
{
    // Example: "Profile_QMLTYPE_12" becomes "Profile". A class name without such an ending is
    // unchanged.
    static const QRegularExpression engineSuffix(QStringLiteral("_QML(TYPE)?_\\d+$"));
    QString name = QString::fromLatin1(item->metaObject()->className());
    name.remove(engineSuffix);
    return name;
}

void DaroduvScreen::checkAppearance()
{
    const bool shown = m_item && m_item->isVisible() && m_item->window();
    // Repeated signals while the item stays shown report nothing. Hiding resets m_shown, so the
    // next showing reports again.
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown)
        appeared();
}

void DaroduvScreen::appeared()
{
    if (m_name.isEmpty()) {
        reportAppearedView(typeName(m_item));
        return;
    }
    // Without a configured kit this does nothing.
    if (const auto facade = Daroduv::sharedIfConfigured())
        facade->screen(m_name);
}

void registerQmlTypes()
{
    qmlRegisterUncreatableType<DaroduvScreen>("DaroduvKit", 1, 0, "DaroduvScreen",
                                              QStringLiteral("DaroduvScreen is an attached type"));
}

} // namespace DaroduvKitCore
