// Number texts shared by the HUD, the windows, the battle view and the tools.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::services {

struct NumberFormat {
    // At most four digits and a unit letter from ten thousand on: plain digits
    // below 10,000 in absolute value, else divided by 1,000 per unit (K, M, B,
    // T, Q) while at least 999.5, one decimal below 100 (".0" dropped), whole
    // from 100 up. 12345 -> "12.3K", 999500 -> "1M", 10^18 -> "1000Q".
    static std::string compact(int64_t n);

    // The program's one digit-grouping routine: the digits of |n| in groups of
    // three from the right with `separator` between them, "-" in front of a
    // negative number. An empty separator means the interface language's:
    // "." when `language` begins with "de", else ",".
    static std::string tausender(int64_t n, std::string_view separator = "",
                                 std::string_view language = "en");

    // The grouping separator of an interface language.
    static std::string_view thousands_separator(std::string_view language);
};

}  // namespace qv::services
