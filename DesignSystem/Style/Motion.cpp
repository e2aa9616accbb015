/*
 * Computes spring motion for a unit mass and builds the standard animations. A Spring's response
 * and damping fraction give its stiffness and damping. at() evaluates the exact position and
 * velocity at time t, and isSettled() tells when that motion can be treated as finished.
 */
#include "DesignSystem/Style/Motion.h"

#include <cmath>
#include <numbers>

namespace DesignSystem {

double Spring::stiffness() const
{
    const double omega = 2 * std::numbers::pi / response;
    // A response of 0.5 gives omega ≈ 12.57 and k ≈ 157.9.
    return omega * omega;
}

double Spring::damping() const
{
    // This equals 2 × zeta × omega; the defaults 0.825 and 0.5 give c ≈ 20.73.
    return 4 * std::numbers::pi * dampingFraction / response;
}

Spring::State Spring::at(double from, double velocity, double target, double t) const
{
    // x'' = -k (x - target) - c x', solved in closed form for the offset x0 = from - target.
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    const double x0 = from - target;
    const double v0 = velocity;
    // Under-damped: a decaying oscillation at the damped frequency wd. At t = 0 the formulas
    // return x0 and v0 exactly.
    if (zeta < 1) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double decay = std::exp(-zeta * omega * t);
        const double a = x0;
        const double b = (v0 + zeta * omega * x0) / wd;
        const double cosine = std::cos(wd * t);
        const double sine = std::sin(wd * t);
        const double x = decay * (a * cosine + b * sine);
        const double v = decay * ((b * wd - zeta * omega * a) * cosine - (a * wd + zeta * omega * b) * sine);
        return {target + x, v};
    }
    // The comparison is exact, so only a fraction of exactly 1 takes this branch; values just
    // above it use the two real roots below.
    if (zeta == 1) {
        const double decay = std::exp(-omega * t);
        const double b = v0 + omega * x0;
        const double x = decay * (x0 + b * t);
        const double v = decay * (b - omega * (x0 + b * t));
        return {target + x, v};
    }
    // Over-damped: two real negative roots, with c1 and c2 fitted so that position and velocity
    // match x0 and v0 at t = 0.
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * omega + root;
    const double r2 = -zeta * omega - root;
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    const double x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    const double v = c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
    return {target + x, v};
}

bool Spring::isSettled(State state, double target, double tolerance)
{
    // Velocity is allowed ten times the tolerance: with the default 0.0005, the value must be
    // within 0.0005 and the speed under 0.005.
    return std::abs(state.value - target) < tolerance && std::abs(state.velocity) < tolerance * 10;
}

namespace Motion {

std::optional<Animation> standardAnimation(bool reduceMotion)
{
    if (reduceMotion)
        return std::nullopt;
    // The duration mirrors the spring's 0.3 s response.
    return Animation{Animation::Curve::Spring, 0.3, Spring{0.3, 0.85, 0}};
}

Animation fade(bool reduceMotion)
{
    return Animation{Animation::Curve::EaseInOut, reduceMotion ? quick : standard, {}};
}

Spring pressSpring()
{
    // A fraction of 0.5 is under-damped, so the press overshoots before settling.
    return Spring{0.18, 0.5, 0};
}

} // namespace Motion

} // namespace DesignSystem
