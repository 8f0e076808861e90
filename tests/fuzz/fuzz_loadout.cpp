// The loadout code pasted by a player. An input that begins with '{' or '['
// is taken as the loadout's JSON text and packed into a code first (gzip and
// Base64, as the game makes one), so the fuzzer reaches the JSON stage without
// having to forge checksums; anything else is the pasted code itself.
// Properties: the decoder gives a record within its size and nesting bounds,
// from a text without NUL bytes, and that record, coded again, decodes to
// itself.
#include <vector>

#include "fuzz_support.h"
#include "sim/base64.h"
#include "sim/gzip.h"

namespace {

using qv::sim::Json;
using qv::sim::SimCore;

int depth_of(const Json& root) {
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> open{{&root, 0}};
    while (!open.empty()) {
        auto [v, d] = open.back();
        open.pop_back();
        if (!v->is_structured()) continue;
        deepest = std::max(deepest, d + 1);
        for (const Json& child : *v) open.emplace_back(&child, d + 1);
    }
    return deepest;
}

std::string code_of(std::string_view text) {
    const std::optional<std::string> packed = qv::sim::gzip_compress(text);
    QV_FUZZ_CHECK(packed.has_value(), "a text cannot be packed");
    return qv::sim::base64_encode(*packed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = qv::fuzz::as_text(data, size);
    const bool json_text = !input.empty() && (input.front() == '{' || input.front() == '[');
    const std::string code = json_text ? code_of(input) : std::string(input);
    const Json record = SimCore::decode_loadout(code);
    QV_FUZZ_CHECK(record.is_object(), "a decoded loadout is not a record");
    if (record.empty()) return 0;

    const std::optional<std::string> packed = qv::sim::base64_decode(code);
    const std::optional<std::string> text = packed ? qv::sim::gzip_uncompress(*packed, SimCore::LOADOUT_MAX_BYTES)
                                                   : std::nullopt;
    QV_FUZZ_CHECK(text && text->find('\0') == std::string::npos, "a loadout text with a NUL byte was accepted");
    QV_FUZZ_CHECK(depth_of(record) <= SimCore::LOADOUT_MAX_DEPTH, "a loadout nests beyond the limit");
    const std::string again = record.dump(-1, ' ', false, Json::error_handler_t::replace);
    QV_FUZZ_CHECK(again.size() <= SimCore::LOADOUT_MAX_BYTES, "a loadout beyond the size bound was accepted");
    QV_FUZZ_CHECK(SimCore::decode_loadout(code_of(again)) == record, "a loadout coded again decodes differently");
    return 0;
}
