// The exact-number reader of saves and checkpoints. Properties: what it
// accepts holds no NUL byte and nests at most MAX_DEPTH deep, and the
// full-precision writer's text of it reads back to the same text.
#include <vector>

#include "fuzz_support.h"
#include "sim/sim_json.h"

namespace {

using nlohmann::json;

int depth_of(const json& root) {
    int deepest = 0;
    std::vector<std::pair<const json*, int>> open{{&root, 0}};
    while (!open.empty()) {
        auto [v, d] = open.back();
        open.pop_back();
        if (!v->is_structured()) continue;
        deepest = std::max(deepest, d + 1);
        for (const json& child : *v) open.emplace_back(&child, d + 1);
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = qv::fuzz::as_text(data, size);
    const std::optional<json> value = qv::sim::sim_json::parse(text);
    if (!value) return 0;
    QV_FUZZ_CHECK(text.find('\0') == std::string_view::npos, "a text with a NUL byte was accepted");
    QV_FUZZ_CHECK(depth_of(*value) <= qv::sim::sim_json::MAX_DEPTH, "nesting beyond the limit was accepted");
    const std::string once = qv::sim::write_json_full_precision(*value);
    const std::optional<json> again = qv::sim::sim_json::parse(once);
    QV_FUZZ_CHECK(again.has_value(), "the written text does not read back");
    QV_FUZZ_CHECK(*again == *value, "the value read back differs");
    QV_FUZZ_CHECK(qv::sim::write_json_full_precision(*again) == once, "the text read back writes differently");
    return 0;
}
