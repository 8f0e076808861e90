// A fixed-size ring between one producer thread and one consumer thread,
// without locks or allocation after construction. The mixer uses it for its
// commands and for the streamed track's samples.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace qv::audio {

template <typename T>
class SpscRing {
public:
    explicit SpscRing(std::size_t capacity) : slots_(capacity + 1) {}

    std::size_t capacity() const { return slots_.size() - 1; }

    // Producer side.
    std::size_t free_space() const {
        const std::size_t w = write_.load(std::memory_order_relaxed);
        const std::size_t r = read_.load(std::memory_order_acquire);
        return (r + slots_.size() - w - 1) % slots_.size();
    }
    bool push(const T& value) { return push(&value, 1) == 1; }
    std::size_t push(const T* values, std::size_t count) {
        std::size_t w = write_.load(std::memory_order_relaxed);
        const std::size_t n = std::min(count, free_space());
        for (std::size_t i = 0; i < n; ++i) {
            slots_[w] = values[i];
            w = w + 1 == slots_.size() ? 0 : w + 1;
        }
        write_.store(w, std::memory_order_release);
        return n;
    }

    // Consumer side.
    std::size_t size() const {
        const std::size_t w = write_.load(std::memory_order_acquire);
        const std::size_t r = read_.load(std::memory_order_relaxed);
        return (w + slots_.size() - r) % slots_.size();
    }
    bool pop(T& value) { return pop(&value, 1) == 1; }
    std::size_t pop(T* values, std::size_t count) {
        std::size_t r = read_.load(std::memory_order_relaxed);
        const std::size_t n = std::min(count, size());
        for (std::size_t i = 0; i < n; ++i) {
            values[i] = slots_[r];
            r = r + 1 == slots_.size() ? 0 : r + 1;
        }
        read_.store(r, std::memory_order_release);
        return n;
    }
    // Drops everything queued so far (consumer side).
    void discard() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

private:
    std::vector<T> slots_;
    std::atomic<std::size_t> write_{0};
    std::atomic<std::size_t> read_{0};
};

}  // namespace qv::audio
