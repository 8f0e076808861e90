/*
 * Plays timed value changes: each advance finds the segment for the elapsed time, eases within it
 * and passes the result to the setter, while the animator shares its tweens with callers and drops
 * those finished or stopped.
 */
#include "view/animator.h"

#include <algorithm>
#include <cmath>

namespace qv::view {

double apply_curve(Curve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    constexpr double pi = 3.14159265358979323846;
    switch (curve) {
        case Curve::Linear: return t;
        case Curve::SineOut: return std::sin(t * pi / 2);
        case Curve::SineInOut: return -(std::cos(pi * t) - 1) / 2;
    }
    return t;
}

Tween::Tween(std::vector<TweenSegment> segments, std::function<void(double)> setter)
    : segments_(std::move(segments)), setter_(std::move(setter)) {
    // Lets value() return the starting value before the first advance; the setter is not called
    // yet.
    if (!segments_.empty()) value_ = segments_.front().from;
}

bool Tween::advance(double dt) {
    if (!running_) return false;
    elapsed_ += std::max(0.0, dt);
    double start = 0.0;
    for (const auto& seg : segments_) {
        // Time past one segment carries into the next: with segments of 0.2 s and 0.3 s, 0.35 s
        // elapsed gives t = 0.5 in the second. A zero-length segment is passed over.
        if (elapsed_ < start + seg.seconds) {
            const double t = seg.seconds > 0 ? (elapsed_ - start) / seg.seconds : 1.0;
            value_ = seg.from + (seg.to - seg.from) * apply_curve(seg.curve, t);
            if (setter_) setter_(value_);
            return true;
        }
        start += seg.seconds;
    }
    // An overshooting step still ends exactly on the last target.
    if (!segments_.empty()) value_ = segments_.back().to;
    if (setter_) setter_(value_);
    running_ = false;
    return false;
}

TweenHandle Animator::start(std::vector<TweenSegment> segments, std::function<void(double)> setter) {
    auto t = std::make_shared<Tween>(std::move(segments), std::move(setter));
    tweens_.push_back(t);
    return t;
}

void Animator::advance(double dt) {
    // Copy first: a setter may start another tween.
    auto live = tweens_;
    for (auto& t : live) t->advance(dt);
    // Tweens started by a setter stay listed and first move on the next advance.
    std::erase_if(tweens_, [](const TweenHandle& t) { return !t->running(); });
}

bool Animator::busy() const {
    return std::any_of(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->running(); });
}

}  // namespace qv::view
