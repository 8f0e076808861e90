// Equality of two short texts (ids, kinds, slot names) compared in place.
// The rules compare such ids many times per tick; most differ in length or in
// the first bytes, and a call into the library's memcmp for every equal-length
// pair costs more than the comparison itself. Same answer as operator==.
#pragma once

#include <cstddef>
#include <string_view>

namespace qv::sim {

inline bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace qv::sim
