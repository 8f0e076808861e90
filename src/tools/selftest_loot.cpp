// Loot and item checks of the headless self-check: drops, equipping,
// selling and the saved inventory, the upgrade mark, bulk sales, the item
// kinds and the achievement counters; and the chain of further checks that
// runs after the loot check.
#include <algorithm>
#include <map>
#include <set>

#include "sim/core_door.h"
#include "tools/check_harness.h"
#include "tools/selftest.h"
#include "tools/selftest_arena.h"
#include "tools/tool_text.h"
#include "tools/trailer_check.h"

namespace qv::tools {

using sim::LootItem;
using sim::SimCore;

namespace {

// A piece as a drop makes it, with the core's next uid (a saved piece needs one).
LootItem piece(SimCore& k, const std::string& art, int64_t grad, double bonus, const std::string& held = {}) {
    // Only builds the piece; the caller puts it into the loot. The uid comes from the counter of
    // k, so the piece belongs into that core and no other.
    LootItem p;
    p.uid = k._allocate_loot_uid();
    p.art = art;
    p.grad = grad;
    p.bonus = bonus;
    p.held = held;
    return p;
}

// Kills a copy of the first foe, as a boss or as a normal foe.
void staged_kill(SimCore& k, bool boss) {
    // An empty field gets a wave first. If that brings no foe either, nothing is killed, and the
    // caller notices by the missing drop or counter.
    if (k.foes.empty()) k._spawn_wave();
    if (k.foes.empty()) return;
    // Working on a copy lets the boss mark be set without changing the foe that is already
    // fighting. The copy is appended, so its index is the size minus 1.
    sim::FoeRecord copy = k.foes.front();
    copy.is_boss = boss;
    k.foes.push_back(copy);
    k._kill_foe(static_cast<int64_t>(k.foes.size()) - 1);
}

int worn_by(const SimCore& k, const std::string& hero) {
    int n = 0;
    for (const LootItem& p : k.loot) n += p.held == hero ? 1 : 0;
    return n;
}

// An empty result means either that the hero wears nothing or that no row of the snapshot has this
// id.
std::string party_loot_art(const SimCore& k, const std::string& hero) {
    for (const sim::PartySnapshot& p : k.party_snapshot())
        if (p.hero_id == hero) return p.loot_art;
    return {};
}

}  // namespace

void _check_loot(SelftestRun& run) {
    ToolContext& c = run.c;
    // Everything below happens on a core of its own, so the player's running game keeps its loot
    // and gold. The stages share that core and build on each other, so their order matters.
    auto core = private_core(c.sim, 4251);
    SimCore& k = *core;
    if (k.party.empty()) {
        _check(c, "Fund: Truppe für den Test", false);
        return;
    }
    const std::string h = k.party[0].hero_id;
    _check(c, "Fund: Ablage startet leer", k.loot.empty());
    staged_kill(k, true);
    _check(c, strf("Fund: Boss hinterlässt ein Stück (%d)", static_cast<int>(k.loot.size())), k.loot.size() == 1);
    const std::string art = k.loot.empty() ? std::string() : k.loot[0].art;
    _check(c, strf("Fund: Stück hat eine Art (%s)", art.c_str()), art == "blade" || art == "guard" || art == "ki");
    const double bonus = k.loot.empty() ? 0.0 : k.loot[0].bonus;
    _check(c, strf("Fund: Stück bringt einen Bonus (%.2f)", bonus), bonus > 0.0);
    const std::size_t size = k.loot.size();
    // Compared with the size after the boss kill, so the check holds even if that earlier stage
    // left an unexpected number of pieces.
    staged_kill(k, false);
    _check(c, "Fund: normaler Gegner lässt nichts fallen", k.loot.size() == size);
    // Keeps index 0 valid for the stages below even when the boss dropped nothing. The piece is
    // then pinned to an unworn blade with 0.25, so the figures do not hang on what the drop
    // happened to be.
    if (k.loot.empty()) k.loot.push_back(piece(k, "blade", 0, 0.25));
    k.loot[0].art = "blade";
    k.loot[0].bonus = 0.25;
    k.loot[0].held.clear();
    k.stat_inputs_changed();
    const double d0 = k.hero_damage(k.party[0]);
    _check(c, "Fund: anlegen gelingt", k.lege_loot_an(0, h));
    const double d1 = k.hero_damage(k.party[0]);
    // A bonus of 0.25 must lift the damage by more than a fifth: from 100 it has to pass 120. The
    // gap between 1.2 and 1.25 leaves room for other terms and rounding.
    _check(c, strf("Fund: Klinge wirkt (%.0f → %.0f)", d0, d1), d1 > 1.2 * d0);
    // The && takes the piece off before the damage is read again. The comparison is exact, so
    // taking off must restore the old value without any remainder.
    _check(c, "Fund: abgelegt wirkt es nicht mehr", k.lege_loot_ab(0) && k.hero_damage(k.party[0]) == d0);
    k.lege_loot_an(0, h);
    // A guard joins the blade on the same hero. Pieces of different kinds do not push each other
    // off, hence the expected count of 2.
    k.loot.push_back(piece(k, "guard", 0, 0.1));
    k.stat_inputs_changed();
    k.lege_loot_an(static_cast<int64_t>(k.loot.size()) - 1, h);
    _check(c, strf("Fund: Klinge und Schild bleiben angelegt (%d)", worn_by(k, h)), worn_by(k, h) == 2);
    // The value must be read before the sale, since index 0 names a different piece afterwards.
    // The blade is still worn at this point, so the sale of a worn piece is covered too.
    const int64_t value = k.loot_wert(0);
    _check(c, strf("Fund: Verkaufswert ist positiv (%lld)", static_cast<long long>(value)), value > 0);
    const int64_t gold = k.gold;
    const std::size_t before_sale = k.loot.size();
    _check(c, "Fund: verkaufen gelingt", k.verkaufe_loot(0));
    _check(c, strf("Fund: Gold steigt um genau %lld", static_cast<long long>(value)), k.gold == gold + value);
    _check(c, "Fund: Stück ist aus der Ablage", k.loot.size() + 1 == before_sale);
    // All bearers are cleared first, so the ki piece is the one worn piece in the save and its
    // bearer can be checked without doubt.
    for (LootItem& p : k.loot) p.held.clear();
    k.loot.push_back(piece(k, "ki", 2, 0.2, h));
    k.stat_inputs_changed();
    {
        auto loaded = bare_core(c.sim);
        const bool ok = loaded->from_save(k.to_save());
        _check(c, "Fund: Spielstand lädt", ok);
        _check(c, strf("Fund: Ablage übersteht Speichern (%d)", static_cast<int>(loaded->loot.size())),
               ok && loaded->loot.size() == k.loot.size());
        // Searches by kind and bearer and not by index, so the check does not depend on the order
        // in which a load fills the loot.
        bool worn = false;
        for (const LootItem& p : loaded->loot) worn = worn || (p.art == "ki" && p.held == h);
        _check(c, "Fund: der Träger übersteht Speichern", ok && worn);
    }
    // With a single guard left, index 0 is known, and the party row must change from no kind at
    // all to "guard".
    k.loot.clear();
    k.loot.push_back(piece(k, "guard", 1, 0.12));
    k.stat_inputs_changed();
    const std::string art_before = party_loot_art(k, h);
    k.lege_loot_an(0, h);
    const std::string art_after = party_loot_art(k, h);
    _check(c, strf("Fund: Truppenzeile meldet die Art ('%s' → '%s')", art_before.c_str(), art_after.c_str()),
           art_before.empty() && art_after == "guard");
    {
        sim::StateJson image = k.to_save();
        // A number where an array belongs. The load has to answer false; an exception would end
        // the whole run here.
        image["loot"] = 0;
        auto loaded = bare_core(c.sim);
        _check(c, "Fund: `loot: 0` wird abgelehnt statt zu crashen", !loaded->from_save(image));
    }
    // Further checks run from this one, in the order of the list. A step without a function is
    // reported with its topic and what it lacks, so a gap shows up in the output.
    for (const SelftestStep& s : loot_chain()) {
        if (s.run)
            s.run(run);
        else
            skip_not_built(c, s.topic, s.missing);
    }
}

void _check_besser_markierung(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4251);
    SimCore& k = *core;
    k.loot.clear();
    // Every hero gets a weak blade, so a free piece is compared with something worn for whichever
    // hero is looked at.
    for (const auto& hero : k.party) k.loot.push_back(piece(k, "blade", 0, 0.05, hero.hero_id));
    // Index of the first free piece. With 3 heroes, 0 to 2 are worn, 3 is the blade with 0.3 and 4
    // the one with 0.02.
    const std::size_t strong = k.loot.size();
    k.loot.push_back(piece(k, "blade", 3, 0.3));
    k.loot.push_back(piece(k, "blade", 0, 0.02));
    k.stat_inputs_changed();
    std::vector<sim::LootView> view;
    {
        // The marks are worked out by the facade, which reads its live core. The swap puts the
        // private core there, and the narrow scope puts the old one back as soon as the view is
        // copied.
        const sim::CoreDoor::Swap swap(c.sim, k);
        view = c.sim.loot();
    }
    bool worn_marked = false;
    // The second bound protects against a view shorter than the loot; that case is then failed by
    // the size comparison below.
    for (std::size_t i = 0; i < strong && i < view.size(); ++i) worn_marked = worn_marked || view[i].besser;
    _check(c, "Besser: das getragene Stück ist nie markiert", view.size() == k.loot.size() && !worn_marked);
    _check(c, "Besser: das stärkere freie Stück ist markiert", view.size() > strong && view[strong].besser);
    // False also when the row is missing, which is why the check asks for the size once more.
    const bool weak = view.size() > strong + 1 && view[strong + 1].besser;
    _check(c, strf("Besser: das schwächere freie Stück leuchtet nicht (%s)", weak ? "true" : "false"),
           view.size() > strong + 1 && !weak);
}

void _check_sammelverkauf(SelftestRun& run) {
    ToolContext& c = run.c;
    {
        auto core = private_core(c.sim, 6611);
        SimCore& k = *core;
        k.loot.clear();
        // The four bonuses are all different and so serve as names to tell which pieces are left
        // after the sale.
        for (const double b : {0.06, 0.12, 0.2, 0.32}) k.loot.push_back(piece(k, "blade", 0, b));
        k.stat_inputs_changed();
        const int64_t gold = k.gold;
        // The indices refer to the loot before the sale. Removing 0 first and then 2 from the
        // shortened list would take 0.32 and leave 0.12 and 0.2; the right result is 0.12 and
        // 0.32.
        const int64_t sum = k.verkaufe_viele({0, 2});
        _check(c, strf("Sammelverkauf: zwei Stücke weg (%d übrig)", static_cast<int>(k.loot.size())), k.loot.size() == 2);
        std::vector<std::string> left;
        for (const LootItem& p : k.loot) left.push_back(strf("%.2f", p.bonus));
        _check(c, strf("Sammelverkauf: die RICHTIGEN bleiben übrig (%s)", join(left).c_str()),
               k.loot.size() == 2 && k.loot[0].bonus == 0.12 && k.loot[1].bonus == 0.32);
        _check(c, strf("Sammelverkauf: Gold steigt um die Summe (%lld)", static_cast<long long>(sum)),
               sum > 0 && k.gold == gold + sum);
    }
    // Two cores set up alike, so the sum of a plain sale can be compared with that of a sale
    // naming the same index twice.
    auto once = private_core(c.sim, 6611);
    auto twice = private_core(c.sim, 6611);
    for (SimCore* k : {once.get(), twice.get()}) {
        k->loot.clear();
        k->loot.push_back(piece(*k, "blade", 0, 0.06));
        k->loot.push_back(piece(*k, "blade", 0, 0.12));
        k->stat_inputs_changed();
    }
    const int64_t a = once->verkaufe_viele({0});
    const int64_t b = twice->verkaufe_viele({0, 0});
    // Equal sums show that the second 0 paid nothing, and the one remaining piece shows that it
    // did not take the neighbour that moved up to index 0.
    _check(c, strf("Sammelverkauf: doppelter Index zahlt nicht doppelt (%lld vs %lld)", static_cast<long long>(a),
                   static_cast<long long>(b)),
           a == b && twice->loot.size() == 1);
}

void _check_arten_einheitlich(SelftestRun& run) {
    ToolContext& c = run.c;
    std::vector<std::string> kinds(SimCore::ARTEN.begin(), SimCore::ARTEN.end());
    _check(c, strf("Arten: die Quelle nennt %d Achsen (%s)", static_cast<int>(kinds.size()), join(kinds).c_str()),
           kinds.size() >= 3);
    std::vector<std::string> clashes;
    // The inner loop starts behind i, so a pair is compared once and a kind is not compared with
    // itself.
    for (std::size_t i = 0; i < kinds.size(); ++i)
        for (std::size_t j = i + 1; j < kinds.size(); ++j) {
            const std::string name = SimCore::_kind_charm_word(kinds[i]);
            if (name == SimCore::_kind_charm_word(kinds[j]))
                clashes.push_back(kinds[i] + " und " + kinds[j] + " heissen beide „" + name + "\"");
        }
    _check(c, "Arten: jede Achse hat einen eigenen Anzeigenamen" + (clashes.empty() ? "" : " — " + join(clashes)),
           clashes.empty());
    auto core = private_core(c.sim, 4251);
    SimCore& k = *core;
    bool foreign_refused = false;
    int accepted = 0;
    if (!k.party.empty()) {
        // Plenty of cards for all kinds, so a refusal must come from the unknown name and not from
        // an empty stack.
        k.party[0].cards = 99;
        k.stat_inputs_changed();
        foreign_refused = !k.take_card(0, "gibtsnicht");
        for (const std::string& kind : kinds) accepted += k.take_card(0, kind) ? 1 : 0;
    }
    const int n = static_cast<int>(kinds.size());
    _check(c,
           strf("Arten: der Kern nimmt alle %d an und lehnt Unbekanntes ab (%d/%d, fremd abgelehnt: %s)", n, accepted, n,
                foreign_refused ? "true" : "false"),
           foreign_refused && accepted == n);
}

void _check_zaehler_steigen(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4252);
    SimCore& k = *core;
    if (k.party.empty()) {
        _check(c, "Zähler: Truppe für den Test", false);
        return;
    }
    const std::string h = k.party[0].hero_id;
    // The hero is put on his feet with ki at 1.0 and strikes once, which prepares the release by
    // hand. The counter is read before that release, as the check wants a rise of exactly 1.
    k.party[0].down = 0.0;
    k.party[0].ki = 1.0;
    k.stat_inputs_changed();
    k._hero_strike(0);
    int64_t released = k.power_released;
    _check(c, "Zähler: `power_released` steigt von Hand", k.release_power(0) && k.power_released == released + 1);
    released = k.power_released;
    k.party[0].ki = 1.0;
    k.stat_inputs_changed();
    k._hero_strike(0);
    // Runs one second past the automatic release, 5 s with the fallback of 4, with the hero
    // prepared as before. The power has time to go off by itself, and the counter must still stand
    // still.
    k.fast_forward(k.d.b("power/auto_release_seconds", 4.0) + 1.0);
    _check(c, "Zähler: `power_released` steigt NICHT von selbst (Abwesenheit zählt nicht)", k.power_released == released);
    k.party[0].cards = 1;
    k.stat_inputs_changed();
    const int64_t taken = k.cards_taken;
    _check(c, "Zähler: `cards_taken` steigt", k.take_card(0, "blade") && k.cards_taken == taken + 1);
    const int64_t found = k.loot_found;
    staged_kill(k, true);
    _check(c, "Zähler: `loot_found` steigt beim Boss", k.loot_found == found + 1);
    // A new drop is taken to lie at the end of the loot. Without any loot the index is -1, and the
    // checks below test for that before they use it.
    const int64_t newest = static_cast<int64_t>(k.loot.size()) - 1;
    _check(c, "Zähler: `loot_worn` steigt beim Anlegen", newest >= 0 && k.lege_loot_an(newest, h) && k.loot_worn >= 1);
    // Remembered before the piece is taken off. The counter is a high mark: if it reached 1, it
    // has to stay 1 with nothing worn.
    const int64_t worn = k.loot_worn;
    if (newest >= 0) k.lege_loot_ab(newest);
    _check(c, strf("Zähler: `loot_worn` ist ein Höchststand (%lld)", static_cast<long long>(k.loot_worn)),
           newest >= 0 && k.loot_worn == worn);
    std::vector<std::string> unknown;
    for (const sim::AchievementDef& def : k.d.achievement_defs()) {
        // Goals without a stat have no counter to look up. An unknown stat is listed once, however
        // many goals use it.
        if (def.stat.empty()) continue;
        const bool known = std::find(SimCore::STAT_NAMES.begin(), SimCore::STAT_NAMES.end(), def.stat) !=
                           SimCore::STAT_NAMES.end();
        if (!known && std::find(unknown.begin(), unknown.end(), def.stat) == unknown.end()) unknown.push_back(def.stat);
    }
    _check(c, "Zähler: jedes Ziel zeigt auf einen bekannten Zähler" + offenders("unbekannt", unknown), unknown.empty());
}

// The order is the order of the run, and the leading numbers follow it. Steps that need a live
// view go through view_step() with the name of what they need; others point straight at their
// check.
std::vector<SelftestStep> loot_chain() {
    return {
        {1, "Träger beim Laden", _check_traeger_beim_laden_erster_held, ""},
        {2, "Namen aus der Tabelle", _check_namen_kommen_aus_der_tabelle, ""},
        {3, "Prozent", step_prozent, ""},
        {4, "Offline nimmt nichts", _check_offline_nimmt_nichts, ""},
        {5, "Signale der Nachrechnung", _check_signale_der_nachrechnung, ""},
        {6, "Sicherungskopie", _check_sicherungskopie, ""},
        {7, "Kein Werkzeug schreibt", _check_kein_werkzeug_schreibt, ""},
        {8, "Einstellungen", _check_einstellungen, ""},
        {9, "Zahlen einheitlich", step_zahlen_einheitlich, ""},
        {10, "Ansagen", _check_ebrinths_ansagen, ""},
        {11, "Schadenszahlen im Bild", view_step("_check_schadenszahlen_im_bild", "Schadenszahlen im Bild", "the live arena checks"), ""},
        {12, "Overlays", view_step("_check_overlays_werden_geloescht", "Overlays", "the live arena checks"), ""},
        {13, "Arten", _check_arten_einheitlich, ""},
        {14, "Dojo-Gebäude", _check_jedes_dojo_gebaeude_wirkt, ""},
        {15, "Ausrüstungsplätze", _check_jeder_ausruestungsplatz_wirkt, ""},
        {16, "Heilwelle", _check_heilwelle, ""},
        {17, "Power", _check_alle_power_loesen_aus, ""},
        {18, "Besser", _check_besser_markierung, ""},
        {19, "Sammelverkauf", _check_sammelverkauf, ""},
        {20, "Startfenster", view_step("_check_startfenster", "Startfenster", "the live window checks"), ""},
        {21, "Trailerformat", [](SelftestRun& r) { _check_trailer_format(r.c); }, ""},
        {22, "Bilder normiert",
         [](SelftestRun& r) {
             // Filled in by whoever starts the self-check, so it is asked at run time. Without it
             // the step reports itself as not built instead of calling an empty function.
             if (r.env.foot_line_check)
                 r.env.foot_line_check(r.c);
             else
                 skip_not_built(r.c, "Bilder normiert", "the art asset checks");
         },
         ""},
    };
}

}  // namespace qv::tools

namespace qv::tools {

namespace {

// The save image without its time stamps, to compare states.
sim::StateJson image_without_time(SimCore& k) {
    // A save carries the moment it was made, at the top and again inside the replay checkpoint.
    // Left in, two images of an unchanged core could differ by the clock alone.
    sim::StateJson s = k.to_save();
    s.erase("saved_at");
    if (s.contains("replay_checkpoint") && s["replay_checkpoint"].is_object()) s["replay_checkpoint"].erase("saved_at");
    return s;
}

// Must stay in step with main_key(): one gives the value, the other the name of the same field.
// Any kind other than blade and guard is treated as ki in both.
double main_value(const sim::PartySnapshot& p, const std::string& kind) {
    if (kind == "blade") return p.damage;
    if (kind == "guard") return p.hp_max;
    return p.ki_rate;
}

const char* main_key(const std::string& kind) {
    if (kind == "blade") return "damage";
    if (kind == "guard") return "hp_max";
    return "ki_rate";
}

// Returns a copy, so the values read before equipping stay as they were when the core changes
// afterwards. Empty when the hero is not in the party.
std::optional<sim::PartySnapshot> party_view(const sim::SimAPI& facade, const std::string& hero) {
    for (const sim::PartySnapshot& p : facade.party())
        if (p.hero_id == hero) return p;
    return std::nullopt;
}

bool ends_with(const std::string& text, const std::string& tail) {
    // The size test comes first, because the subtraction is unsigned and would wrap for a text
    // shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void _check_equip_preview(SelftestRun& run) {
    ToolContext& c = run.c;
    // A facade of its own: its calls and signals act on the private core alone.
    sim::SimAPI facade(c.sim.env());
    facade.start();
    SimCore& k = sim::CoreDoor::live(facade);
    k.debug_reset(20260910);
    // The second hero is needed further down, where he asks for a piece that the first one wears.
    if (k.party.size() < 2) {
        _check(c, "Preview: zwei Helden für den Test", false);
        return;
    }
    const std::string h = k.party[0].hero_id;
    const std::vector<std::string> kinds = {"blade", "guard", "ki"};
    for (const std::string& kind : kinds) {
        // Three kinds against nothing, blade, guard and ki worn makes 12 rounds, three of which
        // replace a piece of the same kind.
        for (const std::string& worn : {std::string(), std::string("blade"), std::string("guard"), std::string("ki")}) {
            // Rebuilt in every round, so the candidate is at index 0 and the worn piece, if any,
            // behind it.
            k.loot.clear();
            k.loot.push_back(piece(k, kind, 2, 0.35));
            // Left unseen on purpose: a preview that marked the piece as seen would change the
            // saved image and be caught by the comparison.
            k.loot.back().seen = false;
            if (!worn.empty()) k.loot.push_back(piece(k, worn, 1, 0.2, h));
            // Level, cards, honor and dojo are moved off their starting values, so a preview that
            // left one of them out of its sum would miss the real result.
            k.party[0].level = 9;
            k.party[0].card_blade = 2;
            k.party[0].card_guard = 1;
            k.party[0].card_ki = 3;
            k.honor = 2;
            k.dojo_levels["halle"] = 3;
            k.stat_inputs_changed();
            const std::optional<sim::PartySnapshot> before = party_view(facade, h);
            // The order is fixed: view and image, then the preview, then the image again, and only
            // then the real equip. Equipping earlier would hide a change made by the query.
            const sim::StateJson image_before = image_without_time(k);
            const sim::EquipPreview p = facade.equip_preview(0, h);
            const bool unchanged = image_before == image_without_time(k);
            const char* key = main_key(kind);
            // Both sides must hold exactly one value, under the field that belongs to the kind.
            // This also guards the at() calls below, which would throw on a missing key.
            const bool shape = p.vorher.size() == 1 && p.nachher.size() == 1 && p.vorher.count(key) == 1 &&
                               p.nachher.count(key) == 1;
            // Only a worn piece of the same kind is given up, and the text then ends with the name
            // of that kind. A ki piece beside a worn blade must report no loss.
            const bool loses = worn == kind ? ends_with(p.verliert, SimCore::_kind_charm_word(kind)) : p.verliert.empty();
            const bool equipped = facade.equip_loot(0, h);
            const std::optional<sim::PartySnapshot> after = party_view(facade, h);
            // The values are compared without tolerance, so the preview has to arrive at the very
            // numbers the party shows after the real equip.
            const bool real = shape && before && after && p.vorher.at(key) == main_value(*before, kind) &&
                              p.nachher.at(key) == main_value(*after, kind);
            _check(c,
                   strf("Preview: %s replaces %s; %d values match real equip and query changes 0 state", kind.c_str(),
                        worn == kind ? worn.c_str() : "nothing", 1),
                   p.ok && p.grund.empty() && unchanged && shape && loses && equipped && real);
        }
    }
    // Builds on the last round of the loop, which leaves piece 0 on the first hero. The next two
    // blocks need it there.
    const std::string other = k.party[1].hero_id;
    {
        const sim::StateJson before = image_without_time(k);
        const sim::EquipPreview p = facade.equip_preview(0, other);
        const bool equipped = facade.equip_loot(0, other);
        _check(c, "Preview: another hero's item rejects preview and equip; 0 state changes",
               !p.ok && p.grund == "worn by another hero" && !equipped && before == image_without_time(k));
    }
    {
        const sim::EquipPreview p = facade.equip_preview(0, h);
        _check(c, "Preview: already worn rejects preview and equip",
               !p.ok && p.grund == "already worn" && !facade.equip_loot(0, h));
    }
    // Freed again, so that the refusals below come from the index or the hero and not from the
    // piece being worn. The index n is the first one past the end.
    k.loot[0].held.clear();
    k.stat_inputs_changed();
    const int64_t n = static_cast<int64_t>(k.loot.size());
    bool all_fail = true;
    for (const auto& [index, hero] : std::vector<std::pair<int64_t, std::string>>{{-1, h}, {n, h}, {0, "missing"}}) {
        // Preview and equip are both asked, since the two must refuse the same cases. A preview
        // that said yes to an impossible equip would mislead the player.
        all_fail = all_fail && !facade.equip_preview(index, hero).ok;
        all_fail = all_fail && !facade.equip_loot(index, hero);
    }
    _check(c, "Preview: invalid indices and absent hero reject preview and equip", all_fail);
    facade.equip_loot(0, h);
    // With ki at 0 before the strike, the ki after it is exactly the gain. The huge hp keeps the
    // foe alive, so no kill can mix into the measurement.
    k.party[0].ki = 0.0;
    if (!k.foes.empty()) k.foes[0].hp = 1'000'000'000'000.0;
    k.stat_inputs_changed();
    // Read after the equip and before the strike, so the rate shown already includes the worn ki
    // piece.
    const std::optional<sim::PartySnapshot> view = party_view(facade, h);
    const double rate = view ? view->ki_rate : 0.0;
    k._hero_strike(0);
    _check(c, strf("Preview: ki_rate equals real Ki gained by 1 strike (%.6f)", rate), rate > 0.0 && k.party[0].ki == rate);
}

}  // namespace qv::tools

namespace qv::tools {

void _check_unseen_loot(SelftestRun& run) {
    ToolContext& c = run.c;
    if (!run.env.battle_view) {
        skip_not_built(c, "Kiri", "the battle view");
        return;
    }
    // A facade and core of their own; the live facade points at the core
    // while the check runs, because the view reads the game through it.
    sim::SimAPI facade(c.sim.env());
    facade.start();
    SimCore& k = sim::CoreDoor::live(facade);
    k.debug_reset(4251);
    // Declared before the view and the connections, so it is undone after them: first the slots
    // disconnect, then the view goes, and last the live core returns.
    const sim::CoreDoor::Swap swap(c.sim, k);
    std::unique_ptr<BattleViewProbe> view = run.env.battle_view(c.sim);
    // Logs of the signals: C takes the unseen counts reported, K the grades of kept pieces, and G
    // the unseen count at the moment gold changed. The checks compare whole sequences, so an extra
    // signal fails as well.
    std::vector<int64_t> C, K, G;
    auto c1 = facade.loot_seen_changed.connect_scoped([&C](int64_t n) { C.push_back(n); });
    auto c2 = facade.loot_kept.connect_scoped([&K, &view](int64_t grade, int64_t slot) {
        K.push_back(grade);
        view->on_loot_kept(grade, slot);
    });
    // Notes the state of the core and not the gold. This shows whether the unseen count was
    // already settled when listeners heard about the money.
    auto c3 = facade.gold_changed.connect_scoped([&G, &k](int64_t, int64_t) { G.push_back(k.unseen_loot()); });
    // The view gets the offline report through the signal, as in the game, so its single effect
    // can be counted after the catch-up.
    auto c4 = facade.offline_progress_ready.connect_scoped([&view](const sim::StateJson& r) { view->on_offline_loot(r); });
    using V = std::vector<int64_t>;
    const auto clear_all = [&] {
        C.clear();
        K.clear();
        G.clear();
        view->clear_seals();
    };
    // Changes a copy of the balance data and hands it back whole. Other sections stay as they
    // were, and a missing inventory entry is created by the access.
    const auto set_inventory = [&k](const std::function<void(sim::Json&)>& change) {
        sim::Json b = k.d.balance();
        change(b["inventory"]);
        k.d.set_balance(std::move(b));
    };

    k._beute(false);
    _check(c, "Kiri: no drop means 0 unseen and 0 effects",
           k.unseen_loot() == 0 && C.empty() && K.empty() && view->seals() == 0);
    // Goes through a full boss kill once. The later drops call _beute() directly, as only the loot
    // itself matters there.
    staged_kill(k, true);
    const std::vector<sim::LootView> lv = facade.loot();
    _check(c, "Kiri: retained drop means 1 unseen and 1 effect",
           k.unseen_loot() == 1 && C == V{1} && K.size() == 1 && view->seals() == 1 && !lv.empty() && !lv[0].seen);
    // C keeps growing over the next checks: {1}, {1, 0}, {1, 0, 1}, {1, 0, 1, 0}. Clearing it in
    // between would break the comparisons.
    facade.mark_loot_seen();
    _check(c, "Kiri: marking means 0 unseen", k.unseen_loot() == 0 && C == (V{1, 0}));
    facade.mark_loot_seen();
    _check(c, "Kiri: marking twice emits no extra change", C == (V{1, 0}));
    k._beute(true);
    _check(c, "Kiri: later drop means 1 unseen", k.unseen_loot() == 1 && C == (V{1, 0, 1}));
    // Index 1 is the new, unseen piece; index 0 was marked before. Selling the seen one as well
    // afterwards empties the loot for the stage without space.
    facade.sell_loot(1);
    _check(c, "Kiri: selling unseen means 0 unseen", k.unseen_loot() == 0 && C == (V{1, 0, 1, 0}));
    facade.sell_loot(0);
    set_inventory([](sim::Json& inv) {
        inv["slots"] = 0;
        inv["stash_slots"] = -24;  // the stash holds stash_slots + 24
    });
    clear_all();
    const int64_t found = k.loot_found;
    k._beute(true);
    // G has to be exactly {0}: gold changed once, and at that moment no unseen piece was counted,
    // not even for an instant before the sale.
    _check(c, "Kiri: auto-sale counts the drop but creates 0 unseen and 0 effects",
           k.loot_found == found + 1 && k.loot.empty() && k.unseen_loot() == 0 && C.empty() && K.empty() &&
               view->seals() == 0 && G == V{0});
    // One slot and no stash, so a second drop has to compete with the first. The weights leave
    // only the grade at index 3, which makes the grade of every drop certain.
    set_inventory([](sim::Json& inv) {
        inv["slots"] = 1;
        if (inv.contains("grades") && inv["grades"].is_array())
            for (std::size_t i = 0; i < inv["grades"].size(); ++i) inv["grades"][i]["weight"] = i == 3 ? 1.0 : 0.0;
    });
    // The random state is kept and set back, so the second drop is rolled exactly like the first.
    // The first one is marked as seen in between, so the 1 that follows can only come from the
    // replacement.
    const int64_t rng_state = k.rng.state();
    k._beute(true);
    k.mark_loot_seen();
    k.rng.set_state(rng_state);
    clear_all();
    k._beute(true);
    _check(c, "Kiri: equal replacement stays unseen and Ancient",
           k.unseen_loot() == 1 && C == V{1} && K == V{3} && view->seals() == 1 && view->ancient_seals() == 1);
    C.clear();
    K.clear();
    // One unseen piece takes the place of another. The count stays 1, so C must stay empty, while
    // the view still needs its signal for the new piece.
    k._beute(true);
    _check(c, "Kiri: unseen replacement keeps count 1 and still emits its effect",
           k.unseen_loot() == 1 && C.empty() && K == V{3});
    // Saved while the piece is unseen. The cases below with a removed or malformed mark start from
    // this same image, so it must not be taken after mark_loot_seen().
    sim::StateJson S = k.to_save();
    {
        const bool version = S.contains("version") && S["version"] == 2;
        const bool loaded = k.from_save(S);
        _check(c, "Kiri: unseen survives save version 2", version && loaded && k.unseen_loot() == 1);
    }
    k.mark_loot_seen();
    {
        const bool loaded = k.from_save(k.to_save());
        _check(c, "Kiri: seen survives saving", loaded && k.unseen_loot() == 0);
    }
    {
        sim::StateJson old = S;
        // A save without the mark counts as seen; otherwise a player would find the whole old
        // collection flagged as new.
        if (old.contains("loot") && old["loot"].is_array())
            for (auto& p : old["loot"]) p.erase("seen");
        const bool loaded = k.from_save(old);
        _check(c, "Kiri: old save without seen loads with 0 unseen",
               loaded && k.unseen_loot() == 0 && !k.loot.empty() && k.loot[0].seen);
    }
    {
        sim::StateJson odd = S;
        // A string and not a boolean. Anything but a real boolean falls back to seen, so the word
        // "false" does not make the piece unseen.
        if (odd.contains("loot") && odd["loot"].is_array() && !odd["loot"].empty()) odd["loot"][0]["seen"] = "false";
        const bool loaded = k.from_save(odd);
        _check(c, "Kiri: malformed seen defaults to seen", loaded && k.unseen_loot() == 0);
    }
    k.debug_reset(4251);
    // Space for all three drops, so none of them is sold on the spot or replaces another.
    set_inventory([](sim::Json& inv) {
        inv["slots"] = 24;
        inv["stash_slots"] = 48;
    });
    C.clear();
    for (int i = 0; i < 3; ++i) k._beute(true);
    // Index 2 is named twice but leaves once. From 3 unseen pieces 1 remains, reported in a single
    // step from 3 to 1 and not once per piece.
    facade.sell_loot_many({0, 2, 2});
    _check(c, "Kiri: bulk sale counts remaining unseen once", k.unseen_loot() == 1 && C == (V{1, 2, 3, 1}));

    k.debug_reset(4251);
    if (!k.foes.empty()) {
        // A boss on the edge of death makes sure that the catch-up finds loot early; without any
        // the last checks would have nothing to count.
        k.foes[0].is_boss = true;
        k.foes[0].hp = 0.001;
    }
    // Moves the last save 120 seconds into the past, which is the absence the catch-up works off.
    k._last_saved_unix = c.sim.env().clock.unix_seconds() - 120;
    clear_all();
    k.apply_offline_progress(1, -1.0, 100);
    int chunks = 1;
    bool silent = C.empty() && K.empty() && view->seals() == 0;
    // The limit ends the loop if the rest never reaches 0; the check of offline_rest() below then
    // fails. Silence is tested before every further chunk, as the last one may report the result.
    while (k.offline_rest() > 0.0 && chunks < 10000) {
        silent = silent && C.empty() && K.empty() && view->seals() == 0;
        k.offline_weiter(1, 100);
        ++chunks;
    }
    // K is asked once more after the last chunk, because loot_kept must not fire at any point of a
    // catch-up, while C and the seal may now appear.
    _check(c, strf("Kiri: catch-up chunks stay silent (%d chunks)", chunks), chunks >= 1 && silent && K.empty());
    const sim::StateJson R = facade.last_offline_report();
    const int64_t unseen = k.unseen_loot();
    // -1 stands for a missing or mistyped entry. It cannot equal the unseen count, which has to be
    // above 0.
    const int64_t kept = R.is_object() && R.contains("loot_kept") && R["loot_kept"].is_number()
                             ? R["loot_kept"].get<int64_t>()
                             : -1;
    _check(c, "Kiri: catch-up counts retained loot and produces exactly 1 effect",
           k.offline_rest() == 0.0 && unseen > 0 && kept == unseen && C == V{unseen} && view->seals() == 1);
    // The same report is handed to the view a second time after the loot was looked at. It must go
    // by what is still unseen and not by the number in the report.
    k.mark_loot_seen();
    view->clear_seals();
    view->on_offline_loot(R);
    _check(c, "Kiri: viewed offline loot produces no stale effect", view->seals() == 0);
}

}  // namespace qv::tools

#include "tools/source_scan.h"

namespace qv::tools {

void _check_ziele_zaehlen_auf_echten_feldern(SelftestRun& run) {
    ToolContext& c = run.c;
    if (!run.env.source_root) return;  // a packaged build has no sources: nothing printed
    // The counters are read from the text of the core's source, so the goals are held against the
    // fields that are really there and not against a second list.
    const std::optional<std::string> text = source_text(*run.env.source_root, "sim_core");
    const std::vector<std::string> known = text ? known_counters(*text) : std::vector<std::string>{};
    _check(c, strf("Ziele: Zählfelder im Kern gefunden (%d)", static_cast<int>(known.size())), known.size() >= 10);
    // With fewer than 10 counters the search has failed, and nearly every goal below would be
    // named unreachable for the wrong reason.
    if (known.size() < 10) return;
    int counted = 0;
    std::vector<std::string> unreachable, used;
    if (const auto file = c.sim.env().data.read_text("data/achievements.json")) {
        const std::optional<sim::StateJson> j = plain_json(*file);
        const sim::StateJson list = j && j->is_object() && j->contains("achievements") && (*j)["achievements"].is_array()
                                        ? (*j)["achievements"]
                                        : sim::StateJson::array();
        for (const auto& e : list) {
            if (!e.is_object() || !e.contains("stat") || !e["stat"].is_string()) continue;
            const std::string stat = e["stat"].get<std::string>();
            if (stat.empty()) continue;
            ++counted;
            // Keeps a stat once, in the order of the file, so the play-through prints one line per
            // counter even when several goals share it.
            if (std::find(used.begin(), used.end(), stat) == used.end()) used.push_back(stat);
            if (std::find(known.begin(), known.end(), stat) == known.end()) {
                const std::string id = e.contains("id") && e["id"].is_string() ? e["id"].get<std::string>() : "?";
                unreachable.push_back(id + " → '" + stat + "'");
            }
        }
    }
    _check(c,
           strf("Ziele: alle %d zählen auf einem echten Feld", counted) +
               (unreachable.empty() ? "" : strf(" — UNERREICHBAR (%d): ", static_cast<int>(unreachable.size())) + join(unreachable)),
           counted > 0 && unreachable.empty());
    // A goal on an unknown counter cannot be raised by playing, so the play-through starts only
    // when all names are known.
    if (!unreachable.empty()) return;

    // A play-through that should raise every counter an achievement uses.
    auto core = bare_core(c.sim);
    SimCore& k = *core;
    {
        sim::Json b = k.d.balance();
        // Replaces the whole section and does not merge into it. A wave then takes one encounter,
        // so waves pass quickly. It is set before debug_reset(), so the fresh game starts with it.
        b["progression"] = sim::Json{{"encounters_per_wave", 1}};
        k.d.set_balance(std::move(b));
    }
    k.debug_reset(20260820);
    // Enough gold that no purchase fails for its price. The counters are noted after this line and
    // before the first purchase, so every later rise is visible.
    k.gold = 100'000'000;
    std::map<std::string, int64_t> before;
    for (const std::string& s : used) before[s] = k._stat(s);
    k.buy_equipment("blade");
    k.upgrade_dojo("schmiede");
    k.recruit_next_hero();
    if (!k.party.empty()) {
        k.party[0].cards = 1;
        k.stat_inputs_changed();
        k.take_card(0, "blade");
        // The strike with ki at 1.0 comes before the release, as in _check_zaehler_steigen().
        k.party[0].ki = 1.0;
        k.stat_inputs_changed();
        k._hero_strike(0);
        k.release_power(0);
    }
    staged_kill(k, true);
    if (!k.loot.empty() && !k.party.empty()) k.lege_loot_an(static_cast<int64_t>(k.loot.size()) - 1, k.party[0].hero_id);
    // Longer than a minute, so a counter in whole minutes of play can rise by at least 1.
    k.fast_forward(75.0);
    k.league = 0;
    // One past the last wave of a league: with 10 waves this is 11. _next_wave() is taken over
    // that edge twice, from the first league and from the last, where no higher one follows.
    k.wave = k.waves_per_league() + 1;
    k._next_wave();
    const sim::Json& leagues = k.d.leagues();
    // max() keeps an empty list at 0, as its size minus 1 would give the league -1.
    const int64_t last = leagues.contains("leagues") && leagues["leagues"].is_array()
                             ? std::max<int64_t>(0, static_cast<int64_t>(leagues["leagues"].size()) - 1)
                             : 0;
    k.league = last;
    k.wave = k.waves_per_league() + 1;
    k._next_wave();
    k.gold = 1'000'000'000;
    // Healing needs wounded heroes and reviving needs one who is out, so both states are staged
    // before the calls that count them.
    for (auto& h : k.party) h.hp = k.hero_hp_max(h) / 2.0;
    k.stat_inputs_changed();
    k.use_heal_wave();
    if (!k.party.empty()) {
        k.party[0].out = true;
        k.stat_inputs_changed();
        k.revive_hero(0);
    }
    k.buy_auto_revives(1);
    // Stats the steps above are meant to raise. A goal on a new counter needs both a step in the
    // play-through and an entry here; without the entry it is listed at the end and fails the last
    // check.
    static const std::set<std::string> raisable = {
        "kills",        "waves",          "honor",      "gold_earned",      "power_attacks",
        "power_released", "cards_taken",  "loot_found", "loot_worn",        "equipment_total",
        "heroes",       "playtime_minutes", "level_max", "dojo_total",      "party_size",
        "heal_uses",    "revive_uses",    "auto_revives", "best_league"};
    std::vector<std::string> outside;
    for (const std::string& s : used) {
        if (raisable.count(s) == 0) {
            outside.push_back(s);
            continue;
        }
        // Must be truly higher than before, so a counter that merely starts above 0 does not pass.
        const int64_t after = k._stat(s);
        _check(c,
               strf("Ziele: `%s` waechst im Spiel (%lld -> %lld)", s.c_str(), static_cast<long long>(before[s]),
                    static_cast<long long>(after)),
               after > before[s]);
    }
    std::sort(outside.begin(), outside.end());
    _check(c, strf("Ziele: %d Zaehlfelder hier nicht ausloesbar", static_cast<int>(outside.size())) +
                  (outside.empty() ? "" : " — " + join(outside)),
           outside.empty());
}

}  // namespace qv::tools
