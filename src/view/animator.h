// Short value animations driven by a callback: a tween runs its setter
// through segments of (from, to, seconds, curve). The owner advances every
// tween it holds by the frame time; a stopped tween keeps its last value.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace qv::view {

enum class Curve { Linear, SineOut, SineInOut };

struct TweenSegment {
    double from = 0.0;
    double to = 1.0;
    double seconds = 0.0;
    Curve curve = Curve::Linear;
};

class Tween {
public:
    Tween(std::vector<TweenSegment> segments, std::function<void(double)> setter);
    // Advances by dt seconds and calls the setter; returns whether it still runs.
    bool advance(double dt);
    void stop() { running_ = false; }
    bool running() const { return running_; }
    double value() const { return value_; }

private:
    std::vector<TweenSegment> segments_;
    std::function<void(double)> setter_;
    double elapsed_ = 0.0;
    double value_ = 0.0;
    bool running_ = true;
};

using TweenHandle = std::shared_ptr<Tween>;

class Animator {
public:
    TweenHandle start(std::vector<TweenSegment> segments, std::function<void(double)> setter);
    void advance(double dt);
    bool busy() const;

private:
    std::vector<TweenHandle> tweens_;
};

double apply_curve(Curve curve, double t);

}  // namespace qv::view
