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
                if (!json_text::append_string_repaired(out, *key)) {
                    report_math_error("write_json_full_precision: invalid UTF-8 in a key replaced");
                }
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
            if (!json_text::append_string_repaired(out, value.template get_ref<const std::string&>())) {
                report_math_error("write_json_full_precision: invalid UTF-8 in a text replaced");
            }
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
        case Type::number_float: {
            const double v = value.template get<double>();
            if (!std::isfinite(v)) {
                report_math_error("write_json_full_precision: non-finite real written as null");
                out += "null";
            } else {
                append_real(out, v);
            }
            return;
        }
        case Type::binary:
            report_math_error("write_json_full_precision: binary value written as null");
            out += "null";
            return;
        case Type::null:
        case Type::discarded:
            out += "null";
            return;
    }
}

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
    append_value(out, value);
    return out;
}

std::string write_json_full_precision(const nlohmann::ordered_json& value) {
    std::string out;
    append_value(out, value);
    return out;
}

}  // namespace qv::sim
