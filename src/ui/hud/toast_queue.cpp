/*
 * Keeps at most one toast shown and the others waiting in order. add() refreshes, shows or queues
 * a toast by its name, age() runs the shown one's clock and brings up the next, and course() turns
 * an age into opacity and width. Both changing methods finish through sync(), which restores the
 * single shown toast and the hidden count.
 */
#include "ui/hud/toast_queue.h"

#include <algorithm>
#include <cmath>

#include "view/geom.h"

namespace qv::ui {

bool ToastQueue::is_save_band(std::string_view name) {
    return std::find(SPEICHER_BAENDER.begin(), SPEICHER_BAENDER.end(), name) != SPEICHER_BAENDER.end();
}

void ToastQueue::sync() {
    // Walks from the back because each push goes to the front: shown A, B, C with D waiting
    // becomes A shown and B, C, D waiting.
    if (_toasts.size() > 1) {
        // More than one shown: the extra ones wait at the head, in order.
        for (std::size_t i = _toasts.size(); i-- > 1;) _toast_queue.push_front(std::move(_toasts[i]));
        _toasts.resize(1);
    }
    _toasts_hidden = _toasts.empty() ? 0 : int(_toast_queue.size());
}

ToastQueue::Result ToastQueue::add(const std::string& name, const std::string& hint, bool wichtig,
                                   bool notifications, TextArgs name_args, TextArgs hint_args) {
    if (!notifications && !is_save_band(name)) return Result::Dropped;
    if (name.empty()) return Result::Dropped;
    // Moves the arguments out, so it may run only once per call; both loops return right after it.
    auto refresh = [&](HudToast& t) {
        t.hint = hint;
        t.name_args = std::move(name_args);
        t.hint_args = std::move(hint_args);
        t.age = 0.0;
    };
    for (HudToast& t : _toasts) {
        if (t.name == name) {
            refresh(t);
            return Result::Refreshed;
        }
    }
    for (HudToast& t : _toast_queue) {
        if (t.name == name) {
            refresh(t);
            return Result::Refreshed;
        }
    }
    HudToast toast{name, hint, 0.0, std::move(name_args), std::move(hint_args)};
    Result result = Result::Queued;
    if (_toasts.empty()) {
        _toasts.push_back(std::move(toast));
        result = Result::Shown;
    } else if (wichtig) {
        // The displaced toast keeps its age and goes to the head of the queue, so it later resumes
        // with the time it had left.
        _toast_queue.push_front(std::move(_toasts.front()));
        _toasts.front() = std::move(toast);
        result = Result::Shown;
    } else {
        _toast_queue.push_back(std::move(toast));
    }
    sync();
    return result;
}

bool ToastQueue::age(double dt) {
    if (_toasts.empty()) {
        // A queue left behind by a writer of _toasts moves up.
        if (!_toast_queue.empty()) {
            _toasts.push_back(std::move(_toast_queue.front()));
            _toast_queue.pop_front();
        }
        sync();
        return !_toasts.empty();
    }
    // Only the shown toast ages; a negative, infinite or NaN step adds nothing.
    if (std::isfinite(dt) && dt > 0) _toasts.front().age += dt;
    if (_toasts.front().age >= TOAST_TIME) {
        _toasts.clear();
        if (!_toast_queue.empty()) {
            _toasts.push_back(std::move(_toast_queue.front()));
            _toast_queue.pop_front();
        }
    }
    sync();
    return !_toasts.empty();
}

ToastQueue::Course ToastQueue::course(double age) {
    Course c;
    if (age < TOAST_PULSE_TIME) {
        // Three full sine swings between 0.48 and 1.0, scaled by a fade-in over the first 0.18.
        c.alpha = view::smoothstep(0.0, 0.18, age) *
                  (0.74 + 0.26 * std::sin(age / TOAST_PULSE_TIME * 2 * view::PI * 3));
    } else if (age <= TOAST_PULSE_TIME + TOAST_HOLD_TIME) {
        c.alpha = 1.0;
    } else {
        const double e = view::clamp01((age - 4.5) / TOAST_EXIT_TIME);
        // The cubic starts slowly: halfway through the exit e is 0.5, so opacity and width are
        // still 0.875.
        c.alpha = 1 - e * e * e;
        c.width = c.alpha;
    }
    return c;
}

}  // namespace qv::ui
