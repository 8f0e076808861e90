#include "sim/json_limits.h"

namespace qv::sim {

namespace {

// Adds a lower bound of the value's serialized size to `bytes` (texts count
// without escapes) and fails once a bound is passed. The exact size is
// measured afterwards only for values that passed, so no huge text is made.
bool walk(const StateJson& v, int depth, std::size_t max_bytes, int max_depth, std::size_t& bytes) {
    if (bytes > max_bytes) return false;
    switch (v.type()) {
        case StateJson::value_t::object:
        case StateJson::value_t::array: {
            if (depth + 1 > max_depth) return false;
            bytes += 2;  // brackets
            const bool is_object = v.is_object();
            for (auto it = v.begin(); it != v.end(); ++it) {
                bytes += 1;  // separator
                if (is_object) bytes += it.key().size() + 3;  // quotes and colon
                if (!walk(*it, depth + 1, max_bytes, max_depth, bytes)) return false;
            }
            return bytes <= max_bytes;
        }
        case StateJson::value_t::string:
            bytes += v.get_ref<const std::string&>().size() + 2;
            return bytes <= max_bytes;
        default:
            bytes += 1;
            return bytes <= max_bytes;
    }
}

}  // namespace

bool json_within_limits(const StateJson& value, std::size_t max_bytes, int max_depth) {
    std::size_t bytes = 0;
    if (!walk(value, 0, max_bytes, max_depth, bytes)) return false;
    // The estimate is a lower bound; escapes can make the text up to six
    // times longer than the estimate, which is small enough to measure.
    return value.dump(-1, ' ', false, StateJson::error_handler_t::replace).size() <= max_bytes;
}

}  // namespace qv::sim
