/*
 * Stateless curves clamp progress to 0..1 before shaping it; only the countdown changes anything,
 * the caller's timer map.
 */
#include "view/ease.h"

#include <algorithm>
#include <cmath>

namespace qv::view {

namespace {
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
}  // namespace

double Ease::out_cubic(double t) {
    const double x = clamp01(t);
    return 1 - (1 - x) * (1 - x) * (1 - x);
}

double Ease::in_cubic(double t) {
    const double x = clamp01(t);
    return x * x * x;
}

double Ease::out_back(double t, double overshoot) {
    const double x = clamp01(t) - 1;
    // x runs from -1 to 0, so the curve starts at 0, peaks near 1.10 at t = 0.58 for overshoot
    // 1.7, and settles at 1.
    return 1 + (overshoot + 1) * x * x * x + overshoot * x * x;
}

double Ease::spring_decay(double t, double frequency) {
    const double x = clamp01(t);
    // The swing scales with t squared, so it fades as t falls from 1 to 0.
    return std::sin(frequency * x) * x * x;
}

double Ease::approach(double current, double target, double speed, double dt) {
    return target + (current - target) * std::exp(-speed * dt);
}

double Ease::decay(Timers& timers, int key, double dt, double duration) {
    const auto it = timers.find(key);
    const double before = it == timers.end() ? 0.0 : it->second;
    const double left = std::max(0.0, before - dt);
    if (left <= 0) {
        if (it != timers.end()) timers.erase(it);
        return 0.0;
    }
    timers[key] = left;
    // A timer longer than the duration reads as 1.
    return duration > 0 ? clamp01(left / duration) : 0.0;
}

}  // namespace qv::view
