// A small synchronous signal: handlers run at once, in the order they were
// connected, on the thread that emits. The simulation reports what happened
// through these; the windows connect to them.
//
// A receiver that may be destroyed before the signal (a window made on
// demand) holds a ScopedConnection: it disconnects when it is destroyed, and
// it may also outlive the signal itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv::sim {

namespace signal_detail {

// The handler list of a signal as a scoped connection sees it: shared by the
// signal, watched (weakly) by the connection.
class SlotList {
public:
    virtual ~SlotList() = default;
    virtual void drop(uint64_t id) = 0;
    virtual bool holds(uint64_t id) const = 0;
};

}  // namespace signal_detail

// Ends one connection when destroyed (or on disconnect()). Move-only. Safe in
// either order of destruction: once the signal is gone it does nothing.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(std::weak_ptr<signal_detail::SlotList> list, uint64_t id) : list_(std::move(list)), id_(id) {}
    ~ScopedConnection() { disconnect(); }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ScopedConnection(ScopedConnection&& other) noexcept : list_(std::move(other.list_)), id_(other.id_) {
        other.id_ = 0;
    }
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            disconnect();
            list_ = std::move(other.list_);
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }

    void disconnect() {
        if (id_ != 0) {
            if (auto list = list_.lock()) list->drop(id_);
        }
        list_.reset();
        id_ = 0;
    }

    // True while the handler is connected and its signal exists.
    bool connected() const {
        if (id_ == 0) return false;
        auto list = list_.lock();
        return list && list->holds(id_);
    }

private:
    std::weak_ptr<signal_detail::SlotList> list_;
    uint64_t id_ = 0;
};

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
        Slots& s = slots();
        const Id id = ++s.last_id;
        s.list.push_back(Slot{id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }

    // Adds a handler that stays connected as long as the returned object
    // lives. An empty handler gives an unconnected object.
    [[nodiscard]] ScopedConnection connect_scoped(Handler handler) {
        const Id id = connect(std::move(handler));
        if (id == 0) return {};
        return ScopedConnection(std::weak_ptr<signal_detail::SlotList>(slots_), id);
    }

    // Removes a handler. Safe from inside a handler of this signal: the removed
    // handler is not called again, not even later in the running emission.
    void disconnect(Id id) {
        if (slots_) slots_->drop(id);
    }

    void disconnect_all() {
        if (!slots_) return;
        for (auto& slot : slots_->list) slot.fn.reset();
        slots_->compact();
    }

    // Calls every handler connected before the emission began. Handlers may
    // connect (taking effect from the next emission) and disconnect.
    void emit(const Args&... args) {
        Slots* const s = slots_.get();
        if (s == nullptr) return;  // never connected
        ++s->emitting;
        const std::size_t count = s->list.size();
        for (std::size_t i = 0; i < count && i < s->list.size(); ++i) {
            // Hold the handler: it may disconnect itself while it runs.
            std::shared_ptr<Handler> fn = s->list[i].fn;
            if (fn) (*fn)(args...);
        }
        --s->emitting;
        s->compact();
    }

    std::size_t handler_count() const {
        std::size_t n = 0;
        if (slots_) {
            for (const auto& slot : slots_->list) n += slot.fn ? 1 : 0;
        }
        return n;
    }

private:
    struct Slot {
        Id id;
        std::shared_ptr<Handler> fn;
    };

    // Made on the first connection, so a signal nobody listens to (the private
    // set of a muted core) costs nothing.
    struct Slots final : signal_detail::SlotList {
        std::vector<Slot> list;
        Id last_id = 0;
        int emitting = 0;

        void drop(uint64_t id) override {
            for (auto& slot : list) {
                if (slot.id == id) slot.fn.reset();
            }
            compact();
        }
        bool holds(uint64_t id) const override {
            for (const auto& slot : list) {
                if (slot.id == id && slot.fn) return true;
            }
            return false;
        }
        void compact() {
            if (emitting > 0) return;
            std::erase_if(list, [](const Slot& s) { return !s.fn; });
        }
    };

    Slots& slots() {
        if (!slots_) slots_ = std::make_shared<Slots>();
        return *slots_;
    }

    std::shared_ptr<Slots> slots_;
};

}  // namespace qv::sim
