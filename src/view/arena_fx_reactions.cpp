// The reactions to the game's combat signals: strikes become flights that
// land later, kills and downs wait for the hit that shows them, powers,
// levels, wipes, waves and leagues leave their texts and effects.
#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "services/number_format.h"
#include "view/arena_constants.h"
#include "view/arena_fx.h"
#include "view/assets.h"
#include "view/fighter.h"
#include "view/spell_vfx_catalog.h"
#include "view/view_tr.h"

namespace qv::view {

using namespace arena;

namespace {

const Color COL_CRIT = Color::hex("ffd460");
const Color COL_GOLD = Color::hex("f5b62b");
const Color COL_HP_FOE = Color::hex("ff3a3a");
const Color COL_HP_HERO = Color::hex("3fbf6f");

std::string compact(int64_t n) { return services::NumberFormat::compact(n); }

// "%d" or "%s" of a translated text filled with one value.
std::string fill(std::string text, std::string_view value) {
    // "%d" is tried before "%s" and the loop stops after the first replacement, so exactly one
    // mark is filled and the inserted value is not scanned again. "LV %d" with "7" gives "LV 7"; a
    // text with neither mark comes back unchanged.
    for (const char* mark : {"%d", "%s"}) {
        if (const auto at = text.find(mark); at != std::string::npos) {
            text.replace(at, 2, value);
            break;
        }
    }
    return text;
}

// The labels are stored as untranslated keys; power_label hands them out and on_power_attack sends
// them through tr. The array size has to grow with a new row: too small a number does not compile,
// too large a one leaves rows with an empty kind and an empty label.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> LABELS = {{
    {"iai", tr_key("Slash")},           {"nagi", tr_key("Wind Slash")},         {"ameya", tr_key("Comet Volley")},
    {"beam", tr_key("Arcane Beam")},    {"feuer", tr_key("Flame Burst")},       {"frost", tr_key("Blizzard")},
    {"thunder_lance", tr_key("Raiko Lance")}, {"moon_beam", tr_key("Moon Beam")}, {"void_beam", tr_key("Void Beam")},
    {"ember_comet", tr_key("Ember Comet")}, {"jade_comet", tr_key("Jade Comet")}, {"starfall", tr_key("Starfall")},
    {"earth_breaker", tr_key("Earth Breaker")}, {"magma_breaker", tr_key("Magma Breaker")},
    {"tidal_breaker", tr_key("Tidal Breaker")}, {"ice_spears", tr_key("Ice Spears")},
    {"crystal_prison", tr_key("Crystal Prison")}, {"blizzard_ring", tr_key("Blizzard Ring")},
    {"spirit_orbs", tr_key("Spirit Orbs")}, {"shadow_blades", tr_key("Shadow Blades")},
    {"lotus_burst", tr_key("Lotus Burst")},
}};

// Turns the casting clip into the projectile kind, so the shot matches the gesture. The result
// decides sound, flight art and impact colour in on_hero_attacked and fx_einschlag, which is why
// it has to be one of the kinds compared there.
std::string magic_projectile(const std::string& clip) {
    if (clip == "cast_1" || clip == "ground_spell") return "feuer";
    if (clip == "cast_3") return "frost";
    return "beam";  // cast_2, channel
}
std::string magic_comet(const std::string& clip) {
    if (clip == "cast_1") return "fire_comet";
    if (clip == "cast_3") return "astral_comet";
    if (clip == "ground_spell") return "crimson_pillar";
    return "lightning_strike";  // cast_2, channel
}

}  // namespace

ArenaFx::ArenaFx(ArenaState& state, uint64_t seed) : ArenaFx(state, std::make_unique<FxLists>(), seed) {}

// Taking the refs from *own beside std::move(own) works in either evaluation order: the parameter
// is an rvalue reference, so nothing moves until own_ is initialised. Moving the unique_ptr leaves
// the FxLists object at its address, so the refs still fit afterwards.
ArenaFx::ArenaFx(ArenaState& state, std::unique_ptr<FxLists>&& own, uint64_t seed)
    : ArenaFx(state, FxListRefs::of(*own), std::move(own), seed) {}

// For lists that live elsewhere: own_ stays null, so the caller keeps ownership and has to keep
// the lists alive for as long as they are used here.
ArenaFx::ArenaFx(ArenaState& state, FxListRefs l, uint64_t seed) : ArenaFx(state, l, nullptr, seed) {}

ArenaFx::ArenaFx(ArenaState& state, FxListRefs l, std::unique_ptr<FxLists>&& own, uint64_t seed)
    : own_(std::move(own)), vfx(l.vfx), teilchen(l.teilchen), pops(l.pops), sparks(l.sparks), flug(l.flug), power(l.power),
      powers(l.powers), enemy_powers(l.enemy_powers), fallen(l.fallen), kiri(l.kiri), blase(l.blase),
      truhe_zeit(l.truhe_zeit), kometen(l.kometen), flash(l.flash), wipe(l.wipe),
      ability_uses(l.ability_uses), boss_schlaege(l.boss_schlaege), last_wave_key(l.last_wave_key),
      last_event_key(l.last_event_key), boss_wave(l.boss_wave), st_(state) {
    rng.seed(seed);
}

std::string ArenaFx::tr(std::string_view text) const {
    return hooks.tr ? hooks.tr(text) : std::string(text);
}
// Without a hook the extent is estimated as 0.95 and 0.25 of the size, so size 20 gives 19 and 5.
std::pair<double, double> ArenaFx::extent(double size) const {
    return hooks.extent ? hooks.extent(size) : std::pair<double, double>{0.95 * size, 0.25 * size};
}

// The fallback counts bytes, not glyphs, at 0.55 of the size each: "BOSS" at 22 gives 4 * 12.1 =
// 48.4. A UTF-8 letter of several bytes therefore counts several times.
double ArenaFx::measure(std::string_view text, double size) const {
    return hooks.measure ? hooks.measure(text, size) : 0.55 * size * double(text.size());
}
// Unlike the other hook wrappers, which do nothing when unset, a cue without a hook goes to the
// recorder, so the sound request is still noted.
void ArenaFx::cue(std::string_view key, double gain) {
    if (hooks.cue)
        hooks.cue(key, gain);
    else
        recorder.play_combat_cue(key, gain);
}
void ArenaFx::shake(double amount, bool hitstop) {
    if (hooks.shake) hooks.shake(amount, hitstop);
}
void ArenaFx::ring(Vec2 p, double r, Color c, double life) {
    if (hooks.ring) hooks.ring(p, r, c, life);
}

// Linear search by slot that returns a copy. An empty result means that the port no longer lists
// this foe, and the callers need a fallback for it, because signals can concern a slot that is
// already gone.
std::optional<sim::FoeRecord> ArenaFx::foe(int64_t slot) const {
    for (auto& f : st_.port().foes()) {
        if (f.slot == slot) return f;
    }
    return std::nullopt;
}
std::optional<sim::PartySnapshot> ArenaFx::hero(int64_t slot) const {
    for (auto& h : st_.port().party()) {
        if (h.slot == slot) return h;
    }
    return std::nullopt;
}

// Takes over the current world without playing any effect. The wave key is built in the same form
// as in on_wave_started, so a later start signal for the same ordinary wave counts as a follow-up
// and does not open the wave anew.
void ArenaFx::sync_from_world() {
    const auto w = st_.port().world();
    last_wave_key = w.league_id + ":" + std::to_string(w.wave);
    boss_wave = w.is_boss;
    bg = Color::hex(w.tint.empty() ? "161a16" : w.tint);
    league_index = w.league_index;
    ehre = st_.port().economy().honor;
    // A league count of zero or less is replaced by 5, which also keeps the division valid. Index
    // 3 of 10 leagues gives 0.3; index 3 with no count gives 0.6.
    region_fraction = double(w.league_index) / double(std::max<int64_t>({1, w.league_count > 0 ? w.league_count : 5}));
}

// An empty result means melee, and on_hero_attacked branches on exactly that. The class "magier"
// gets "beam" whatever its power is; other ranged classes take their power's element if it is one
// of the three, else the arrow.
std::string ArenaFx::fernwaffe(int64_t hero_slot) const {
    const auto h = hero(hero_slot);
    if (!h || !st_.port().class_ranged(h->class_id)) return "";
    if (h->class_id == "magier") return "beam";
    const std::string& p = h->power_attack;
    if (p == "beam" || p == "feuer" || p == "frost") return p;
    return "pfeil";
}

// The last line serves every kind not named above, so a hero's "pfeil" and a foe's "bogen" both
// end there and share the arrow colours.
Color ArenaFx::fern_farbe(std::string_view kind, bool foe) {
    if (kind == "beam") return foe ? Color{1.0, 0.26, 0.4, 1} : Color{0.28, 0.76, 1.0, 1};
    if (kind == "feuer") return foe ? Color{1.0, 0.34, 0.16, 1} : Color{1.0, 0.5, 0.1, 1};
    if (kind == "frost") return foe ? Color{0.95, 0.55, 0.72, 1} : Color{0.62, 0.9, 1.0, 1};
    return foe ? Color{1.0, 0.45, 0.4, 1} : Color{1.0, 0.88, 0.55, 1};
}

// on_power_attack uses this to leave the hitstop out of its boss shake for beams, since
// beam_impact calls the hit_stop hook itself.
bool ArenaFx::is_beam_power(std::string_view kind) {
    return kind == "beam" || kind == "thunder_lance" || kind == "moon_beam" || kind == "void_beam";
}

// The beam colour of a power drawing: one for every foe beam, else by kind.
Color ArenaFx::beam_color(std::string_view kind, bool enemy) {
    if (enemy) return {1.0, 0.25, 0.34, 1};
    if (kind == "thunder_lance") return {1.0, 0.78, 0.24, 1};
    if (kind == "moon_beam") return {0.64, 0.86, 1.0, 1};
    if (kind == "void_beam") return {0.65, 0.34, 1.0, 1};
    return {0.24, 0.72, 1.0, 1};
}

std::string ArenaFx::power_label(std::string_view kind) {
    for (const auto& [k, label] : LABELS) {
        if (k == kind) return std::string(label);
    }
    return std::string(tr_key("Power"));
}

// A foe's shown name through the catalogue by its English text. A league's
// champions are named "<league> Vanguard/Champion/Warden": without a line of
// their own they read as the title's form filled with the translated league.
std::string ArenaFx::foe_name(const std::string& name) const {
    const std::string t = tr(name);
    // A translation equal to the name cannot be told from a missing entry, so both cases go on to
    // the title forms.
    if (t != name) return t;
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> TITLES = {{
        {" Vanguard", tr_key("%s Vanguard")},
        {" Champion", tr_key("%s Champion")},
        {" Warden", tr_key("%s Warden")},
    }};
    for (const auto& [suffix, form] : TITLES) {
        // The strict size test keeps a bare title without a league in front from matching. "Ember
        // Champion" is cut to "Ember"; that part is translated alone and then put into the
        // translated form, which lets a language choose its own word order.
        if (name.size() > suffix.size() && name.ends_with(suffix))
            return fill(tr(form), tr(name.substr(0, name.size() - suffix.size())));
    }
    return t;
}

// The background tint is scaled until its brightest channel is 1, then pulled towards white so
// that 55% of the hue remains. A bg of (0.2, 0.4, 0.1) becomes (0.5, 1, 0.25) and then (0.725, 1,
// 0.5875). A nearly black bg counts as white, which avoids dividing by zero.
Color ArenaFx::liga_farbe() const {
    const double m = std::max({bg.r, bg.g, bg.b});
    const Color n = m <= 0.001 ? Color::white() : Color{bg.r / m, bg.g / m, bg.b / m, 1};
    constexpr double LIGA_TOENUNG = 0.55;
    return {1 + LIGA_TOENUNG * (n.r - 1), 1 + LIGA_TOENUNG * (n.g - 1), 1 + LIGA_TOENUNG * (n.b - 1), 1};
}

// Parsing runs with exceptions off, so broken text yields a discarded value that fails is_object.
// The table is built aside and swapped in at the end: a false result leaves the old sockets
// untouched. Entries that are not a pair of numbers are skipped without failing the rest.
bool ArenaFx::load_bow_sockets(const std::string& json_text) {
    const auto doc = nlohmann::json::parse(json_text, nullptr, false);
    if (!doc.is_object()) return false;
    std::map<std::string, std::vector<double>> table;
    for (const auto& [key, v] : doc.items()) {
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
            table[key] = {v[0].get<double>(), v[1].get<double>()};
    }
    bow_sockets = std::move(table);
    return true;
}

// Finds the point where the bow sits in the drawn sprite, so that an arrow starts there. The
// socket file is read on demand, while the table is still empty; a table filled earlier through
// load_bow_sockets is kept.
Vec2 ArenaFx::bow_origin(int64_t slot, bool is_foe) {
    if (bow_sockets.empty()) {
        if (const auto text = Assets::read_text("data/bow_sockets.json")) load_bow_sockets(*text);
    }
    std::string id;
    double height = HERO_H;
    bool back = false, boss = false;
    Vec2 foot;
    if (is_foe) {
        foot = st_.foe_pos(slot);
        if (const auto f = foe(slot)) {
            id = f->sprite;
            height = st_.gegner_hoehe(*f);
            back = st_.hinten_foe(*f);
            boss = f->is_boss;
        }
    } else {
        foot = st_.hero_pos(slot);
        if (const auto h = hero(slot)) {
            id = h->hero_id;
            back = st_.hinten_hero(*h);
        }
    }
    const auto it = bow_sockets.find(id);
    // With no socket for the sprite, or no record for the slot, the shot starts 30 above the foot
    // and 6 towards the opposing side: left for a foe, right for a hero.
    if (it == bow_sockets.end() || it->second.size() != 2) return foot + Vec2{is_foe ? -6.0 : 6.0, -30};
    // The back row is reduced in size, bosses are not. This has to agree with the drawn size, or
    // the arrow would start beside the bow.
    if (back && !boss) height *= RUECKREIHE_SKALA;
    // Sockets are fractions of the whole sprite square, while height covers just the filled part,
    // so the side is computed first. x is measured from the middle and y from the feet line: at
    // side 100 a socket x of 0.7 gives +20 for a foe and -20 for a mirrored hero. A y smaller than
    // SPRITE_FEET lies above the foot.
    const double side = height / Fighter::SPRITE_FILL;
    double dx = (it->second[0] - 0.5) * side;
    if (!is_foe) dx = -dx;  // hero sprites are drawn mirrored
    return foot + Vec2{dx, (it->second[1] - Fighter::SPRITE_FEET) * side};
}

// Over the limit the oldest flight goes first, together with the hit it carries. Adding and
// erasing can move the records, so a pointer into flug, such as the carrier in on_foe_killed, must
// not be held across a call to this.
void ArenaFx::add_flight(FlightRecord f) {
    flug.push_back(std::move(f));
    while (int(flug.size()) > fx::FLUG_MAX) flug.erase(flug.begin());
}

// Nothing of the damage is shown here. The method picks the clip, starts the lunge and packs
// number, sound and positions into a HitRecord that travels inside a flight; impact plays it out
// on landing. on_foe_killed can still attach a death to that flight while it is under way.
void ArenaFx::on_hero_attacked(int64_t hero_slot, int64_t foe_slot, int64_t dmg, bool crit) {
    const int key = int(hero_slot);
    const Vec2 target = st_.foe_pos(foe_slot);
    const auto h = hero(hero_slot);
    std::string kind = fernwaffe(hero_slot);
    const bool ranged_class = h && st_.port().class_ranged(h->class_id);

    // Whether a hero has casting sheets is judged by the first of them and remembered per hero_id,
    // so the asset lookup is made once and not on every attack.
    bool cast = false;
    if (h) {
        auto it = cast_sheets_.find(h->hero_id);
        if (it == cast_sheets_.end())
            it = cast_sheets_
                     .emplace(h->hero_id, Assets::exists(std::string(Fighter::SPRITE_DIR) +
                                                         h->hero_id + "_cast_1.png"))
                     .first;
        cast = it->second;
    }
    static const std::vector<std::string> ATTACK = {"attack_1", "attack_2", "attack_3"};
    static const std::vector<std::string> MAGIC = {"cast_1", "cast_2", "cast_3", "channel",
                                                   "ground_spell"};
    const auto& clips = cast ? MAGIC : ATTACK;
    // attack_counts holds the index of the last clip, not a total: the first attack takes 0 and
    // later ones step round. Taking the modulo of the current list also covers a change of list,
    // as index 4 of the five casting clips followed by the three attack clips gives 5 % 3 = 2.
    const auto prev = st_.attack_counts.find(key);
    const int idx = prev == st_.attack_counts.end() ? 0 : (prev->second + 1) % int(clips.size());
    st_.attack_counts[key] = idx;
    const std::string clip = clips[std::size_t(idx)];
    st_.attack_clips[key] = clip;
    // The comet falls for every hero with casting sheets, but the projectile is replaced just for
    // ranged classes. A melee class keeps its empty kind and so still strikes in the branch below.
    if (cast) {
        if (ranged_class) kind = magic_projectile(clip);
        if (st_.settings.fx) komet_start(magic_comet(clip), target, fx::CAST_RELEASE, HERO_H * 1.35, false);
    }

    HitRecord hit;
    if (kind == "pfeil") {
        hit.audio = "bow", hit.audio_gain = 0.2;
    } else if (kind == "beam") {
        hit.audio = "beam", hit.audio_gain = 0.2;
    } else if (kind == "feuer") {
        hit.audio = "fire", hit.audio_gain = 0.2;
    } else if (kind == "frost") {
        hit.audio = "ice", hit.audio_gain = 0.2;
    } else {
        hit.audio = crit ? "crit" : "hit";
        hit.audio_gain = crit ? 0.34 : 0.22;
    }
    hit.pos = target - Vec2{0, st_.treffer_hoehe(foe_slot, 22)};
    hit.pop = target - Vec2{0, 46 * GROESSENFAKTOR};
    // Heroes and foes share the keyed maps in st_: a hero uses the slot itself, a foe 1000 plus
    // the slot. Hero slots therefore have to stay below 1000, and on_wave_started relies on the
    // same border to clear foes alone.
    hit.key = 1000 + int(foe_slot);
    hit.crit = crit;
    hit.dmg = dmg;
    hit.von = key;
    if (boss_wave) {
        const auto f = foe(foe_slot);
        hit.boss = f && f->is_boss;
    }
    st_.lunge[key] = LUNGE_TIME;
    st_.lunge_len[key] = LUNGE_TIME;

    FlightRecord f;
    if (!kind.empty()) {
        hit.fern = kind;
        const Vec2 foot = st_.hero_pos(hero_slot);
        f.von = kind == "pfeil" ? bow_origin(hero_slot, false) : foot + Vec2{6, -30};
        f.nach = hit.pos;
        f.art = kind;
        f.delay = f.lade = kind == "pfeil" ? fx::BOW_RELEASE : fx::CAST_RELEASE;
        f.spell_fx = SpellVfxCatalog::effect_for_projectile(kind);
    } else {
        hit.melee = true;
        if (st_.settings.fx && h) {
            // There are three melee variants, while idx runs to 4 for a hero with casting clips,
            // hence the modulo: 3 and 4 become 0 and 1. The sheet name is stored just when frames
            // exist, and impact takes an empty name as "draw nothing".
            const std::string sheet = PixelFxCatalog::melee_for_class(h->class_id, idx % 3);
            const auto& s = pixelfx(sheet);
            if (!s.empty()) {
                hit.pixel_melee = sheet;
                hit.pixel_freeze = PixelFxCatalog::hit_freeze(s);
            }
        }
        st_.melee_contact_offset(key, hit.key);
        f.art = "melee";
        // A blow needs no path, just a time: five sixths of the lunge, so that it counts shortly
        // before the lunge ends. on_foe_attacked uses the same share of its own, possibly longer,
        // boss lunge.
        f.t = LUNGE_TIME * 5.0 / 6.0;
    }
    f.hit = std::move(hit);
    add_flight(std::move(f));
}

// Counterpart of on_hero_attacked: facing, clip and lunge change at once, while the damage waits
// in a flight for impact. If the foe's record is gone it fights as "klinge", that is, without a
// boss lunge or a power drawing.
void ArenaFx::on_foe_attacked(int64_t foe_slot, int64_t hero_slot, int64_t dmg) {
    const int key = 1000 + int(foe_slot);
    const Vec2 own = st_.foe_pos(foe_slot);
    const Vec2 hero_foot = st_.hero_pos(hero_slot);
    // The previous facing is handed in along with both positions; a foe without one starts at -1,
    // towards the left.
    const auto prev_facing = st_.foe_facing.find(key);
    st_.foe_facing[key] = int(ArenaState::movement_facing(
        own.x, hero_foot.x, prev_facing == st_.foe_facing.end() ? -1.0 : prev_facing->second));
    const auto prev = st_.attack_counts.find(key);
    const int idx = prev == st_.attack_counts.end() ? 0 : (prev->second + 1) % 3;
    st_.attack_counts[key] = idx;
    st_.attack_clips[key] = "attack_" + std::to_string(idx + 1);

    const auto f = foe(foe_slot);
    const std::string kind = f ? ArenaState::kampfart(*f) : "klinge";
    const bool boss = f && f->is_boss;
    const double lunge = boss ? BOSS_LUNGE : LUNGE_TIME;
    st_.lunge[key] = lunge;
    st_.lunge_len[key] = lunge;

    if (boss) {
        // One running count for all boss blows; each time it reaches a multiple of
        // BOSS_KOMET_TAKT, a comet joins the blow at half the lunge.
        ++boss_schlaege;
        if (boss_schlaege % fx::BOSS_KOMET_TAKT == 0)
            komet_start("shadow_comet", hero_foot, lunge / 2, HERO_H * 1.35, true);
    }
    const bool ranged = is_ranged_kind(kind);
    // The large power drawing is reserved for foes whose special is also their way of fighting and
    // is one of the three elements. Other foes send the plain flight below.
    if (st_.settings.fx && f && f->special_kind && *f->special_kind == kind &&
        (kind == "beam" || kind == "feuer" || kind == "frost")) {
        PowerRecord p;
        p.kind = kind;
        // A missing variant counts as 0 and others are limited to 0 to 2, so 7 becomes 2 and -1
        // becomes 0.
        p.variant = int(std::clamp<int64_t>(f->special_variant.value_or(0), 0, 2));
        p.t = POWER_TIME;
        // The same two thirds of the lunge as the delay of the non-bow flight below, so drawing
        // and shot set off together.
        p.delay = lunge * 2.0 / 3.0;
        // Enemy powers are kept in mirrored x, and beam_impact turns the sign back when p.enemy is
        // set. A hero at 120 is stored as -120 and struck at 120 again; changing one side alone
        // would put the impact off the stage.
        p.from = -own.x;
        p.to = -hero_foot.x;
        p.targets = 1;
        p.enemy = true;
        enemy_powers.push_back(p);
        while (int(enemy_powers.size()) > fx::ENEMY_POWER_MAX) enemy_powers.erase(enemy_powers.begin());
    }

    HitRecord hit;
    hit.pos = hero_foot - Vec2{0, 24};
    hit.pop = hero_foot - Vec2{0, 70 * GROESSENFAKTOR};
    hit.key = int(hero_slot);
    hit.enemy = true;
    hit.dmg = dmg;
    hit.audio = kind == "beam" ? "beam" : kind == "feuer" ? "fire" : kind == "frost" ? "ice"
                : kind == "bogen" ? "bow" : "hit";
    hit.audio_gain = ranged ? 0.16 : 0.18;
    hit.von = key;
    // For a foe's attack this flag means that the attacker is the boss; for a hero's it means that
    // the target is. impact reads both the same way, as a reason for a stronger kick and shake.
    hit.boss = boss;

    FlightRecord fl;
    if (ranged) {
        hit.fern = kind;
        fl.von = kind == "bogen" ? bow_origin(foe_slot, true) : own + Vec2{-6, -30};
        fl.nach = hit.pos;
        fl.art = kind;
        // The bow lets go after a third of the lunge, the other ranged kinds after two thirds: for
        // a lunge of 0.6 that is 0.2 and 0.4.
        fl.delay = fl.lade = lunge * (kind == "bogen" ? 1.0 / 3.0 : 2.0 / 3.0);
        fl.feindlich = true;
    } else {
        hit.melee = true;
        st_.melee_contact_offset(key, hit.key);
        fl.art = "melee";
        fl.t = lunge * 5.0 / 6.0;
        fl.feindlich = true;
    }
    fl.hit = std::move(hit);
    add_flight(std::move(fl));
}

// Plays out everything a HitRecord has carried since the attack signal: sound, number, shake and
// sparks first, then an attached death or down. Those come last so that the fall follows the blow
// that caused it.
void ArenaFx::impact(const HitRecord& hit) {
    const bool fxon = st_.settings.fx;
    // A hit that carries a down or a death stays silent, because down_fx and death_fx bring their
    // own cue and both would sound together. A gain of zero or less is taken as unset and becomes
    // 0.2.
    if (!hit.down && !hit.death) cue(hit.audio, hit.audio_gain > 0 ? hit.audio_gain : 0.2);
    if (hit.dmg > 0) st_.hit_time[hit.key] = HIT_TIME;
    SparkRecord sp;
    sp.pos = hit.pos;
    sp.crit = hit.crit;
    sp.feindlich = hit.enemy;
    sp.art = hit.enemy ? "feindfunke" : "trefferfunke";
    sparks.push_back(sp);
    const int dir = hit.enemy ? -1 : 1;
    teilchen_spawn(hit.pos, hit.crit ? 8 : 2, Color::hex(hit.enemy ? "e94242" : "f2b94b"),
                   hit.crit ? 76 : 54, dir);
    if (hit.enemy) {
        pop(hit.pop, "-" + compact(hit.dmg), Color::hex("ff6b6b"), hit.key, -hit.dmg, false);
    } else if (hit.crit) {
        pop(hit.pop, "\u2726" + compact(hit.dmg), COL_CRIT, hit.key, hit.dmg, true);
    } else {
        pop(hit.pop, compact(hit.dmg), Color::hex("edebe4"), hit.key, hit.dmg, false);
    }
    st_.shakes[hit.key] = SHAKE_TIME;

    // A hit without damage still gets its number, sparks and shake above, but none of this block.
    // The hooks in it are optional and are tested one by one.
    if (hit.dmg > 0 && fxon) {
        vfx_spawn_pixel(hit.pos, PixelFxCatalog::hit(hit.crit));
        if (!hit.pixel_melee.empty()) {
            vfx_spawn_pixel(hit.pos, hit.pixel_melee);
            if (hit.pixel_freeze > 0 && hooks.hit_stop) hooks.hit_stop(hit.pixel_freeze);
        }
        if (hit.melee) {
            if (hooks.slash) hooks.slash(hit.pos, dir, hit.crit, hit.enemy);
            if (hooks.star) hooks.star(hit.pos, hit.crit, dir);
            // The recoil belongs to the attacker, hence hit.von and not hit.key.
            st_.recoil[hit.von] = RECOIL_TIME;
        } else {
            fx_einschlag(hit.pos, hit.fern, hit.enemy, hit.crit);
        }
        teilchen_spawn(hit.pos, hit.crit ? 6 : 4, {1.0, 0.95, 0.75, 1}, hit.crit ? 92 : 66, dir);
        const double kick = hit.crit ? (hit.boss ? 4.5 : 2.6) : (hit.boss ? 1.2 : 0.5);
        if (hooks.kick) hooks.kick(hit.key, kick, dir);
        if (hit.crit) {
            ring(hit.pos, 20, COL_CRIT, 0.26);
            shake(1.5, false);
        }
        if (hit.boss && (hit.crit || hit.death)) shake(4.0, true);
    }
    if (hit.enemy) vfx_spawn(hit.pos, "bluttropfen", 0.3);
    if (!hit.enemy && hit.crit) {
        vfx_spawn(hit.pos, "funkenregen", 0.24);
        vfx_spawn(hit.pos, "blitz", 0.22);
    }
    if (hit.death) death_fx(hit.death->pos, hit.death->gold, hit.death->boss);
    if (hit.down) down_fx(hit.key);
}

// A beam borrows beam_impact through a temporary record, so from p just x is used: the height
// comes from variant 0, which means 24 above the foot line. Other kinds flash and glow at p itself
// in their own colour, the flash 1.4 times as large on a crit.
void ArenaFx::fx_einschlag(Vec2 p, const std::string& kind, bool is_foe, bool crit) {
    if (kind == "beam") {
        PowerRecord pr;
        pr.kind = "beam";
        pr.to = p.x;
        pr.enemy = false;  // x is given as is
        pr.variant = 0;
        beam_impact(pr);
        return;
    }
    const Color c = fern_farbe(kind, is_foe);
    vfx_spawn(p, "einschlagblitz", 0.14, c, crit ? 1.4 : 1.0);
    vfx_spawn(p, "glutrest", 0.55, c);
}

void ArenaFx::beam_impact(PowerRecord& p) {
    // The flag makes repeated calls for one record harmless, so the shake and the hit stop come
    // once per beam. With effects off it stays unset.
    if (!st_.settings.fx || p.impacted) return;
    p.impacted = true;
    const double x = p.enemy ? -p.to : p.to;
    // Variant 1 strikes the ground, 1 below the foot line, the others 24 above it. The double
    // modulo also brings negative variants into 0 to 2: -2 gives (-2 + 3) % 3 = 1.
    const double y = ((p.variant % 3) + 3) % 3 == 1 ? st_.foot_y() + 1 : st_.foot_y() - 24;
    const Vec2 at{x, y};
    vfx_spawn(at, "einschlagblitz", 0.11, Color::white(), 2.25);
    vfx_spawn(at, "glutrest", 0.62, beam_color(p.kind, p.enemy));
    ring(at, 27, {0.82, 0.95, 1.0, 1}, 0.22);
    teilchen_spawn(at, 16, {0.9, 0.98, 1.0, 1}, 125, p.enemy ? -1 : 1);
    shake(4.2, false);
    if (hooks.hit_stop) hooks.hit_stop(fx::BEAM_HITSTOP);
}

// The kill is known before its blow has visibly landed. The first flight in the list aimed at this
// foe becomes the carrier: the death is attached to it and impact plays it. With no such flight
// the effects run at once.
void ArenaFx::on_foe_killed(int64_t foe_slot, int64_t gold, int64_t /*xp*/) {
    DeathRecord d;
    d.pos = st_.foe_pos(foe_slot);
    d.gold = gold;
    FlightRecord* carrier = nullptr;
    for (auto& f : flug) {
        if (!f.hit.enemy && f.hit.key == 1000 + int(foe_slot)) {
            carrier = &f;
            break;
        }
    }
    const double wait = carrier ? carrier->landing_in() : 0.0;
    if (const auto f = foe(foe_slot)) {
        d.boss = f->is_boss;
        FallenFoeRecord ff;
        ff.pos = d.pos;
        // A negative age holds the fallen figure back: with 0.25 left until landing it starts at
        // -0.25 and reaches zero as the blow arrives. With no carrier it starts at 0.
        ff.age = -wait;
        ff.sprite = f->sprite.empty() ? "foe" : f->sprite;
        ff.height = st_.gegner_hoehe(*f);
        ff.kind = ArenaState::kampfart(*f);
        ff.boss = f->is_boss;
        fallen.push_back(ff);
        while (int(fallen.size()) > fx::FALLEN_MAX) fallen.erase(fallen.begin());
    }
    if (d.boss && st_.settings.fx) shake(4.5, true);
    if (carrier) {
        carrier->hit.death = d;
    } else {
        death_fx(d.pos, d.gold, d.boss);
    }
}

void ArenaFx::death_fx(Vec2 foot, int64_t gold, bool boss) {
    cue("coin", 0.3);
    pop(foot - Vec2{0, 52 * GROESSENFAKTOR}, "+" + compact(gold), COL_GOLD);
    vfx_spawn(foot - Vec2{0, 24}, "todesblitz", 0.22);
    if (boss)
        vfx_spawn(foot - Vec2{0, 30}, "pixelexplosion_boss", 0.9);
    else
        vfx_spawn(foot - Vec2{0, 22}, "pixelexplosion", 0.55);
    teilchen_spawn(foot - Vec2{0, 24}, boss ? 40 : 14, Color::hex("f2b94b"), boss ? 170 : 110);
    vfx_spawn(foot - Vec2{0, 18}, "seelenlichter", 0.42);
    vfx_spawn(foot - Vec2{0, 2}, "schockwelle", 0.3);
    if (st_.settings.fx) {
        vfx_spawn_pixel(foot - Vec2{0, 22}, "spawn/poof");
        // The gold text above appears even for zero gold, the coin sprites do not.
        if (gold > 0) {
            vfx_spawn_pixel(foot - Vec2{0, 12}, "spawn/coin-drop");
            vfx_spawn_pixel(foot - Vec2{0, 26}, "pickups/coin-spin");
        }
    }
}

// Powers do not go through a flight: texts, shakes and hit marks start with the signal, and the
// total appears as one number above the main target. The record added to powers is the drawing and
// carries no damage.
void ArenaFx::on_power_attack(int64_t hero_slot, const std::string& kind, int64_t total,
                              int64_t targets, int64_t /*hits*/) {
    const int key = int(hero_slot);
    power_aura_until[key] = st_.motion_time + 3.0;
    st_.lunge[key] = LUNGE_TIME;
    st_.lunge_len[key] = LUNGE_TIME;

    auto list = st_.port().foes();
    const int64_t focus = st_.port().focus_slot();
    // Brings the focused foe to the front and keeps the order of the rest, because the first
    // n_targets entries are treated as the ones hit. Slots 0, 1, 2, 3 with focus 2 become 2, 0, 1,
    // 3, so two targets are 2 and 0. An unmatched focus changes nothing.
    std::stable_partition(list.begin(), list.end(),
                          [focus](const sim::FoeRecord& f) { return f.slot == focus; });
    // With no foes left, slot 0 still supplies a place for the text and the effects.
    const int64_t main_slot = list.empty() ? 0 : list.front().slot;
    const Vec2 main_foot = st_.foe_pos(main_slot);
    const Vec2 hero_foot = st_.hero_pos(hero_slot);

    pop(hero_foot - Vec2{0, 86 * GROESSENFAKTOR}, tr(power_label(kind)), Color::hex("ff7a2b"), -1, 0, true, 0,
        PopLane::Power);
    pop(main_foot - Vec2{0, 84 * GROESSENFAKTOR}, compact(total), Color::hex("ff9a3b"), -1, 0, true, 0,
        PopLane::Power);

    const bool fxon = st_.settings.fx;
    const int n_targets = int(std::max<int64_t>(0, targets));
    if (fxon) {
        flash = 0.22;
        ring(main_foot - Vec2{0, 24}, 34, {1.0, 0.62, 0.2, 1}, 0.34);
        ring(hero_foot - Vec2{0, 30}, 16, {1.0, 0.85, 0.5, 1}, 0.26);
        teilchen_spawn(main_foot - Vec2{0, 24}, 18, {1.0, 0.72, 0.25, 1}, 110);
        bool boss_hit = false;
        if (boss_wave) {
            for (int i = 0; i < n_targets && i < int(list.size()); ++i) boss_hit = boss_hit || list[std::size_t(i)].is_boss;
        }
        shake(2.4, boss_hit && !is_beam_power(kind));
    }
    for (int i = 0; i < n_targets && i < int(list.size()); ++i) {
        const int fk = 1000 + int(list[std::size_t(i)].slot);
        st_.shakes[fk] = SHAKE_TIME;
        st_.hit_time[fk] = HIT_TIME;
    }
    // Texts, lunge, shakes and hit marks above also happen with effects off. The use count below
    // does not advance then, so the variants resume where they stopped.
    if (!fxon) return;

    // Counted per kind, with the value before the increase: the first use gives variant 0, then 1,
    // 2 and 0 again. The catalogue receives the full running number.
    const int64_t n = ability_uses[kind]++;
    PowerRecord p;
    p.variant = int(n % 3);
    p.kind = kind;
    p.spell_fx = SpellVfxCatalog::effect_for_power(kind, n);
    p.t = POWER_TIME;
    p.from = hero_foot.x;
    p.to = main_foot.x;
    p.targets = std::max(1, n_targets);
    power = p;
    powers.push_back(p);
    while (int(powers.size()) > POWER_MAX) powers.erase(powers.begin());

    if (const auto h = hero(hero_slot); h && h->class_id == "waechter")
        vfx_spawn(hero_foot, "goldkuppel", 1.0);
    const Vec2 impact_at = main_foot - Vec2{0, st_.treffer_hoehe(main_slot, 24)};
    if (kind == "iai") vfx_spawn(impact_at, "blitz", 0.22);
    if (kind == "nagi") vfx_spawn(impact_at, "windboe", 0.55);
    if (kind == "ameya") vfx_spawn(impact_at, "komet", 0.55);

    const int hit_count = std::max(1, n_targets);
    // Spreads effects over the foes hit and wraps round when there are fewer: indexes 0, 1, 2 on
    // two foes give the first, the second and the first again. An empty list would mean a modulo
    // by zero, so it returns the main spot early.
    auto target_foot = [&](int i) {
        if (list.empty()) return main_foot;
        return st_.foe_pos(list[std::size_t(i % int(std::min<std::size_t>(list.size(), std::size_t(hit_count))))].slot);
    };
    const std::string nach = kind == "feuer" || kind == "ameya" ? "nachglut" : kind == "frost" ? "nachfrost" : "";
    if (!nach.empty()) {
        // The second bound stops at the number of foes, so no foe gets the afterglow twice, but it
        // is at least 1, so an empty field still shows one at the main spot.
        for (int i = 0; i < hit_count && i < std::max<int>(1, int(list.size())); ++i)
            vfx_spawn(target_foot(i), nach, fx::NACH_ZEIT);
    }
    std::string komet;
    if (kind == "ameya" || kind == "feuer") komet = "fire_comet";
    else if (kind == "frost") komet = "ice_comet";
    else if (kind == "beam") komet = "lightning_strike";
    else if (kind == "nagi") komet = "wind_vortex";
    if (!komet.empty()) {
        const int count = kind == "ameya" ? 3 : 1;
        for (int i = 0; i < count; ++i) {
            // The three comets of "ameya" move 0, 18 and 36 to the left, so they stay apart even
            // when they share one target; they are also smaller than a single comet.
            komet_start(komet, target_foot(i) - Vec2{18.0 * i, 0}, -0.14 * i,
                        HERO_H * (count > 1 ? 1.25 : 1.45), false);
        }
    }
}

void ArenaFx::on_hero_leveled(int64_t slot, int64_t level) {
    const Vec2 foot = st_.hero_pos(slot);
    // The number goes in after the translation, so the catalogue text decides where it stands.
    pop(foot - Vec2{0, 84 * GROESSENFAKTOR}, fill(tr("LV %d"), std::to_string(level)), COL_CRIT);
    vfx_spawn(foot - Vec2{0, 24}, "levelring", 0.42);
}

// The newest flight aimed at this hero is taken as the blow that brought the hero down, hence the
// search from the back. It is marked, and the age starts at minus its remaining time, so the fall
// waits for the landing, where impact calls down_fx. Without such a flight the age stays 0 and the
// fall shows at once.
void ArenaFx::on_hero_downed(int64_t slot, double /*revive_seconds*/) {
    const int key = int(slot);
    st_.down_age[key] = 0.0;
    for (auto it = flug.rbegin(); it != flug.rend(); ++it) {
        if (it->hit.enemy && it->hit.key == key) {
            it->hit.down = true;
            st_.down_age[key] = -it->landing_in();
            break;
        }
    }
    // Ends an attack in progress, so that a downed hero does not go on lunging.
    st_.lunge.erase(key);
    st_.lunge_len.erase(key);
    if (st_.down_age[key] == 0.0) down_fx(slot);
}

void ArenaFx::down_fx(int64_t slot) {
    const Vec2 foot = st_.hero_pos(slot);
    cue("down", 0.5);
    pop(foot - Vec2{0, 84 * GROESSENFAKTOR}, tr("DOWN"), COL_HP_FOE);
    vfx_spawn(foot - Vec2{0, 20}, "frostsplitter", 0.28);
}

void ArenaFx::on_hero_revived(int64_t slot) {
    const Vec2 foot = st_.hero_pos(slot);
    st_.down_age.erase(int(slot));
    pop(foot - Vec2{0, 84 * GROESSENFAKTOR}, tr("UP"), COL_HP_HERO);
    vfx_spawn(foot - Vec2{0, 24}, "heilfunken", 0.32);
}

void ArenaFx::on_party_wiped() {
    wipe = 1.4;
    pop({240, 136 - 90 * GROESSENFAKTOR}, tr("PARTY WIPED"), COL_HP_FOE, -1, 0, false, 0, PopLane::Banner);
    vfx_spawn({240, 102}, "bildschirmrot", 0.42);
}

void ArenaFx::on_wave_started(const std::string& league_id, int64_t wave, bool boss,
                              int64_t /*foe_count*/) {
    const auto w = st_.port().world();
    const std::string key = league_id + ":" + std::to_string(wave);
    // The same league and wave as before, with neither boss nor mid-boss, means a further group
    // within the running wave. It keeps the remembered foe positions and facings and gets a dust
    // cloud at the right edge instead of the wave's opening effect. last_wave_key may be
    // overwritten only after this comparison.
    const bool follow_up = key == last_wave_key && !boss && !w.is_midboss;
    if (!follow_up) {
        // Removes the foes' entries, those from 1000 up, and leaves the heroes' alone. Old values
        // would otherwise pass to new foes that take over the same slots. erase returns the next
        // iterator, which keeps the loop valid.
        for (auto it = st_.foe_last_x.begin(); it != st_.foe_last_x.end();)
            it = it->first >= 1000 ? st_.foe_last_x.erase(it) : std::next(it);
        for (auto it = st_.foe_facing.begin(); it != st_.foe_facing.end();)
            it = it->first >= 1000 ? st_.foe_facing.erase(it) : std::next(it);
    }
    last_wave_key = key;
    boss_wave = boss;
    truhe_zeit = fx::TRUHE_ZEIT;
    const double fy = st_.foot_y();
    if (follow_up)
        vfx_spawn({STAGE_W - 4, fy}, "staubwolke", 0.42);
    else
        vfx_spawn({240, fy}, boss ? "bossrauch" : "wellenring", 0.36);
    constexpr double SHAKE_MAX = 5.5;
    if (boss) {
        shake(0.8 * SHAKE_MAX, false);
        pop({240, 136 - 50 * GROESSENFAKTOR}, tr("BOSS"), COL_HP_FOE, -1, 0, true, 22, PopLane::Banner);
    } else if (w.is_midboss) {
        shake(0.45 * SHAKE_MAX, false);
        const auto foes = st_.port().foes();
        // The banner takes the name of the first foe listed and falls back to "Champion" if there
        // is none or it has no name.
        const std::string name = foes.empty() || foes.front().name.empty() ? tr("Champion") : foe_name(foes.front().name);
        pop({240, 136 - 48 * GROESSENFAKTOR}, name, COL_GOLD, -1, 0, true, 19, PopLane::Banner);
    }
    const std::string& ev = w.encounter_event;
    // Wave key, encounter number and event together identify one announcement, for example
    // "forest:3:2:elite". A repeated signal for that encounter stays quiet, while the same event
    // in the next encounter is shown again. Boss waves skip it, which leaves the place to their
    // own banner.
    const std::string ev_key = key + ":" + std::to_string(w.encounter) + ":" + ev;
    if (!ev.empty() && !boss && ev_key != last_event_key) {
        last_event_key = ev_key;
        std::string text;
        Color c = COL_GOLD;
        if (ev == "hinterhalt") text = tr_key("Ambush!"), c = Color::hex("ff5a3a");
        else if (ev == "elite") text = tr_key("Elite!"), c = Color::hex("f5b62b");
        else if (ev == "beute") text = tr_key("Treasure spirit!"), c = Color::hex("6fe3ff");
        else if (ev == "ruhe") text = tr_key("Calm..."), c = Color::hex("9fd68a");
        pop({240, 136 - 46 * GROESSENFAKTOR}, text.empty() ? "" : tr(text), c, -1, 0, true, 16, PopLane::Banner);
    }
}

void ArenaFx::on_wave_cleared(const std::string&, int64_t, double, bool) {
    // Relies on the flag last set by on_wave_started or sync_from_world, not on the arguments, so
    // clearing an ordinary wave shows nothing.
    if (!boss_wave) return;
    pop({240, 136 - 50 * GROESSENFAKTOR}, tr("VICTORY"), COL_GOLD, -1, 0, true, 22, PopLane::Banner);
    vfx_spawn({240, 112}, "levelring", 0.42);
}

// Derives the same values as sync_from_world, but takes the index from the signal. last_wave_key
// stays as it is: the new league's id makes the next wave key differ, so that wave opens as a new
// one. The redraw comes last because it needs the new tint and fraction.
void ArenaFx::on_league_changed(const std::string& /*league_id*/, int64_t index) {
    const auto w = st_.port().world();
    bg = Color::hex(w.tint.empty() ? "161a16" : w.tint);
    league_index = index;
    ehre = st_.port().economy().honor;
    region_fraction = double(index) / double(std::max<int64_t>({1, w.league_count > 0 ? w.league_count : 5}));
    vfx_spawn({240, 108}, "ligaglanz", 0.36);
    if (hooks.redraw) hooks.redraw();
}

}  // namespace qv::view
