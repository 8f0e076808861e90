// Easing curves and timer routines that shape the battle view's motions and
// fades.
#pragma once

#include <map>

namespace qv::view {

class Ease {
public:
    // Timers by unit key: seconds left.
    using Timers = std::map<int, double>;

    static double out_cubic(double t);
    static double in_cubic(double t);
    static double out_back(double t, double overshoot = 1.7);
    static double spring_decay(double t, double frequency = 34.0);
    // Towards the target by the same share per second whatever the step.
    static double approach(double current, double target, double speed, double dt);
    static double stagger(int index, double step = 0.06) { return index * step; }
    // Counts the key's timer down by dt: removed at 0 (result 0), otherwise
    // stored, and the result is the share left of the duration.
    static double decay(Timers& timers, int key, double dt, double duration);
};

}  // namespace qv::view
