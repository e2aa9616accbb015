#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

class QQuickItem;

namespace DaroduvKitCore {

// Attached to a QML item (`DaroduvScreen.name: "Profile"`), reports the screen each time the item appears:
// when it becomes visible in a window. With no name, the item's type name is handed to automatic screen
// tracking, which records it only when the kit was configured with automatic screen tracking. Without a
// configured kit nothing is recorded and nothing fails.
class DaroduvScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
public:
    explicit DaroduvScreen(QObject* attachee);

    static DaroduvScreen* qmlAttachedProperties(QObject* object);

    QString name() const { return m_name; }
    void setName(const QString& name);

    // The QML type name of an item without the engine's "_QMLTYPE_<n>" or "_QML_<n>" ending.
    static QString typeName(const QObject* item);

signals:
    void nameChanged();

private:
    void checkAppearance();
    void appeared();

    QPointer<QQuickItem> m_item;
    QString m_name;
    bool m_shown = false;
};

// Registers the "DaroduvKit 1.0" QML module's attached type. Call once before loading QML that imports it.
void registerQmlTypes();

} // namespace DaroduvKitCore

QML_DECLARE_TYPEINFO(DaroduvKitCore::DaroduvScreen, QML_HAS_ATTACHED_PROPERTIES)
