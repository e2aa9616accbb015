#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// A system symbol by name, drawn from the module's own SVG icon in one colour (QML: DSSymbol). Its implicit
// size is `pointSize` square. Hidden from accessibility: symbols here are decoration.
class SymbolItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSSymbol)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal pointSize READ pointSize WRITE setPointSize NOTIFY pointSizeChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY nameChanged)

public:
    explicit SymbolItem(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal pointSize() const { return m_pointSize; }
    void setPointSize(qreal size);
    // Whether the name has an icon.
    bool isValid() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void nameChanged();
    void colorChanged();
    void pointSizeChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
    qreal m_pointSize = 17;
};

} // namespace DesignSystem
