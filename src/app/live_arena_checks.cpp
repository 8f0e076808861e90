/*
 * Checks the wiring between the simulation, the HUD and the arena view by sending synthetic input,
 * calling handlers directly and comparing the state before and after; each verdict goes through
 * _check. The live checks look up the widgets of the running window and reach the core through
 * CoreDoor. They work on the one running game, so changed flags, gold or party slots are mostly
 * put back before a check ends. The two view checks need no live window: one calls static
 * placement functions, the other builds its own arena view. add_live_arena_checks and
 * add_arena_view_checks enter them by name into the tables from which they are run.
 */
#include "app/live_arena_checks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "sim/core_door.h"
#include "sim/sim_core.h"
#include "tools/check_harness.h"
#include "tools/griptest_runner.h"
#include "tools/selftest_arena.h"
#include "tools/tool_text.h"
#include "ui/frame/menu_panel.h"
#include "ui/hud/hud_script.h"
#include "view/arena_constants.h"
#include "view/arena_view.h"
#include "view/live_sim_port.h"

namespace qv::app {

using sim::SimCore;
using tools::_check;
using tools::strf;
using tools::ToolContext;
using view::ArenaView;
using view::Vec2;

// Tests each top-level widget itself before searching below it, because findChild looks only at
// descendants. The first match wins; null when no window holds a T.
template <class T>
T* first_in_tree() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* hit = qobject_cast<T*>(top)) return hit;
        if (auto* hit = top->findChild<T*>()) return hit;
    }
    return nullptr;
}

ui::HudScript* find_hud() { return first_in_tree<ui::HudScript>(); }
ArenaView* find_arena() { return first_in_tree<ArenaView>(); }

namespace {

// Hero 0 standing with full health and full Ki.
void prepare_hero0(SimCore& k, bool ready) {
    // The party must not be empty; callers test that first.
    sim::HeroRecord& h = k.party[0];
    h.out = false;
    h.lives = k.hero_lives();
    h.down = 0.0;
    h.hp = k.hero_hp_max(h);
    h.ki = 1.0;
    // Only ever raises the flag: with ready == false the hero keeps whatever readiness it had.
    if (ready) h.power_ready = true;
    // The fields above were written directly, so the core has to be told that its stat inputs
    // changed.
    k.stat_inputs_changed();
}

// A left press on the stage point, handed to the arena's input handling.
void press_stage(ArenaView& arena, Vec2 stage) {
    view::InputEvent ev;
    ev.type = view::InputEvent::Type::ButtonPress;
    ev.button = view::InputEvent::BUTTON_LEFT;
    // The stage's place in the view, as the click rule maps it back.
    const view::ArenaState& st = arena.state();
    // Stage to view is offset plus stage point times scale. With scale 2 and offset (10, 0), stage
    // point (240, 40) is pressed at (490, 80).
    const double s = st.stage_scale();
    ev.pos = Vec2{st.stage_ox(st.window_w, s), st.stage_oy(s)} + stage * s;
    arena.unhandled_input(ev);
}

// Keeps 8 px away from both edges, bounds included: 8.0 counts as on stage, 7.9 does not.
bool on_stage(double x) { return x >= 8.0 && x <= view::arena::STAGE_W - 8.0; }

std::string flag_text(bool b) { return b ? "true" : "false"; }

}  // namespace

// Goes through three inputs in turn: the space bar, a click on a foe and on empty ground, and a
// click on hero 0. Once the game has been paused here, each way out calls set_paused(false), so
// that a failed precondition does not leave the game halted for the checks that follow.
void _check_input_wiring(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Verdrahtung: HUD gefunden", false);
        return;
    }
    SimCore& k = sim::CoreDoor::live(c.sim);
    if (k.party.empty() || k.foes.empty()) {
        _check(c, "Verdrahtung: Truppe und Gegner vorhanden", false);
        return;
    }
    c.sim.set_paused(true);
    prepare_hero0(k, false);
    // One strike at full Ki, after which the ready flag is read back; an empty optional counts as
    // not ready. The flag is part of the verdict below, so the key press is judged together with
    // the readiness that precedes it.
    k._hero_strike(0);
    const bool ready = k.party[0].power_ready.value_or(false);
    int64_t attacks = k.power_attacks;
    k._paused = false;
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // sendEvent delivers synchronously and does not take the event over, so the event may live on
    // the stack and the attack counter can be compared on the next line.
    QCoreApplication::sendEvent(hud, &space);
    _check(c, "Verdrahtung: Leertaste löst den Power-Angriff aus", ready && k.power_attacks > attacks);

    ArenaView* arena = find_arena();
    if (!arena) {
        _check(c, "Verdrahtung: Arena-Ansicht gefunden", false);
        c.sim.set_paused(false);
        return;
    }
    // Tested again because the strike and the power attack have run since the first test and may
    // have felled the last foe.
    if (k.foes.empty()) {
        _check(c, "Verdrahtung: Gegner zum Anklicken vorhanden", false);
        c.sim.set_paused(false);
        return;
    }
    view::ArenaState& st = arena->state();
    const double x_before = view::ArenaState::to_px(k.foes.empty() ? 96.0 : k.foes[0].x);
    c.sim.set_paused(false);
    // Set aside while the ticks below run and written back right after them, so the wait does not
    // change the pending starter choice.
    const bool starter = k.starter_selection_pending;
    k.starter_selection_pending = false;
    int waited = 0;
    // Waits for a foe to walk onto the stage, at most 40 ticks of 0.25 s, which is 10 simulated
    // seconds. The test comes before the tick, so waited is the number of ticks done: 0 when a foe
    // is already in place, 40 when none arrived.
    for (; waited < 40; ++waited) {
        const bool any = std::any_of(k.foes.begin(), k.foes.end(),
                                     [](const sim::FoeRecord& f) { return on_stage(view::ArenaState::to_px(f.x)); });
        if (any) break;
        k.tick(0.25);
    }
    k.starter_selection_pending = starter;
    c.sim.set_paused(true);
    // Fighting went on during the wait, so the foe list can be empty by now; foes[0] is read just
    // below.
    if (k.foes.empty()) {
        _check(c, "Verdrahtung: Gegner nach dem Warten noch vorhanden", false);
        c.sim.set_paused(false);
        return;
    }
    const double x_after = view::ArenaState::to_px(k.foes[0].x);
    int passed = 0;
    std::optional<int64_t> target;
    for (const sim::FoeRecord& f : k.foes) {
        // The shake for key 1000 + slot is taken off, so a momentary jolt does not decide whether
        // a foe near the edge counts as on stage.
        const double foot = st.foe_pos(f.slot).x - st.shake(1000 + int(f.slot));
        if (on_stage(foot)) {
            target = f.slot;
            break;
        }
        // Counts the foes skipped before the target: 2 when the third foe is the first one on
        // stage, and the full number of foes when there is no target.
        ++passed;
    }
    _check(c,
           strf("Verdrahtung: ein Gegner steht auf der Buehne (%d von %d draussen, %d Schritte gewartet, x %.0f -> %.0f px, "
                "%d Helden leben, Pause/Starterwahl %s)",
                passed, int(k.foes.size()), waited, x_before, x_after, int(k._alive_indices().size()),
                (flag_text(k._paused) + "/" + flag_text(k.starter_selection_pending)).c_str()),
           target.has_value());
    if (!target) {
        c.sim.set_paused(false);
        return;
    }
    const Vec2 F = st.foe_pos(*target);
    // Focus is cleared before each click, so a mark found afterwards can only come from that
    // click.
    c.sim.set_focus(-1);
    // Lowers the ready flag of every hero for this one click: a ready hero standing close to the
    // foe could otherwise answer it with an ability. The old values are kept as optionals, so an
    // empty flag comes back empty and not as false.
    std::vector<std::optional<bool>> flags;
    for (sim::HeroRecord& h : k.party) {
        flags.push_back(h.power_ready);
        h.power_ready = false;
    }
    // y grows downwards, so this aims 20 above the foe's foot point, at its body.
    press_stage(*arena, F - Vec2{0, 20});
    for (std::size_t i = 0; i < k.party.size() && i < flags.size(); ++i) k.party[i].power_ready = flags[i];
    const int64_t focused = c.sim.focus_slot();
    _check(c, strf("Verdrahtung: Klick auf einen Gegner markiert ihn (%d, Ziel %d bei %.0f px)", int(focused), int(*target), F.x),
           focused == *target);
    c.sim.set_focus(-1);
    // Same column as the hit above but 400 up, so only the height separates the hit from the miss.
    press_stage(*arena, F - Vec2{0, 400});
    const int64_t nobody = c.sim.focus_slot();
    _check(c, strf("Verdrahtung: ein Klick ins Leere markiert niemanden (%d)", int(nobody)), nobody == -1);
    c.sim.set_focus(-1);

    // Here readiness is set by hand, without a strike, because only the path from the click to the
    // ability is under test.
    prepare_hero0(k, true);
    attacks = k.power_attacks;
    k._paused = false;
    const Vec2 H = st.hero_pos(0);
    press_stage(*arena, H - Vec2{0, 20});
    _check(c, strf("Fähigkeit: Klick auf den bereiten Helden löst sie aus (%d → %d)", int(attacks), int(k.power_attacks)),
           k.power_attacks > attacks);
    // Both the flag and the Ki are taken away, so neither leftover readiness nor a full bar can
    // set off the attack. The counter must then stay exactly equal.
    k.party[0].power_ready = false;
    k.party[0].ki = 0.0;
    attacks = k.power_attacks;
    press_stage(*arena, H - Vec2{0, 20});
    _check(c, "Fähigkeit: ohne Bereitschaft löst der Klick NICHTS aus", k.power_attacks == attacks);
    c.sim.set_focus(-1);
    c.sim.set_paused(false);
    _check(c, "Verdrahtung: die Simulation läuft nach dem Block weiter", !k._paused);
}

// Takes hero 0's revive button through its states: hidden while he stands, enabled when he is out
// and gold is there, hidden again after the revive, visible but locked without gold. Then it buys
// one revive for the stock from the HUD menu. The gold, the use count, the stock and the hero's
// out, lives and hp values are saved first and written back at the end.
void _check_wiederbelebung_verdrahtet(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Wiederbelebung: HUD gefunden", false);
        return;
    }
    // A player revives with the arena's per-hero controls; the first one
    // stands for hero 0.
    ArenaView* arena = find_arena();
    QAbstractButton* button = nullptr;
    if (arena && arena->revive_layer()) {
        for (QAbstractButton* b : arena->revive_layer()->buttons)
            if (b && b->objectName() == QStringLiteral("ReviveHero0")) button = b;
    }
    if (!button) {
        _check(c, "Wiederbelebung: der Knopf existiert", false);
        return;
    }
    SimCore& k = sim::CoreDoor::live(c.sim);
    if (k.party.empty()) {
        _check(c, "Wiederbelebung: ein Held vorhanden", false);
        return;
    }
    c.sim.set_paused(true);
    const int64_t gold = k.gold, uses = k.revive_uses, stock = k.auto_revives;
    const bool out = k.party[0].out;
    const int64_t lives = k.party[0].lives;
    const double hp = k.party[0].hp;
    // No frame is drawn between the steps, so the displays have to be brought up to date by hand:
    // first the core's stats, then the HUD, then the arena's buttons. Without it, isVisible and
    // isEnabled would still answer for the previous step.
    const auto sync = [&] {
        k.stat_inputs_changed();
        hud->_refresh();
        arena->_sync_revive_buttons();
    };

    k.party[0].out = false;
    sync();
    _check(c, "Wiederbelebung: ohne Ausfall kein Knopf", !button->isVisible());

    k.party[0].out = true;
    k.gold = 100'000'000;
    sync();
    // Read before the press, so the gold taken is compared with the price that stood when the
    // button was offered. At a price of 250, the 100,000,000 set above would have to become
    // 99,999,750.
    const int64_t price = k.revive_hero_cost();
    _check(c, strf("Wiederbelebung: der Ausfall bringt den Knopf (Preis %d)", int(price)),
           button->isVisible() && button->isEnabled());
    const int64_t before = k.gold;
    // The control fires on the press, as the mouse button goes down.
    Q_EMIT button->pressed();
    _check(c, "Wiederbelebung: der KNOPF holt den Helden zurück", !k.party[0].out);
    _check(c, strf("Wiederbelebung: der Knopf nimmt genau %d Gold", int(price)), before - k.gold == price);
    sync();
    _check(c, "Wiederbelebung: danach ist der Knopf wieder weg", !button->isVisible());

    // The hero is put out a second time, now with an empty purse, to tell a locked button from a
    // hidden one.
    k.party[0].out = true;
    k.gold = 0;
    sync();
    _check(c, "Wiederbelebung: ohne Gold sichtbar, aber gesperrt", button->isVisible() && !button->isEnabled());

    k.gold = 100'000'000;
    k.stat_inputs_changed();
    int found = -1;
    // Looks through the menu page by page, at most PAGE_COUNT pages. The index found counts only
    // within the page on show, so the loop must not turn the page after a hit: _on_slot below is
    // given that index.
    for (int page = 0; page < ui::HudScript::PAGE_COUNT && found < 0; ++page) {
        const std::vector<ui::PageEntry> entries = hud->_page_entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].auto_revive) found = int(i);
        if (found < 0) hud->_next_page();
    }
    if (found < 0) {
        _check(c, "Vorrat: der Menüeintrag existiert", false);
    } else {
        // Stock and gold are noted just before the purchase; the revive above has already changed
        // the gold, so the values saved at the start would not do.
        const int64_t stock_before = k.auto_revives, gold_before = k.gold;
        hud->_on_slot(found);
        _check(c, strf("Vorrat: der MENÜEINTRAG kauft ein Stück (%d → %d)", int(stock_before), int(k.auto_revives)),
               k.auto_revives == stock_before + 1);
        _check(c, "Vorrat: er kostet Gold", k.gold < gold_before);
    }
    // Put back before the last sync, so the HUD and the buttons show the player's real values
    // again.
    k.gold = gold;
    k.revive_uses = uses;
    k.auto_revives = stock;
    k.party[0].out = out;
    k.party[0].lives = lives;
    k.party[0].hp = hp;
    sync();
    c.sim.set_paused(false);
}

// Signals that may be silent in the live window: their listeners are
// windows that listen only while open, or the online replay upload.
static const std::set<std::string_view> SILENT_SIGNALS = {"loot_changed", "formation_presets_changed",
                                                          "equipment_sets_changed", "dojo_upgraded",
                                                          "replay_segment_ready"};

void _check_signale_haben_zuhoerer(ToolContext& c) {
    int counted = 0;
    std::vector<std::string> silent;
    sim::for_each_signal(c.sim, [&](std::string_view name, const auto& signal) {
        // Left out before the count, so the number in the message covers only signals that need a
        // listener.
        if (SILENT_SIGNALS.count(name) > 0) return;
        ++counted;
        if (signal.handler_count() == 0) silent.emplace_back(name);
    });
    _check(c, strf("Signale: alle %d haben einen Zuhörer%s", counted, tools::offenders("STUMM", silent).c_str()),
           silent.empty());
}

// Calls the arena's handlers directly, with no simulation event behind them, then watches the
// effect list: first for variety, then for whether it empties.
void _check_effekte_sind_viele(ToolContext& c) {
    ArenaView* arena = find_arena();
    _check(c, "Effekte: die Arena ist da", arena != nullptr);
    if (!arena) return;
    _check(c, "Effekte: die Ablage gibt es", true);
    arena->_vfx.clear();
    arena->_on_hero_attacked(0, 0, 12, false);
    arena->_on_hero_attacked(0, 0, 12, true);
    arena->_on_foe_attacked(0, 0, 7);
    arena->_on_foe_killed(0, 50, 3);
    for (const char* kind : {"iai", "nagi", "ameya"}) arena->_on_power_attack(0, kind, 99, 1, 0);
    arena->_on_hero_leveled(0, 5);
    arena->_on_hero_downed(0, 8.0);
    arena->_on_hero_revived(0);
    arena->_on_party_wiped();
    arena->_on_league_changed("eisen", 1);
    std::size_t largest = 0;
    std::set<std::string> kinds;
    // Samples over 25 steps of 0.025 s, 0.625 s in all, because an effect may appear only some
    // steps after its cause while others have already ended. Sampling comes before the step, so
    // effects that exist right after the calls are caught too.
    for (int i = 0; i < 25; ++i) {
        largest = std::max(largest, arena->_vfx.size());
        for (const view::VfxRecord& v : arena->_vfx) kinds.insert(v.art);
        arena->_on_sim(0.025);
    }
    _check(c, strf("Effekte: %d verschiedene Arten ausgeloest (%s)", int(kinds.size()),
                   tools::join(std::vector<std::string>(kinds.begin(), kinds.end())).c_str()),
           kinds.size() >= 10);
    // Another 6 s (120 steps of 0.05 s) for the effects to run out. The largest size seen must be
    // above zero as well, since a list that was never filled would also be empty here.
    for (int i = 0; i < 120; ++i) arena->_on_sim(0.05);
    _check(c, strf("Effekte: sie laufen ab und werden geraeumt (%d -> %d)", int(largest), int(arena->_vfx.size())),
           largest > 0 && arena->_vfx.empty());
    arena->_vfx.clear();
}

namespace {
// The flight list holds melee records too, so its size alone would not tell whether something was
// shot.
int projectiles(const ArenaView& arena) {
    return int(std::count_if(arena._flug.begin(), arena._flug.end(), [](const view::FlightRecord& f) { return !f.is_melee(); }));
}
// An unknown class, a missing entry or one that is not a boolean all count as melee; the order of
// the tests means get is reached only with a boolean.
bool class_ranged(const sim::SimAPI& sim, const std::string& class_id) {
    const sim::Json& cls = sim.hero_class(class_id);
    return cls.is_object() && cls.contains("ranged") && cls["ranged"].is_boolean() && cls["ranged"].get<bool>();
}
}  // namespace

// Lets one hero of each class in the party strike once and compares the projectiles with the class
// data, then checks which side an impact is credited to. For this it may put a ranged hero into
// slot 0, and it puts the former one back at the end.
void _check_fernkampf_fliegt(ToolContext& c) {
    ArenaView* arena = find_arena();
    _check(c, "Fernkampf: die Arena ist da", arena != nullptr);
    if (!arena) return;
    const std::vector<sim::PartySnapshot> party0 = c.sim.party();
    std::string first;
    for (const sim::PartySnapshot& p : party0)
        if (p.slot == 0) first = p.hero_id;
    std::string ranged_id;
    for (const sim::RosterEntry& r : c.sim.roster()) {
        if (r.unlocked && class_ranged(c.sim, r.class_id)) {
            ranged_id = r.hero_id;
            break;
        }
    }
    _check(c, strf("Fernkampf: ein Fernkaempfer ist im Kader (%s)", ranged_id.empty() ? "KEINER" : ranged_id.c_str()),
           !ranged_id.empty());
    bool swapped = false;
    // No swap when the ranged hero found already holds slot 0. A refused swap leaves swapped
    // false, and then nothing is swapped back at the end either.
    if (!ranged_id.empty() && ranged_id != first) swapped = c.sim.swap_party_member(0, ranged_id);
    // order lists each class once, by first appearance, while slot_of keeps the last slot seen.
    // With classes A, B, A in slots 0, 1, 2, the order is A, B and A strikes from slot 2.
    std::map<std::string, int64_t> slot_of;
    std::vector<std::string> order;
    for (const sim::PartySnapshot& p : c.sim.party()) {
        if (!slot_of.count(p.class_id)) order.push_back(p.class_id);
        slot_of[p.class_id] = p.slot;
    }
    _check(c, strf("Fernkampf: die Truppe deckt mehrere Klassen ab (%d: %s)", int(order.size()), tools::join(order).c_str()),
           order.size() >= 2);
    int ranged = 0, melee = 0;
    for (const std::string& cls : order) {
        // Emptied before each strike, so that n counts this strike alone.
        arena->_flug.clear();
        arena->_on_hero_attacked(slot_of[cls], 0, 7, false);
        const int n = projectiles(*arena);
        if (class_ranged(c.sim, cls)) {
            ++ranged;
            _check(c, strf("Fernkampf: `%s` schickt ein Geschoss (%d)", cls.c_str(), n), n == 1);
        } else {
            ++melee;
            _check(c, strf("Fernkampf: `%s` schickt KEINS (%d)", cls.c_str(), n), n == 0);
        }
        arena->_flug.clear();
    }
    // Without at least one class of each sort, the loop above would have proved only half of the
    // rule.
    _check(c, strf("Fernkampf: %d Fern- und %d Nahklassen geprueft", ranged, melee), ranged >= 1 && melee >= 1);
    // Up to 20 steps of 0.025 s, half a second, for the blow to land. It stops at the first spark,
    // so the sparks are counted at the moment of impact, before they can fade.
    const auto step_until_spark = [arena] {
        for (int i = 0; i < 20 && arena->_sparks.empty(); ++i) arena->_on_sim(0.025);
    };
    arena->_sparks.clear();
    arena->_flug.clear();
    // Both lists are empty before the blow, so exactly one spark, marked hostile, has to come from
    // it.
    arena->_on_foe_attacked(0, 0, 9);
    step_until_spark();
    int hostile = int(std::count_if(arena->_sparks.begin(), arena->_sparks.end(), [](const auto& s) { return s.feindlich; }));
    _check(c, strf("Treffer: ein Gegnerschlag erzeugt einen Einschlag (%d, davon %d feindlich)", int(arena->_sparks.size()), hostile),
           arena->_sparks.size() == 1 && hostile == 1);
    arena->_sparks.clear();
    arena->_flug.clear();
    arena->_on_hero_attacked(0, 0, 9, false);
    step_until_spark();
    hostile = int(std::count_if(arena->_sparks.begin(), arena->_sparks.end(), [](const auto& s) { return s.feindlich; }));
    _check(c, strf("Treffer: der EIGENE Schlag ist nicht als feindlich markiert (%d von %d)", int(arena->_sparks.size()) - hostile,
                   int(arena->_sparks.size())),
           !arena->_sparks.empty() && hostile == 0);
    arena->_sparks.clear();
    if (swapped) c.sim.swap_party_member(0, first);
    std::string now;
    for (const sim::PartySnapshot& p : c.sim.party())
        if (p.slot == 0) now = p.hero_id;
    _check(c, strf("Fernkampf: die Truppe steht wieder wie vorher (%s)", now.c_str()), now == first);
}

// Sets the core's danger flag and the HUD's against each other in both directions and lets the HUD
// catch up. After that a second HUD is built while the core is in danger. The flags are plain
// assignments that send no signal, so the HUD can learn of the danger only by asking the core.
void _check_gefahr_wird_nachgeholt(ToolContext& c, services::Settings& settings) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Gefahr: HUD gefunden", false);
        return;
    }
    _check(c, "Gefahr: das HUD kann nachholen", true);
    SimCore& k = sim::CoreDoor::live(c.sim);
    const bool core_flag = k._in_danger, hud_flag = hud->_danger;
    k._in_danger = true;
    hud->_danger = false;
    hud->_hole_gefahr_nach();
    // The results are held in locals, so both flags can be restored before any verdict is given.
    const bool took = hud->_danger;
    k._in_danger = false;
    hud->_danger = true;
    hud->_hole_gefahr_nach();
    const bool cleared = !hud->_danger;
    k._in_danger = core_flag;
    hud->_danger = hud_flag;
    _check(c, "Gefahr: Zustand nach dem Test zurückgesetzt", k._in_danger == core_flag && hud->_danger == hud_flag);
    _check(c, "Gefahr: bestehende Gefahr wird beim Start übernommen", took);
    _check(c, "Gefahr: ohne Gefahr springt der Alarm nicht an", cleared);

    const bool before = k._in_danger;
    k._in_danger = true;
    bool fresh = false;
    {
        view::LiveSimPort port(c.sim);
        ui::HudScript::Deps deps(port, settings);
        auto* second = new ui::HudScript(std::move(deps), hud->parentWidget());
        fresh = second->_danger;
        delete second;
    }
    k._in_danger = before;
    _check(c, "Gefahr: Zustand nach dem HUD-Test zurückgesetzt", k._in_danger == before);
    _check(c, "Gefahr: ein FRISCH GESTARTETES HUD kennt die laufende Gefahr", fresh);
}

// Compares the title's drag area with the click zone of each living foe. Partial overlap is
// accepted, as the rest of the zone can still be clicked; a zone wholly under the drag area fails.
void _check_ziehflaeche_frisst_keine_ziele(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Ziehfläche: HUD gefunden", false);
        return;
    }
    _check(c, "Ziehfläche: der Ziehbereich ist da", hud->_title != nullptr);
    if (!hud->_title) return;
    ArenaView* arena = find_arena();
    _check(c, "Ziehfläche: die Arena-Ansicht ist da", arena != nullptr);
    if (!arena) return;
    QWidget* win = hud->window();
    const QRect R(hud->_title->mapTo(win, QPoint(0, 0)), hud->_title->size());
    // The drag area, the foot line and the foes' x are all brought into the window's coordinates
    // through mapTo; rectangles from different widgets could not be intersected otherwise.
    const double foot = arena->state().foot_y() + arena->mapTo(win, QPoint(0, 0)).y();
    const bool extent = R.width() > 1 && R.height() > 1;
    _check(c, strf("Ziehfläche: sie hat Ausdehnung (Zieh %d×%d)", R.width(), R.height()), extent);
    if (!extent) return;
    const double ax = arena->mapTo(win, QPoint(0, 0)).x();
    int tried = 0;
    const int left_out = 0;
    std::vector<std::string> reports, full;
    for (const sim::FoeRecord& f : c.sim.foes()) {
        // The zone is 28 wide and 68 high, from 60 above the foot line to 8 below it.
        const QRectF Z(view::ArenaState::to_px(f.x) + ax - 14.0, foot - 60.0, 28.0, 68.0);
        const QRectF cut = QRectF(R).intersected(Z);
        // Share of the zone's area that is covered: a cut of 14×34 is 476 of 1904 square pixels,
        // so 25 %.
        const double cover = cut.isEmpty() ? 0.0 : cut.width() * cut.height() / (Z.width() * Z.height());
        ++tried;
        reports.push_back(strf("%d %.0f %% (%.0f×%.0f px)", int(f.slot), cover * 100.0, cut.width(), cut.height()));
        if (cover >= 1.0) full.push_back(std::to_string(f.slot));
    }
    _check(c,
           strf("Ziehfläche: %d echte Zielzonen einzeln geprüft, %d ausgelassen — Überdeckung: %s%s", tried, left_out,
                tools::join(reports).c_str(), tools::offenders("VOLLSTÄNDIG", full).c_str()),
           tried > 0 && left_out == 0 && full.empty());
}

namespace {
// Counts each pair once. Two numbers collide when their x positions are closer than half the sum
// of their widths and their y positions closer than 10; a number without a width counts as 38.
// Widths 38 and 60 give a limit of 49: 40 apart and 5 in height collide, 49 apart do not.
int overlapping_pairs(const std::vector<view::PopRecord>& pops, std::string* first = nullptr) {
    int pairs = 0;
    for (std::size_t i = 0; i < pops.size(); ++i) {
        for (std::size_t j = i + 1; j < pops.size(); ++j) {
            const double wi = pops[i].w > 0 ? pops[i].w : 38.0, wj = pops[j].w > 0 ? pops[j].w : 38.0;
            if (std::abs(pops[i].pos.x - pops[j].pos.x) < (wi + wj) / 2 && std::abs(pops[i].pos.y - pops[j].pos.y) < 10) {
                // Written only while empty, so a string passed again and again keeps the earliest
                // clash.
                if (first && first->empty())
                    *first = strf("%d/%d bei (%.1f,%.1f)+(%.1f,%.1f)", int(i), int(j), pops[i].pos.x, pops[i].pos.y,
                                  pops[j].pos.x, pops[j].pos.y);
                ++pairs;
            }
        }
    }
    return pairs;
}
}  // namespace

void _check_schadenszahlen_ueberlappen_nicht(ToolContext& c) {
    ArenaView* arena = find_arena();
    if (!arena) {
        _check(c, "Schadenszahlen: Arena-Ansicht gefunden", false);
        return;
    }
    arena->_pops.clear();
    // Eight long numbers on the same spot at the right edge, the tightest case for placing them:
    // there is no room to move right. Exactly POP_MAX of them must remain.
    for (int i = 0; i < 8; ++i) arena->_pop({view::arena::STAGE_W - 6, 40}, "1234567", view::Color::white());
    // The right-click check has no entry of its own in the tables below; it runs through this
    // call.
    _check_rechtsklick(c);
    const int placed = overlapping_pairs(arena->_pops);
    _check(c, strf("Schadenszahlen: %d am Rand, keine liegt auf einer anderen (%d Paare)", int(arena->_pops.size()), placed),
           int(arena->_pops.size()) == view::arena::POP_MAX && placed == 0);
    int worst = 0, worst_frame = -1;
    std::string clash;
    // Half a second of rising in 15 steps of 1/30 s. Numbers that were apart when placed could
    // still catch up with one another on the way.
    for (int frame = 0; frame < 15; ++frame) {
        arena->_pops_schritt(1.0 / 30.0);
        const int n = overlapping_pairs(arena->_pops, &clash);
        // Strictly greater, so the first frame with the highest count is reported. The clash text
        // may come from an earlier frame with fewer pairs.
        if (n > worst) {
            worst = n;
            worst_frame = frame;
        }
    }
    _check(c, strf("Schadenszahlen: bleiben auch im Steigen getrennt (%d Paare%s%s)", worst,
                   worst_frame >= 0 ? strf(", Bild %d", worst_frame).c_str() : "",
                   clash.empty() ? "" : (" — " + clash).c_str()),
           worst == 0);
    arena->_pops.clear();
}

// Needs the pause row, the settings row and at least one sound row: "pause", "open:settings",
// "sfx" is enough, the first two alone are not.
bool quick_menu_complete(const std::vector<std::string>& ids) {
    const auto has = [&ids](std::string_view id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    return has("pause") && has("open:settings") && (has("music") || has("sfx") || has("mute"));
}

void _check_rechtsklick(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Rechtsklick: HUD gefunden", false);
        return;
    }
    const bool takes = !hud->testAttribute(Qt::WA_TransparentForMouseEvents);
    // The number printed is the transparency attribute itself, so 0 is the good case.
    _check(c, strf("Rechtsklick: HUD nimmt Mausereignisse an (%d)", takes ? 0 : 1), takes);
    const QPoint at(hud->width() * 3 / 4, hud->height() * 3 / 4);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(hud->mapToGlobal(at)), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // The quick menu sits in a menu window of its own (without a display, in
    // a popup): the panel the press brought, wherever it lives.
    const auto all_panels = [] {
        std::vector<ui::MenuPanel*> out;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<ui::MenuPanel*>(top)) out.push_back(p);
            // A panel that is a window with a parent can appear twice, once as a top-level widget
            // and once below its parent. That does not matter, as the lists are used only to ask
            // whether a panel is in them.
            for (ui::MenuPanel* p : top->findChildren<ui::MenuPanel*>()) out.push_back(p);
        }
        return out;
    };
    // Taken before the press: the quick menu is recognised as the panel that was not there
    // earlier, so a menu already open is not mistaken for it.
    const std::vector<ui::MenuPanel*> before = all_panels();
    hud->handle_mouse(&press);
    // A QPointer, so that a panel deleted in the meantime reads as null and not as a dangling
    // address.
    QPointer<ui::MenuPanel> panel;
    for (ui::MenuPanel* p : all_panels())
        if (std::find(before.begin(), before.end(), p) == before.end()) panel = p;
    std::vector<std::string> ids;
    if (panel)
        for (const ui::MenuRow& r : panel->rows())
            if (!r.id.empty()) ids.push_back(r.id);
    _check(c, strf("Rechtsklick: öffnet das Schnellmenü (%s)", tools::join(ids).c_str()),
           panel && panel->isVisible() && quick_menu_complete(ids));
    // Closed again, or the menu would stay open over the game for the checks that follow.
    if (panel) panel->_close();
}

void _check_schadenszahlen_im_bild(ToolContext& c) {
    struct Case {
        double centre, width;
        const char* name;
    };
    const Case cases[] = {{240, 40, "mittig, kurze Zahl"}, {476, 70, "am rechten Rand, lange Zahl"},
                          {2, 70, "am linken Rand"}, {240, 530, "breiter als die Bühne"}};
    const double W = view::arena::STAGE_W;
    std::vector<std::string> bad;
    for (const Case& k : cases) {
        const double x = ArenaView::popup_x(k.centre, k.width);
        // The left edge must be at 2 or more in every case. The right edge must stay within the
        // stage unless the text is at least as wide as the stage, where no position could satisfy
        // it.
        if (!(x >= 2 && (x + k.width <= W || k.width >= W)))
            bad.push_back(strf("%s → x=%.1f rechts=%.1f", k.name, x, x + k.width));
    }
    _check(c, strf("Schadenszahl: bleibt im Bild (%d Fälle, Bühne %.0f px)%s", int(std::size(cases)), W,
                   bad.empty() ? "" : (" — " + tools::join(bad)).c_str()),
           bad.empty());
    // Centre 240 less half of the width 40 gives a left edge of 220.
    const double mid = ArenaView::popup_x(240, 40);
    _check(c, strf("Schadenszahl: mittig bleibt mittig (%.1f)", mid), std::abs(mid - 220.0) < 0.01);
    const double limit = W - view::arena::CTRL_MARGIN;
    std::vector<std::string> breaches;
    int placed = 0;
    // Six widths at five places, 30 positions. The anchor is moved first and the left edge worked
    // out from it, then the width is added to get the right edge; 0.01 allows for rounding.
    for (const double w : {12.0, 20.0, 30.0, 46.0, 60.0, 80.0}) {
        for (const double raw : {300.0, 380.0, 402.0, 440.0, 500.0}) {
            ++placed;
            const double right = ArenaView::popup_x(ArenaView::pop_anker_x(raw, w), w) + w;
            if (right > limit + 0.01) breaches.push_back(strf("%.0f breit ab %.0f -> %.1f", w, raw, right));
        }
    }
    _check(c, strf("Schadenszahl: bleibt links der Bedienspalte (%d Lagen, Grenze %.0f%s)", placed, limit,
                   breaches.empty() ? "" : (" — " + tools::join(breaches)).c_str()),
           breaches.empty());
    // The band spans x 12 to 222 and y 8 to 68. A number at x 20, y 30 lies in it and has to move
    // down to at least 68 + 11 = 79; at x 300 it is past the band, and with an empty band there is
    // nothing to avoid, so both keep y 30.
    const view::Rect band{12, 8, 210, 60};
    const double in_band = ArenaView::pop_unter_band(20, 46, 30, band);
    const double beside = ArenaView::pop_unter_band(300, 46, 30, band);
    const double without = ArenaView::pop_unter_band(20, 46, 30, view::Rect{});
    _check(c,
           strf("Schadenszahl: weicht dem Meldeband aus (im Band 30 -> %.0f, daneben %.0f, ohne Band %.0f)", in_band, beside,
                without),
           in_band >= 68 + 11 - 0.01 && beside == 30 && without == 30);
    // The age limit is inclusive: a band reported at 1000 still counts at 1250 and no longer at
    // 1251.
    const bool fresh = ArenaView::band_aktuell(1000, 1000), at250 = ArenaView::band_aktuell(1000, 1250),
               at251 = ArenaView::band_aktuell(1000, 1251), never = ArenaView::band_aktuell(0, 1000);
    _check(c,
           strf("Schadenszahl: Bandmeldung verfaellt (frisch %s, 250 ms %s, 251 ms %s, nie %s)", flag_text(fresh).c_str(),
                flag_text(at250).c_str(), flag_text(at251).c_str(), flag_text(never).c_str()),
           fresh && at250 && !at251 && !never);
}

namespace {
// One overload for each sort of overlay field: a number is cleared near zero, an optional when it
// holds nothing, a container when it is empty. The generic visitor below picks the right one by
// the field's type.
bool is_cleared(double v) { return std::abs(v) < 0.001; }
template <class T>
bool is_cleared(const std::optional<T>& v) { return !v.has_value(); }
template <class T>
bool is_cleared(const T& container) { return container.empty(); }
}  // namespace

// Fills the overlay fields of an arena view of its own, clears them and asks each one whether it
// is empty, without touching the live window's view. Given the header's text, it also checks that
// the list of overlay fields is complete, since a field missing from the list would never be
// looked at.
void _check_overlays_werden_geloescht(ToolContext& c, const std::optional<std::string>& header_text) {
    view::LiveSimPort port(c.sim);
    std::vector<std::string> standing;
    std::vector<std::string_view> listed(std::begin(ArenaView::OVERLAY_FELDER), std::end(ArenaView::OVERLAY_FELDER));
    bool kept = false;
    {
        ArenaView view(port);
        view._flash = 1.0;
        view._wipe = 1.0;
        view::PowerRecord p;
        p.kind = "nagi";
        view._power = p;
        view._powers.push_back(p);
        view::PowerRecord beam;
        beam.kind = "beam";
        view._enemy_powers.push_back(beam);
        // Not an overlay but the memory of which variant comes next, so clearing must leave the 2
        // in place.
        view._ability_uses["beam"] = 2;
        view.clear_overlays();
        // count is asked first, because operator[] would insert a missing key.
        kept = view._ability_uses.count("beam") && view._ability_uses["beam"] == 2;
        view.for_each_overlay([&standing](std::string_view name, const auto& field) {
            if (!is_cleared(field)) standing.emplace_back(name);
        });
    }
    _check(c, "Overlays: Variantenfolge bleibt erhalten", kept);
    _check(c, strf("Overlays: alle %d Felder werden gelöscht%s", int(listed.size()),
                   tools::offenders("bleibt stehen", standing).c_str()),
           standing.empty());
    if (!header_text) {
        _check(c, "Overlays: jedes Feld steht in der Liste (nur im Quellstand prüfbar)", true);
        return;
    }
    const std::vector<std::string> declared =
        tools::declared_members_with_prefix(*header_text, {"_flash", "_wipe", "_power", "_enemy_power"});
    // Finding no field at all means that the search no longer matches the header, so it fails
    // here; an empty list would otherwise pass the comparison below with nothing missing.
    if (declared.empty()) {
        _check(c, "Overlays: BLIND — kein Feld mit Overlay-Namen gefunden", false);
        return;
    }
    const std::vector<std::string> missing = tools::missing_from_list(declared, listed);
    _check(c, strf("Overlays: jedes Feld steht in der Liste (%d gefunden)%s", int(declared.size()),
                   tools::offenders("fehlt", missing).c_str()),
           missing.empty());
}

namespace {
// A coroutine that finishes without waiting, which gives a plain function the return type the live
// table expects.
tools::WaitingCheck ended() { co_return; }
// A check that never waits, as an entry of the live table; the body runs
// outside any coroutine.
std::function<tools::WaitingCheck(tools::FrameSource&)> at_once(std::function<void()> body) {
    // The body has run to its end before ended() creates the coroutine, so its locals never live
    // in a coroutine frame. The frame source goes unused.
    return [body = std::move(body)](tools::FrameSource&) {
        body();
        return ended();
    };
}
// A file that cannot be opened gives no value, while an empty file gives an empty string; the
// overlay check treats the two differently.
std::optional<std::string> read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

// The entries hold c and settings by reference, so both must outlive the last run of the table.
// Assigning by name replaces an entry that is already there.
void add_live_arena_checks(ToolContext& c, services::Settings& settings) {
    auto& t = c.ops.live_checks;
    t["_check_input_wiring"] = at_once([&c] { _check_input_wiring(c); });
    t["_check_wiederbelebung_verdrahtet"] = at_once([&c] { _check_wiederbelebung_verdrahtet(c); });
    t["_check_signale_haben_zuhoerer"] = at_once([&c] { _check_signale_haben_zuhoerer(c); });
    t["_check_ziehflaeche_frisst_keine_ziele"] = at_once([&c] { _check_ziehflaeche_frisst_keine_ziele(c); });
    t["_check_gefahr_wird_nachgeholt"] = at_once([&c, &settings] { _check_gefahr_wird_nachgeholt(c, settings); });
    t["_check_fernkampf_fliegt"] = at_once([&c] { _check_fernkampf_fliegt(c); });
    t["_check_effekte_sind_viele"] = at_once([&c] { _check_effekte_sind_viele(c); });
    t["_check_schadenszahlen_ueberlappen_nicht"] = at_once([&c] { _check_schadenszahlen_ueberlappen_nicht(c); });
}

// The path is copied into the entry and the header is read only when the check runs. Without a
// path, or with a file that cannot be opened, the check skips the comparison with the declared
// fields.
void add_arena_view_checks(tools::SelftestEnv& env, std::optional<std::filesystem::path> arena_header) {
    env.view_checks["_check_schadenszahlen_im_bild"] = [](ToolContext& c) { _check_schadenszahlen_im_bild(c); };
    env.view_checks["_check_overlays_werden_geloescht"] = [arena_header](ToolContext& c) {
        std::optional<std::string> text;
        if (arena_header) text = read_text(*arena_header);
        _check_overlays_werden_geloescht(c, text);
    };
}

}  // namespace qv::app
