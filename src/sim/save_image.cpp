// Keeps every real of an image or a checkpoint finite. The full-precision
// writer has no text for NaN or infinity (it writes null), and a null where
// the loader expects a number would make the whole file unloadable; so a
// non-finite real that reached the state is logged and replaced here, before
// any writer sees it.
#include <cmath>
#include <string>

#include "sim/sim_core.h"

namespace qv::sim {
namespace {

int64_t make_finite(StateJson& value, const std::string& path, LogSink& log) {
    int64_t replaced = 0;
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        log.error("[sim] Speicherabbild: keine endliche Zahl bei \"" + path + "\", durch 0 ersetzt");
        value = 0.0;
        return 1;
    }
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            replaced += make_finite(value[i], path + "/" + std::to_string(i), log);
        }
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            replaced += make_finite(it.value(), path.empty() ? it.key() : path + "/" + it.key(), log);
        }
    }
    return replaced;
}

// A best time must be above 0 to load, so a broken one is dropped instead.
int64_t drop_broken_best_times(StateJson& image, LogSink& log) {
    auto it = image.find("best_times");
    if (it == image.end() || !it->is_object()) return 0;
    int64_t dropped = 0;
    for (auto entry = it->begin(); entry != it->end();) {
        if (entry->is_number_float() && !std::isfinite(entry->get<double>())) {
            log.error("[sim] Speicherabbild: Bestzeit \"" + entry.key() + "\" ist keine endliche Zahl, entfernt");
            entry = it->erase(entry);
            ++dropped;
        } else {
            ++entry;
        }
    }
    return dropped;
}

}  // namespace

int64_t SimCore::_finite_image(StateJson& value) const {
    int64_t n = 0;
    if (value.is_object()) {
        n += drop_broken_best_times(value, env_.log);
        if (auto cp = value.find("replay_checkpoint"); cp != value.end()) n += drop_broken_best_times(*cp, env_.log);
    }
    return n + make_finite(value, "", env_.log);
}

}  // namespace qv::sim
