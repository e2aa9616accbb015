#pragma once

#include <optional>

namespace DesignSystem {

// A spring as the screens describe it: the time of one undamped oscillation, how much of the critical damping
// it has (1 settles without overshoot), and how long a retarget blends with the previous motion.
struct Spring {
    double response = 0.5;
    double dampingFraction = 0.825;
    double blendDuration = 0;

    // For a unit mass: k = (2π / response)², c = 4π × dampingFraction / response.
    double stiffness() const;
    double damping() const;

    struct State {
        double value = 0;
        double velocity = 0;
    };
    // The exact motion of the spring towards `target`, `t` seconds after it was at `from` moving at `velocity`.
    State at(double from, double velocity, double target, double t) const;
    // Whether the motion has come to rest for the eye (within `tolerance` of the target and slow).
    static bool isSettled(State state, double target, double tolerance = 0.0005);

    bool operator==(const Spring&) const = default;
};

// One animation of a state change.
struct Animation {
    enum class Curve { Spring, EaseInOut, EaseOut };
    Curve curve = Curve::EaseInOut;
    double duration = 0; // seconds; for a spring, its response
    Spring spring{};

    bool operator==(const Animation&) const = default;
};

namespace Motion {

inline constexpr double quick = 0.18;
inline constexpr double standard = 0.3;

// No animation at all with reduce motion (the change happens at once); otherwise a spring of 0.3 s, 0.85.
std::optional<Animation> standardAnimation(bool reduceMotion);
// Always animates: ease-in-out over 0.18 s with reduce motion, 0.3 s otherwise.
Animation fade(bool reduceMotion);
// The fun button's press: response 0.18 s, damping fraction 0.5.
Spring pressSpring();

} // namespace Motion

} // namespace DesignSystem
