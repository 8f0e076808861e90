#include "sim/sim_json.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "sim/json_writer.h"

namespace qv::sim::sim_json {
namespace {

using Json = nlohmann::json;

bool is_real_token(const std::string& token) {
    return token.find_first_of(".eE") != std::string::npos;
}

// Builds the value like nlohmann's own reader, nudging real tokens on the way
// and refusing nesting deeper than MAX_DEPTH.
class Builder {
public:
    bool null() { return put(Json(nullptr)) != nullptr; }
    bool boolean(bool v) { return put(Json(v)) != nullptr; }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)) != nullptr; }
    bool number_float(Json::number_float_t v, const Json::string_t& token) {
        return put(Json(is_real_token(token) ? nudge_to_token(v, token) : v)) != nullptr;
    }
    bool string(Json::string_t& v) { return put(Json(std::move(v))) != nullptr; }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool key(Json::string_t& k) {
        member_ = &(*open_.back())[k];  // a repeated key keeps its last value, as nlohmann does
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    Json take() { return std::move(root_); }

private:
    Json* put(Json&& v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *member_ = std::move(v);
        return member_;
    }
    bool open(Json::value_t type) {
        if (open_.size() >= static_cast<size_t>(MAX_DEPTH)) {
            return false;
        }
        open_.push_back(put(Json(type)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Json root_;
    std::vector<Json*> open_;
    Json* member_ = nullptr;
};

}  // namespace

double nudge_to_token(double plain, std::string_view token) {
    if (!std::isfinite(plain) || plain == 0.0) {
        return plain;
    }
    const auto bits = std::bit_cast<uint64_t>(plain);
    for (const int64_t offset : {0, -1, 1, -2, 2}) {
        const double candidate = std::bit_cast<double>(bits + static_cast<uint64_t>(offset));
        if (std::isfinite(candidate) && full_precision_real(candidate) == token) {
            return candidate;
        }
    }
    return plain;
}

std::optional<nlohmann::json> parse(std::string_view text) {
    // nlohmann's reader takes a NUL byte for the end of the input and would
    // ignore whatever follows; a NUL is never valid JSON text, so refuse it.
    if (text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    try {
        Builder builder;
        const bool ok = Json::sax_parse(text.begin(), text.end(), &builder,
                                        nlohmann::detail::input_format_t::json, true, false);
        if (!ok) {
            return std::nullopt;
        }
        return builder.take();
    } catch (...) {  // out of memory; the reader itself reports errors as values
        return std::nullopt;
    }
}

}  // namespace qv::sim::sim_json
