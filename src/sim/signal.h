// A small synchronous signal: handlers run at once, in the order they were
// connected, on the thread that emits. The simulation reports what happened
// through these; the windows connect to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv::sim {

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(const Args&...)>;
    using Id = uint64_t;

    Signal() = default;
    // A copied or moved signal would carry handlers bound to another owner.
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Adds a handler; the id disconnects it again. An empty handler is ignored
    // (id 0).
    Id connect(Handler handler) {
        if (!handler) return 0;
        const Id id = ++last_id_;
        slots_.push_back(Slot{id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }

    // Removes a handler. Safe from inside a handler of this signal: the removed
    // handler is not called again, not even later in the running emission.
    void disconnect(Id id) {
        for (auto& slot : slots_) {
            if (slot.id == id) slot.fn.reset();
        }
        compact();
    }

    void disconnect_all() {
        for (auto& slot : slots_) slot.fn.reset();
        compact();
    }

    // Calls every handler connected before the emission began. Handlers may
    // connect (taking effect from the next emission) and disconnect.
    void emit(const Args&... args) {
        ++emitting_;
        const std::size_t count = slots_.size();
        for (std::size_t i = 0; i < count && i < slots_.size(); ++i) {
            // Hold the handler: it may disconnect itself while it runs.
            std::shared_ptr<Handler> fn = slots_[i].fn;
            if (fn) (*fn)(args...);
        }
        --emitting_;
        compact();
    }

    std::size_t handler_count() const {
        std::size_t n = 0;
        for (const auto& slot : slots_) n += slot.fn ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        Id id;
        std::shared_ptr<Handler> fn;
    };

    void compact() {
        if (emitting_ > 0) return;
        std::erase_if(slots_, [](const Slot& s) { return !s.fn; });
    }

    std::vector<Slot> slots_;
    Id last_id_ = 0;
    int emitting_ = 0;
};

}  // namespace qv::sim
