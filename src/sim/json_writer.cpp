#include "sim/json_writer.h"

#include <cmath>

#include "sim/det_math.h"
#include "sim/json_text.h"

namespace qv::sim {
namespace {

void append_real(std::string& out, double v) {
    const size_t start = out.size();
    json_text::append_shortest(out, v);
    // A whole real prints without '.' or exponent ("2"); the reader would take
    // that for an integer, so mark it as a real.
    if (out.find_first_of(".e", start) == std::string::npos) {
        out += ".0";
    }
}

// Invalid UTF-8 repaired and reported; reals marked as reals, non-finite ones
// reported and written as null.
struct FullPrecisionStyle {
    static constexpr std::string_view NAME = "write_json_full_precision";
    static void key(std::string& out, const std::string& text) {
        if (!json_text::append_string_repaired(out, text)) {
            report_math_error("write_json_full_precision: invalid UTF-8 in a key replaced");
        }
    }
    static void text(std::string& out, const std::string& text) {
        if (!json_text::append_string_repaired(out, text)) {
            report_math_error("write_json_full_precision: invalid UTF-8 in a text replaced");
        }
    }
    static void real(std::string& out, double v) {
        if (!std::isfinite(v)) {
            report_math_error("write_json_full_precision: non-finite real written as null");
            out += "null";
        } else {
            append_real(out, v);
        }
    }
};

}  // namespace

std::string full_precision_real(double v) {
    if (!std::isfinite(v)) {
        return "null";
    }
    std::string out;
    append_real(out, v);
    return out;
}

std::string write_json_full_precision(const nlohmann::json& value) {
    std::string out;
    json_text::append_sorted<FullPrecisionStyle>(out, value);
    return out;
}

std::string write_json_full_precision(const nlohmann::ordered_json& value) {
    std::string out;
    json_text::append_sorted<FullPrecisionStyle>(out, value);
    return out;
}

}  // namespace qv::sim
