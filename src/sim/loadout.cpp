// The loadout: honour, the party's heroes, the equipment tiers and the dojo
// levels as one small record; its code (compact JSON, gzip, Base64) for
// copying and pasting; the way back from a code; and the party's strength.
// Codes arrive from outside, so decoding bounds every step: the text length
// before Base64, the unpacked size, and the nesting of the JSON.
#include <algorithm>

#include "sim/base64.h"
#include "sim/json_read.h"
#include "sim/gzip.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

// Deepest nesting of records and lists in a JSON text (brackets inside
// strings do not count). Read before parsing, so a hostile text never builds
// a deep value.
int json_depth(std::string_view text, int stop_above) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > stop_above) return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

int64_t level_in(const std::map<std::string, int64_t>& levels, const std::string& id) {
    auto it = levels.find(id);
    return it == levels.end() ? 0 : it->second;
}

}  // namespace

Loadout SimCore::export_loadout() const {
    Loadout out;
    out.honor = honor;
    for (const HeroRecord& h : party) out.party.push_back(LoadoutHero{h.hero_id, h.class_id, h.level});
    const Json& slots = jr::object_or_empty(jr::object_or_empty(d.balance(), "equipment"), "slots");
    for (auto it = slots.begin(); it != slots.end(); ++it) out.eq.emplace_back(it.key(), level_in(equipment, it.key()));
    const Json& buildings = d.dojo_buildings();
    for (auto it = buildings.begin(); it != buildings.end(); ++it) {
        out.dojo.emplace_back(it.key(), level_in(dojo_levels, it.key()));
    }
    return out;
}

std::string SimCore::loadout_code() const {
    const std::optional<std::string> packed = gzip_compress(loadout_json(export_loadout()).dump(-1, ' ', false, Json::error_handler_t::replace));
    return packed ? base64_encode(*packed) : std::string();
}

Json SimCore::decode_loadout(std::string_view code) {
    const Json empty = Json::object();
    if (code.empty() || code.size() > LOADOUT_MAX_CODE) return empty;
    const std::optional<std::string> packed = base64_decode(code);
    if (!packed || packed->empty()) return empty;
    const std::optional<std::string> text = gzip_uncompress(*packed, LOADOUT_MAX_BYTES);
    if (!text || json_depth(*text, LOADOUT_MAX_DEPTH) > LOADOUT_MAX_DEPTH) return empty;
    // The reader would stop at a NUL byte and ignore what follows.
    if (text->find('\0') != std::string::npos) return empty;
    Json value = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !value.is_object()) return empty;
    return value;
}

double SimCore::loadout_power() const {
    double power = 0.0;
    for (const HeroRecord& h : party) {
        power += hero_damage(h) * 1.0 / std::max(0.15, hero_cooldown(h)) + hero_hp_max(h) * 0.25;
    }
    return power;
}

}  // namespace qv::sim
