/*
 * Answers which cosmetic is selected, whether it may be selected and how it looks, from a packaged
 * catalogue and the player's stored choices. The calls share one process-wide State that has no
 * lock, so they must not overlap across threads. Setup only marks the data as stale, and the next
 * query loads it. A stored choice counts only while its entry exists and is unlocked; otherwise
 * the section's default id is the answer.
 */
#include "services/cosmetics.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <system_error>

#include "platform/durable_file.h"
#include "services/settings_file.h"
#include "sim/bounded_json.h"

namespace qv::services {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// ensure_loaded fills the catalogue, choices and sections from setup; exists and the two kept
// lists fill up as questions come in.
struct State {
    Cosmetics::Setup setup;
    bool loaded = false;
    json catalogue = json::object();
    SettingsDocument choices;
    std::map<std::string, std::vector<CosmeticsEntry>, std::less<>> sections;
    // Answers of packaged_exists by path, misses included, so a file added later is noticed only
    // after a setup or reload.
    std::map<std::string, bool, std::less<>> exists;
    // The answers the battle view asks for in every frame, kept until the
    // choices or the catalogue change (forget_kept). A selection whose entry
    // is locked by play time or level is checked again on every question.
    struct KeptSelection {
        // stored is the id from the choices, answer is that id or the section's default.
        std::string section, hero_id, stored, answer;
        bool timeless = false;  // the answer depends on neither play time nor level
    };
    struct KeptSprite {
        std::string hero_id, selected, sprite;
    };
    std::vector<KeptSelection> selections;
    std::vector<KeptSprite> sprites;
};

State& state() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static State s;
    return s;
}

// A value of another type counts as missing and gives the fallback, while an empty string is kept
// as it is.
std::string text_of(const json& o, const char* key, std::string fallback = {}) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}

double real_of(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return 0.0;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : 0.0;
}

int64_t whole_of(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_unsigned()) return INT64_MAX;  // above the signed range
    const double v = it->get<double>();
    if (!std::isfinite(v)) return 0;
    // Converting a double outside the int64 range is undefined, so both ends are capped first.
    // Inside it the fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    return v >= 9.2e18 ? INT64_MAX : v <= -9.2e18 ? INT64_MIN : int64_t(std::trunc(v));
}

// A missing or mistyped field takes a neutral value, so it does not cost the whole entry.
CosmeticsEntry parse_entry(const json& o) {
    CosmeticsEntry e;
    e.id = text_of(o, "id");
    e.name = text_of(o, "name");
    e.name_en = text_of(o, "name_en");
    e.erwerb = text_of(o, "erwerb");
    e.ab_stunden = real_of(o, "ab_stunden");
    e.ab_level = whole_of(o, "ab_level");
    e.gilt_fuer = text_of(o, "gilt_fuer", "alle");
    if (auto it = o.find("figur"); it != o.end() && it->is_object()) {
        for (const auto& [hero, sprite] : it->items()) {
            if (sprite.is_string()) e.figur[hero] = sprite.get<std::string>();
        }
    }
    // Copied with whatever type it has; color checks the shape when the value is used.
    if (auto it = o.find("modulate"); it != o.end()) e.modulate = *it;
    e.bild = text_of(o, "bild");
    e.sprite = text_of(o, "sprite");
    e.walk_sprite = text_of(o, "walk_sprite");
    e.frames = whole_of(o, "frames");
    e.walk_frames = whole_of(o, "walk_frames");
    e.fps = real_of(o, "fps");
    e.hue_shift = real_of(o, "hue_shift");
    return e;
}

// The first entry of each section, present even without a catalogue. Its id must match default_id,
// which selected falls back to. With erwerb and sprite empty, no lock applies to it.
CosmeticsEntry synthetic(std::string_view section) {
    CosmeticsEntry e;
    if (section == Cosmetics::HAUSTIERE) {
        e.id = "none";
        e.name = "Keins";
        e.name_en = "None";
    } else {
        e.id = "standard";
        e.name = "Standard";
        e.name_en = "Standard";
    }
    return e;
}

bool known_section(std::string_view section) {
    return section == Cosmetics::SKINS || section == Cosmetics::KULISSEN ||
           section == Cosmetics::HAUSTIERE || section == Cosmetics::FARBEN;
}

// Section and key of a choice in kosmetik.cfg.
std::optional<std::pair<std::string, std::string>> choice_key(std::string_view section,
                                                               std::string_view hero_id) {
    if (section == Cosmetics::SKINS) {
        // The hero id becomes a key in the file. For one that is not a valid key, select refuses
        // and stored_choice gives the default.
        if (!is_valid_setting_key(hero_id)) return std::nullopt;
        return std::pair<std::string, std::string>{"skin", std::string(hero_id)};
    }
    // From here on hero_id is ignored: these sections hold one choice for all heroes.
    if (section == Cosmetics::KULISSEN) return std::pair<std::string, std::string>{"auswahl", "kulisse"};
    if (section == Cosmetics::HAUSTIERE) return std::pair<std::string, std::string>{"auswahl", "haustier"};
    if (section == Cosmetics::FARBEN) return std::pair<std::string, std::string>{"auswahl", "faehigkeitsfarbe"};
    return std::nullopt;
}

std::string default_id(std::string_view section) {
    return section == Cosmetics::HAUSTIERE ? "none" : "standard";
}

// Limit for each kept list; a full list is emptied before the next entry goes in.
constexpr std::size_t MAX_KEPT = 256;

void forget_kept() {
    state().selections.clear();
    state().sprites.clear();
}

void ensure_loaded() {
    State& s = state();
    if (s.loaded) return;
    // Set before the reading, so a missing or broken file is not read again on every query.
    s.loaded = true;
    forget_kept();
    s.catalogue = json::object();
    s.choices = {};
    s.sections.clear();
    // Without a package (nothing set up yet) the catalogue is empty.
    const platform::ReadResult data = s.setup.package_root.empty()
        ? platform::ReadResult{{ENOENT, "no package", false}, {}}
        : platform::read_whole_file(s.setup.package_root / Cosmetics::DATA_PATH);
    if (data) {
        json doc = sim::parse_bounded_or_discarded<json>(data.text);
        // A discarded parse is no object either, so the catalogue then stays empty and each
        // section has just its synthetic entry.
        if (doc.is_object()) s.catalogue = std::move(doc);
    }
    for (std::string_view section : {Cosmetics::SKINS, Cosmetics::KULISSEN, Cosmetics::HAUSTIERE, Cosmetics::FARBEN}) {
        std::vector<CosmeticsEntry> list{synthetic(section)};
        if (auto it = s.catalogue.find(std::string(section)); it != s.catalogue.end() && it->is_array()) {
            for (const json& o : *it) {
                if (o.is_object()) list.push_back(parse_entry(o));
            }
        }
        s.sections.emplace(std::string(section), std::move(list));
    }
    if (!s.setup.user_dir.empty()) {
        const platform::ReadResult cfg = platform::read_whole_file(Cosmetics::config_file());
        if (cfg) {
            SettingsParse p = parse_settings(cfg.text);
            if (p.ok) s.choices = std::move(p.doc);
        }
    }
}

// Gives the id as stored, without asking whether it exists or is unlocked; selected does that. The
// state must already be loaded, since nothing here loads it.
std::string stored_choice(std::string_view section, std::string_view hero_id) {
    const auto key = choice_key(section, hero_id);
    if (!key) return default_id(section);
    const State& s = state();
    const auto sec = s.choices.sections.find(key->first);
    if (sec == s.choices.sections.end()) return default_id(section);
    const auto val = sec->second.find(key->second);
    if (val == sec->second.end()) return default_id(section);
    if (const auto* text = std::get_if<std::string>(&val->second)) return *text;
    return default_id(section);
}

// The pointer leads into the State's section lists and dies when the next load rebuilds them, so
// it must not be kept across a setup or reload. With duplicate ids the first entry wins, which
// puts the synthetic one ahead of the catalogue.
const CosmeticsEntry* find_entry(std::string_view section, std::string_view id) {
    ensure_loaded();
    const auto it = state().sections.find(section);
    if (it == state().sections.end()) return nullptr;
    for (const CosmeticsEntry& e : it->second) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

// A checked whole-number ceiling of a non-negative real, capped far above
// any real play time.
int64_t ceil_capped(double v) {
    // Written as a negation so that NaN gives 0 too.
    if (!(v > 0)) return 0;
    if (v >= 9e15) return int64_t(9e15);
    return int64_t(std::ceil(v));
}

}  // namespace

void Cosmetics::setup(Setup s) {
    State& st = state();
    st.setup = std::move(s);
    st.loaded = false;
    st.exists.clear();
    forget_kept();
}

void Cosmetics::reload() {
    // Unlike setup, this reads the files at once.
    state().loaded = false;
    state().exists.clear();
    ensure_loaded();
}

// Takes the skin choices out of memory for the object's lifetime, so each hero answers with the
// default skin while the file stays untouched. Calls to select have to wait until the object is
// gone, because select writes the choices as they stand in memory.
Cosmetics::SkinChoicesAside::SkinChoicesAside() {
    ensure_loaded();
    auto& sections = state().choices.sections;
    if (auto it = sections.find("skin"); it != sections.end()) {
        had_ = true;
        kept_ = std::move(it->second);
        sections.erase(it);
    }
    // Answers kept so far may still name the skins just taken out.
    forget_kept();
}

Cosmetics::SkinChoicesAside::~SkinChoicesAside() {
    // Nothing was taken, so no empty skin section is added.
    if (!had_) return;
    // A reload in between read the file again, which holds the same choices.
    state().choices.sections["skin"] = std::move(kept_);
    forget_kept();
}

fs::path Cosmetics::config_file() {
    const fs::path& dir = state().setup.user_dir;
    return dir.empty() ? fs::path() : dir / CONFIG_PATH;
}

bool Cosmetics::packaged_exists(const std::string& path) {
    State& s = state();
    if (auto it = s.exists.find(path); it != s.exists.end()) return it->second;
    std::error_code ec;
    // With the error_code form, a path that cannot be examined counts as absent instead of
    // throwing.
    const bool yes = !path.empty() && !s.setup.package_root.empty() && fs::is_regular_file(s.setup.package_root / path, ec);
    s.exists.emplace(path, yes);
    return yes;
}

std::vector<CosmeticsEntry> Cosmetics::entries(std::string_view section) {
    ensure_loaded();
    const auto it = state().sections.find(section);
    return it == state().sections.end() ? std::vector<CosmeticsEntry>{} : it->second;
}

CosmeticsEntry Cosmetics::entry(std::string_view section, std::string_view id) {
    const CosmeticsEntry* e = find_entry(section, id);
    return e ? *e : CosmeticsEntry{};
}

std::string Cosmetics::acquisition(const CosmeticsEntry& e) { return e.erwerb.empty() ? "gratis" : e.erwerb; }

int64_t Cosmetics::player_level() {
    // Without a callback the level is 0.
    const auto& f = state().setup.player_level;
    return f ? f() : 0;
}

int64_t Cosmetics::player_levels_left(const CosmeticsEntry& e) {
    const int64_t level = player_level();
    if (e.ab_level <= level) return 0;
    // Keeps the subtraction from overflowing. At level -5, an ab_level above INT64_MAX - 5 would
    // pass the top of the range and is capped.
    if (level < 0 && e.ab_level > INT64_MAX + level) return INT64_MAX;
    return e.ab_level - level;
}

int64_t Cosmetics::playtime_hours_left(const CosmeticsEntry& e) {
    const auto& f = state().setup.playtime_seconds;
    const double played = f ? f() : 0.0;
    // Only whole hours of the threshold count. With ab_stunden 2.5 and 5400 seconds played, 7200 -
    // 5400 leaves 1800 seconds, or half an hour, which is rounded up to 1.
    const double hours = std::trunc(std::max(0.0, e.ab_stunden));
    const double missing = hours * 3600.0 - (std::isfinite(played) ? played : 0.0);
    return ceil_capped(std::max(0.0, missing) / 3600.0);
}

// An empty text means that the entry may be selected; can_select and selected both rely on that.
std::string Cosmetics::locked_reason(std::string_view section, const CosmeticsEntry& e) {
    const std::string how = acquisition(e);
    if (how == "spielzeit" && playtime_hours_left(e) > 0) return "Playtime";
    if (how == "level" && player_levels_left(e) > 0) return "Player level";
    // Only a pet that names a sprite can be held back here; one without a sprite passes.
    if (section == HAUSTIERE && !e.sprite.empty() && !packaged_exists(e.sprite)) return "Art coming";
    return "";
}

bool Cosmetics::can_select(std::string_view section, std::string_view id) {
    const CosmeticsEntry* e = find_entry(section, id);
    return e != nullptr && locked_reason(section, *e).empty();
}

std::string Cosmetics::selected(std::string_view section, std::string_view hero_id) {
    // Has to come before the loop: a load clears the kept list, which must not happen while it is
    // being walked.
    ensure_loaded();
    State& s = state();
    for (const State::KeptSelection& k : s.selections) {
        if (k.section != section || k.hero_id != hero_id) continue;
        if (k.timeless) return k.answer;
        // While the entry is locked, the default answers but the stored id stays kept, so the
        // player's choice returns by itself once the condition is met.
        return can_select(section, k.stored) ? k.stored : default_id(section);
    }
    // timeless starts as true because an id without an entry has no lock that could open later, so
    // its default answer can be kept.
    State::KeptSelection k{std::string(section), std::string(hero_id), stored_choice(section, hero_id), {}, true};
    const CosmeticsEntry* e = find_entry(section, k.stored);
    if (e != nullptr) {
        const std::string how = acquisition(*e);
        k.timeless = how != "spielzeit" && how != "level";
    }
    k.answer = e != nullptr && locked_reason(section, *e).empty() ? k.stored : default_id(section);
    if (s.selections.size() >= MAX_KEPT) s.selections.clear();  // made-up hero ids: start over rather than grow
    s.selections.push_back(k);
    return k.answer;
}

bool Cosmetics::select(std::string_view section, std::string_view id, std::string_view hero_id) {
    // can_select also loads the state. The change below therefore lands among the choices read
    // from the file, and the others are written back with it.
    if (!known_section(section) || !can_select(section, id)) return false;
    const auto key = choice_key(section, hero_id);
    if (!key) return false;
    State& s = state();
    s.choices.sections[key->first][key->second] = std::string(id);
    forget_kept();
    const fs::path file = config_file();
    // The choice already holds in memory, so false from here on means that it was not saved, not
    // that it was refused.
    if (file.empty()) return false;
    // Written in place: a torn file only loses looks, which fall back to the
    // standard ones.
    return platform::write_file_synced(file, print_settings(s.choices)).ok();
}

// Anything but exactly three numbers gives a default-built color. The numbers are not limited to a
// range, and alpha is set to 1.
CosmeticsColor Cosmetics::color(const json& value) {
    if (!value.is_array() || value.size() != 3) return {};
    for (const json& v : value) {
        if (!v.is_number()) return {};
    }
    return {value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), 1.0};
}

CosmeticsColor Cosmetics::skin_modulate(std::string_view hero_id) {
    const CosmeticsEntry* e = find_entry(SKINS, selected(SKINS, hero_id));
    return e ? color(e->modulate) : CosmeticsColor{};
}

std::string Cosmetics::skin_sprite(std::string_view hero_id) {
    // Asked before the kept sprites are searched, because it may trigger a load that clears them.
    std::string chosen = selected(SKINS, hero_id);
    // The sprite follows from the selection and the packaged files, which
    // are answered once per path until a reload (which forgets this too).
    for (const State::KeptSprite& k : state().sprites)
        if (k.hero_id == hero_id && k.selected == chosen) return k.sprite;
    const CosmeticsEntry* e = find_entry(SKINS, chosen);
    std::string sprite = e ? skin_sprite_for(*e, hero_id) : std::string(hero_id);
    std::vector<State::KeptSprite>& kept = state().sprites;
    // Drops the hero's entry for an earlier selection, so the list holds at most one per hero.
    std::erase_if(kept, [&](const State::KeptSprite& k) { return k.hero_id == hero_id; });
    if (kept.size() >= MAX_KEPT) kept.clear();
    kept.push_back({std::string(hero_id), std::move(chosen), sprite});
    return sprite;
}

// All or nothing: the skin's figure is used only if a picture is packaged for each of the
// FIGHTER_STATES, so a fighter never mixes two figures. For figure x and state s the path is
// assets/fighters/x_s.png. Otherwise the hero's own id is the sprite name.
std::string Cosmetics::skin_sprite_for(const CosmeticsEntry& e, std::string_view hero_id) {
    const auto it = e.figur.find(std::string(hero_id));
    if (it == e.figur.end() || it->second.empty()) return std::string(hero_id);
    for (std::string_view st : FIGHTER_STATES) {
        if (!packaged_exists("assets/fighters/" + it->second + "_" + std::string(st) + ".png"))
            return std::string(hero_id);
    }
    return it->second;
}

CosmeticsEntry Cosmetics::active_kulisse() { return active_kulisse_ref(); }

// Saves the copy that active_kulisse makes, but the reference may lead into the State's lists and
// holds only until the next load. The fallback is static so that it outlives the call.
const CosmeticsEntry& Cosmetics::active_kulisse_ref() {
    static const CosmeticsEntry none;
    const CosmeticsEntry* e = find_entry(KULISSEN, selected(KULISSEN));
    return e ? *e : none;
}

CosmeticsEntry Cosmetics::active_pet() { return entry(HAUSTIERE, selected(HAUSTIERE)); }

// hue_shift is a fraction of a full turn. Pure red (1, 0, 0) shifted by 0.5 gets h = 0.5 and h6 =
// 3, so sector 3 with f = 0 returns (0, 1, 1), the opposite hue. Alpha passes through unchanged.
CosmeticsColor Cosmetics::power_color(const CosmeticsColor& base) {
    const CosmeticsEntry* e = find_entry(FARBEN, selected(FARBEN));
    const double shift = e ? e->hue_shift : 0.0;
    if (shift == 0.0) return base;
    // RGB -> HSV, hue moved and wrapped into 0..1, back to RGB.
    const double mx = std::max({base.r, base.g, base.b});
    const double mn = std::min({base.r, base.g, base.b});
    const double d = mx - mn;
    double h = 0.0;
    if (d > 0) {
        // fmod keeps the sign, so h is negative when blue exceeds green: (1, 0, 0.5) gives -0.5,
        // then -0.083 after the division by 6. The floor step below wraps that to 0.917.
        if (mx == base.r) h = std::fmod((base.g - base.b) / d, 6.0);
        else if (mx == base.g) h = (base.b - base.r) / d + 2.0;
        else h = (base.r - base.g) / d + 4.0;
        h /= 6.0;
    }
    // Black skips a division by zero. For any grey d is 0, so sat is 0 and p, q and t all equal
    // val: the shift has no effect.
    const double sat = mx > 0 ? d / mx : 0.0;
    const double val = mx;
    h += shift;
    h -= std::floor(h);
    // A tiny negative h can round to exactly 1.0 in the wrap above.
    if (h >= 1.0) h = 0.0;
    const double h6 = h * 6.0;
    const int sector = std::min(5, int(std::floor(h6)));
    const double f = h6 - sector;
    // p is the lowest channel; across a sector, as f goes from 0 to 1, q falls from val to p and t
    // rises from p to val.
    const double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (sector) {
        case 0: return {val, t, p, base.a};
        case 1: return {q, val, p, base.a};
        case 2: return {p, val, t, base.a};
        case 3: return {p, q, val, base.a};
        case 4: return {t, p, val, base.a};
        default: return {val, p, q, base.a};
    }
}

}  // namespace qv::services
