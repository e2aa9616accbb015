/*
 * Animates a number toward a target with a spring. A private QAbstractAnimation with no set length
 * steps it, running until advanceTo finds the spring settled and stops it. Each animated setTarget
 * records the current value and velocity as the start and restarts the driver, so elapsed time
 * counts from that change.
 */
#include "SpringValue.h"

namespace DesignSystem {

class SpringValue::Driver : public QAbstractAnimation {
public:
    explicit Driver(SpringValue* owner) : QAbstractAnimation(owner), m_owner(owner) {}
    // -1 means an undefined duration for QAbstractAnimation, so only stop ends the driver.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int milliseconds) override { m_owner->advanceTo(milliseconds / 1000.0); }

private:
    SpringValue* m_owner;
};

SpringValue::SpringValue(QObject* parent) : QObject(parent), m_driver(new Driver(this)) {}

SpringValue::~SpringValue() = default;

bool SpringValue::running() const
{
    return m_driver->state() == QAbstractAnimation::Running;
}

void SpringValue::setTarget(qreal target)
{
    if (m_hasTarget && qFuzzyCompare(m_target, target))
        return;
    m_target = target;
    Q_EMIT targetChanged();
    // The first target, or any target while not animated, is taken at once with zero velocity.
    if (!m_hasTarget || !m_animated) {
        m_hasTarget = true;
        stop();
        m_velocity = 0;
        setValue(target);
        return;
    }
    m_from = m_value;
    m_fromVelocity = m_velocity;
    const bool wasRunning = running();
    // Stopping and starting again resets the driver's time to zero, so advanceTo measures from
    // this change of target.
    m_driver->stop();
    m_driver->start();
    if (!wasRunning)
        Q_EMIT runningChanged();
}

void SpringValue::setResponse(qreal response)
{
    if (response <= 0 || qFuzzyCompare(m_spring.response, response))
        return;
    m_spring.response = response;
    Q_EMIT springChanged();
}

void SpringValue::setDampingFraction(qreal fraction)
{
    if (fraction < 0 || qFuzzyCompare(m_spring.dampingFraction, fraction))
        return;
    m_spring.dampingFraction = fraction;
    Q_EMIT springChanged();
}

void SpringValue::setAnimated(bool animated)
{
    if (m_animated == animated)
        return;
    m_animated = animated;
    Q_EMIT animatedChanged();
    if (!animated && running()) {
        stop();
        m_velocity = 0;
        setValue(m_target);
    }
}

void SpringValue::advanceTo(double seconds)
{
    // The state comes from the stored start value, the start velocity and the elapsed time, not
    // from the previous frame, so a skipped frame loses nothing.
    const Spring::State state = m_spring.at(m_from, m_fromVelocity, m_target, seconds);
    if (Spring::isSettled(state, m_target)) {
        stop();
        m_velocity = 0;
        setValue(m_target);
        return;
    }
    m_velocity = state.velocity;
    setValue(state.value);
}

void SpringValue::setValue(qreal value)
{
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

void SpringValue::stop()
{
    if (!running())
        return;
    m_driver->stop();
    Q_EMIT runningChanged();
}

} // namespace DesignSystem
