/*
 * Writes a JSON value as text through the shared sorted writer, with CanonicalStyle deciding how
 * keys, texts and reals look; the two overloads differ only in the input type.
 */
#include "sim/canonical_json.h"

#include <cmath>

#include "sim/det_math.h"
#include "sim/json_text.h"

namespace qv::sim {
namespace {

constexpr double INTEGRAL_BOUND = 9e15;

void append_real(std::string& out, double v) {
    if (!std::isfinite(v)) {
        report_math_error("canonical_json: non-finite real written as null");
        out += "null";
        return;
    }
    // The result of checked_trunc is dereferenced without a test, so only whole values inside the
    // bound may reach it. 2.5 fails the first condition and 1e16 the second; both go on to the
    // shortest form.
    if (std::trunc(v) == v && std::fabs(v) < INTEGRAL_BOUND) {
        out += std::to_string(*checked_trunc(v, INTEGRAL_BOUND));  // -0.0 gives "0"
        return;
    }
    json_text::append_shortest(out, v);
}

// Texts as they are; whole reals as integers.
struct CanonicalStyle {
    static constexpr std::string_view NAME = "canonical_json";
    static void key(std::string& out, const std::string& text) { json_text::append_string(out, text); }
    static void text(std::string& out, const std::string& text) { json_text::append_string(out, text); }
    static void real(std::string& out, double v) { append_real(out, v); }
};

}  // namespace

std::string canonical_json(const nlohmann::json& value) {
    std::string out;
    json_text::append_sorted<CanonicalStyle>(out, value);
    return out;
}

std::string canonical_json(const nlohmann::ordered_json& value) {
    std::string out;
    json_text::append_sorted<CanonicalStyle>(out, value);
    return out;
}

}  // namespace qv::sim
