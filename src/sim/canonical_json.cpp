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
    if (std::trunc(v) == v && std::fabs(v) < INTEGRAL_BOUND) {
        out += std::to_string(*checked_trunc(v, INTEGRAL_BOUND));  // -0.0 gives "0"
        return;
    }
    json_text::append_shortest(out, v);
}

template <class Json>
void append_value(std::string& out, const Json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : json_text::sorted_members(value)) {
                if (!first) {
                    out.push_back(',');
                }
                first = false;
                json_text::append_string(out, *key);
                out.push_back(':');
                append_value(out, *member);
            }
            out.push_back('}');
            return;
        }
        case Type::array: {
            out.push_back('[');
            for (size_t i = 0; i < value.size(); ++i) {
                if (i > 0) {
                    out.push_back(',');
                }
                append_value(out, value[i]);
            }
            out.push_back(']');
            return;
        }
        case Type::string:
            json_text::append_string(out, value.template get_ref<const std::string&>());
            return;
        case Type::boolean:
            out += value.template get<bool>() ? "true" : "false";
            return;
        case Type::number_integer:
            out += std::to_string(value.template get<int64_t>());
            return;
        case Type::number_unsigned:
            out += std::to_string(value.template get<uint64_t>());
            return;
        case Type::number_float:
            append_real(out, value.template get<double>());
            return;
        case Type::binary:
            report_math_error("canonical_json: binary value written as null");
            out += "null";
            return;
        case Type::null:
        case Type::discarded:
            out += "null";
            return;
    }
}

}  // namespace

std::string canonical_json(const nlohmann::json& value) {
    std::string out;
    append_value(out, value);
    return out;
}

std::string canonical_json(const nlohmann::ordered_json& value) {
    std::string out;
    append_value(out, value);
    return out;
}

}  // namespace qv::sim
