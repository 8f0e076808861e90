#include "services/number_format.h"

#include <cmath>

namespace qv::services {

namespace {

// |n| without overflow: the most negative value has no positive int64.
uint64_t magnitude(int64_t n) {
    return n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1u : static_cast<uint64_t>(n);
}

}  // namespace

std::string NumberFormat::compact(int64_t n) {
    const uint64_t a = magnitude(n);
    if (a < 10'000u) return std::to_string(n);

    static constexpr char kUnits[] = {'K', 'M', 'B', 'T', 'Q'};
    double v = static_cast<double>(a);
    int unit = -1;
    while (v >= 999.5 && unit < 4) {
        v /= 1000.0;
        ++unit;
    }
    // v is now below 10,000 (at most about 9223.4 in units of Q), so the
    // rounded values below fit any integer type.
    std::string digits;
    if (v < 100.0) {
        const auto tenths = static_cast<int64_t>(std::round(v * 10.0));
        digits = std::to_string(tenths / 10);
        if (tenths % 10 != 0) {
            digits += '.';
            digits += std::to_string(tenths % 10);
        }
    } else {
        digits = std::to_string(static_cast<int64_t>(std::round(v)));
    }
    std::string out = n < 0 ? "-" : "";
    out += digits;
    out += kUnits[unit];
    return out;
}

std::string_view NumberFormat::thousands_separator(std::string_view language) {
    return language.substr(0, 2) == "de" ? "." : ",";
}

std::string NumberFormat::tausender(int64_t n, std::string_view separator, std::string_view language) {
    const std::string_view sep = separator.empty() ? thousands_separator(language) : separator;
    const std::string digits = std::to_string(magnitude(n));
    std::string out = n < 0 ? "-" : "";
    // The one place in the program that groups digits (a self-check counts it).
    for (size_t i = 0; i < digits.length(); ++i) {
        if (i > 0 && (digits.length() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

}  // namespace qv::services
