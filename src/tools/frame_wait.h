// Waiting for frames inside a tool run without a nested event loop: a check
// written as a coroutine awaits the next drawn frame or N seconds of game, and
// the main loop's frame signal resumes it in place, so the loop's own work
// (the simulation's steps, the settings flush, the autosave) runs as in any
// frame, never in the middle of a check. Toolkit-free: the program feeds the
// frame source from its main loop; tests feed it by hand.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace qv::tools {

// The frames a waiting check resumes on: fire() once per drawn frame with
// its seconds of game.
class FrameSource {
public:
    using Listener = std::function<void(double dt)>;
    int subscribe(Listener listener) {
        const int id = next_id_++;
        listeners_.emplace(id, std::move(listener));
        return id;
    }
    void unsubscribe(int id) { listeners_.erase(id); }
    // Calls every listener once; one that unsubscribes (or adds another)
    // during the call is safe.
    void fire(double dt) {
        std::vector<int> ids;
        ids.reserve(listeners_.size());
        for (const auto& [id, l] : listeners_) ids.push_back(id);
        for (const int id : ids) {
            const auto it = listeners_.find(id);
            if (it == listeners_.end()) continue;
            Listener copy = it->second;  // the listener may erase itself
            copy(dt);
        }
    }
    std::size_t waiting() const { return listeners_.size(); }

private:
    std::map<int, Listener> listeners_;
    int next_id_ = 1;
};

// A check that waits: started at once, runs to its first wait, and ends
// when its body returns. `on_done` runs right after the last statement (the
// exit status is computed there, after every check it waited for).
class WaitingCheck {
public:
    struct promise_type {
        std::function<void()> on_done;
        bool finished = false;
        WaitingCheck get_return_object() { return WaitingCheck(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                h.promise().finished = true;
                if (h.promise().on_done) h.promise().on_done();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    WaitingCheck(WaitingCheck&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    WaitingCheck& operator=(WaitingCheck&&) = delete;
    ~WaitingCheck() {
        if (h_) h_.destroy();
    }
    bool done() const { return !h_ || h_.promise().finished; }
    // Runs after the body's end; at once when it has ended already.
    void on_done(std::function<void()> fn) {
        if (done()) {
            fn();
            return;
        }
        h_.promise().on_done = std::move(fn);
    }

private:
    explicit WaitingCheck(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

// `co_await wait_for(frames, seconds)`: resumes after the first frame whose
// running sum of game seconds reaches `seconds` (0: the next drawn frame).
// With `alive`, the await gives false when the watched object went away
// during the wait, so the check reports it instead of touching it.
class FrameWait {
public:
    FrameWait(FrameSource& frames, double seconds, std::function<bool()> alive = {})
        : frames_(frames), seconds_(seconds), alive_(std::move(alive)) {}
    // A check destroyed while it waits stops listening.
    ~FrameWait() {
        if (id_ != 0) frames_.unsubscribe(id_);
    }
    FrameWait(const FrameWait&) = delete;
    FrameWait& operator=(const FrameWait&) = delete;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        id_ = frames_.subscribe([this, h](double dt) {
            waited_ += dt > 0.0 ? dt : 0.0;
            ++frames_seen_;
            if (frames_seen_ == 1 && seconds_ <= 0.0) return finish(h);
            // Frame times rarely sum exactly (thirty 1/30 s frames fall short
            // of 1 s by a rounding step): a nanosecond of slack.
            if (seconds_ > 0.0 && waited_ + 1e-9 >= seconds_) return finish(h);
        });
    }
    bool await_resume() const { return !alive_ || alive_(); }

private:
    void finish(std::coroutine_handle<> h) {
        frames_.unsubscribe(id_);  // the running listener is a copy: safe to go on
        id_ = 0;
        h.resume();  // nothing of this object is touched after it
    }
    FrameSource& frames_;
    double seconds_;
    std::function<bool()> alive_;
    double waited_ = 0.0;
    int64_t frames_seen_ = 0;
    int id_ = 0;
};

inline FrameWait wait_for(FrameSource& frames, double seconds, std::function<bool()> alive = {}) {
    return {frames, seconds, std::move(alive)};
}

}  // namespace qv::tools
