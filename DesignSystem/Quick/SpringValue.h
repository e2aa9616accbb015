#pragma once

#include "DesignSystem/Style/Motion.h"

#include <QAbstractAnimation>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// A number that follows `target` with a spring (QML: DSSpring), driven by the display's animation timer.
// The first target is taken at once; a new target while moving keeps the current velocity. With `animated`
// false every change happens at once.
class SpringValue : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSSpring)
    Q_PROPERTY(qreal target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(qreal value READ value NOTIFY valueChanged)
    Q_PROPERTY(qreal response READ response WRITE setResponse NOTIFY springChanged)
    Q_PROPERTY(qreal dampingFraction READ dampingFraction WRITE setDampingFraction NOTIFY springChanged)
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit SpringValue(QObject* parent = nullptr);
    ~SpringValue() override;

    qreal target() const { return m_target; }
    void setTarget(qreal target);
    qreal value() const { return m_value; }
    qreal response() const { return m_spring.response; }
    void setResponse(qreal response);
    qreal dampingFraction() const { return m_spring.dampingFraction; }
    void setDampingFraction(qreal fraction);
    bool animated() const { return m_animated; }
    void setAnimated(bool animated);
    bool running() const;

    // Moves the spring to `seconds` after the last change of target (the animation timer calls it).
    void advanceTo(double seconds);

Q_SIGNALS:
    void targetChanged();
    void valueChanged();
    void springChanged();
    void animatedChanged();
    void runningChanged();

private:
    class Driver;

    void setValue(qreal value);
    void stop();

    Spring m_spring{0.3, 0.85, 0};
    qreal m_target = 0;
    qreal m_value = 0;
    qreal m_velocity = 0;
    qreal m_from = 0;
    qreal m_fromVelocity = 0;
    bool m_hasTarget = false;
    bool m_animated = true;
    Driver* m_driver = nullptr;
};

} // namespace DesignSystem
