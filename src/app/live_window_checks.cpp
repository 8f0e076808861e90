/*
 * Works the running game's windows the way a player would, then judges what widgets and simulation
 * show afterwards. A typical check finds the HUD or the arena, sets gold, loot or stage straight
 * in the live core, triggers a button or window call, and reads labels, sizes, tooltips or
 * snapshots back through _check. Values it saved are written back and the windows it opened are
 * destroyed, since the checks share one simulation and one list of top-level windows. Checks that
 * need drawn frames are coroutines over a FrameSource, the others finish in one call. Two
 * registration functions at the end enter them by name into the tool's tables.
 */
#include "app/live_window_checks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <set>

#include "app/live_arena_checks.h"
#include "sim/core_door.h"
#include "sim/sim_core.h"
#include "tools/check_harness.h"
#include "tools/tool_text.h"
#include "ui/frame/window_context.h"
#include "ui/heroes/dojo_window.h"
#include "ui/heroes/hero_details.h"
#include "ui/heroes/roster_window.h"
#include "ui/heroes/starter_window.h"
#include "ui/hud/hud_script.h"
#include "ui/items/inventory_window.h"
#include "ui/world/map_widgets.h"
#include "ui/world/map_window.h"
#include "view/arena_view.h"
#include "view/live_sim_port.h"

namespace qv::app {

using sim::SimCore;
using tools::_check;
using tools::strf;
using tools::ToolContext;

namespace {

std::string text_of(const QString& s) { return s.toStdString(); }

// The windows whose title holds the part, in the order of the top-level list.
std::vector<QWidget*> windows_titled(std::string_view part) {
    std::vector<QWidget*> out;
    const QString p = QString::fromUtf8(part.data(), qsizetype(part.size()));
    // Qt lists hidden top-level widgets too, so a window that was closed but not yet deleted still
    // counts as a match.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && w->windowTitle().contains(p)) out.push_back(w);
    return out;
}
QWidget* window_titled(std::string_view part) {
    const std::vector<QWidget*> all = windows_titled(part);
    return all.empty() ? nullptr : all.front();
}
// Deletes at once instead of with deleteLater, so that a title search or count straight afterwards
// no longer finds the windows. The loop runs over a list collected before the first deletion.
void destroy_all(std::string_view part) {
    for (QWidget* w : windows_titled(part)) delete w;
}

// A native window of its own, not drawn inside the main window.
bool real_window(const QWidget* w) { return w && w->isWindow() && w->windowHandle() != nullptr; }

// isVisible is already false when a parent up to the window is hidden, so no walk up the tree is
// needed.
bool shown_with_parents(const QWidget* w) { return w && w->isVisible(); }

// Searches the whole tree below the widget, hidden labels included, so a text in this list does
// not prove that it can be seen.
std::vector<std::string> label_texts(const QWidget* w) {
    std::vector<std::string> out;
    for (const QLabel* l : w->findChildren<QLabel*>()) {
        const std::string t = text_of(l->text());
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

// Looks up with find because operator[] would add an empty entry to the HUD's own button map for
// an unknown key.
QAbstractButton* hud_button(ui::HudScript& hud, const std::string& key) {
    const auto it = hud._buttons.find(key);
    return it == hud._buttons.end() ? nullptr : it->second;
}

// The press action, whether or not the button is shown or enabled.
void press(QAbstractButton* b) { Q_EMIT b->clicked(false); }

// The result is in the coordinates of the top-level window, whose own corner is (0, 0), so it can
// be compared with the window's size directly.
QRect rect_in_window(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// Prefers the port the window context already holds. Otherwise one is built on the first call and
// kept until the program ends, bound to the simulation of that call, so later calls must pass the
// same simulation.
view::SimPort& port_of(ToolContext& c) {
    if (view::SimPort* p = ui::WindowContext::get().sim) return *p;
    static std::unique_ptr<view::LiveSimPort> own;
    if (!own) own = std::make_unique<view::LiveSimPort>(c.sim);
    return *own;
}

}  // namespace

// Searches from the back and removes one match only, so a test piece pushed last goes before an
// equal piece the player already owned. The piece passed in must equal the stored one as it is
// now, including changes made since it was added. Without a match the loot stays as it is.
void remove_piece(SimCore& k, const sim::LootItem& piece) {
    for (std::size_t i = k.loot.size(); i-- > 0;) {
        if (k.loot[i] == piece) {
            k.loot.erase(k.loot.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    k.stat_inputs_changed();
}

namespace {

// Takes the first kind the core knows; fields not set here keep LootItem's defaults.
sim::LootItem test_piece(int64_t grade, double bonus, bool seen) {
    sim::LootItem p;
    p.art = std::string(SimCore::ARTEN[0]);
    p.grad = grade;
    p.bonus = bonus;
    p.seen = seen;
    return p;
}

// Empty text is refused, which is what makes "3-" fail as a stage label. The cast is needed
// because isdigit is undefined for negative char values, as the bytes of UTF-8 text can be.
bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
}

// A coroutine that ends without waiting. It gives checks that run in one call the return type the
// live table expects.
tools::WaitingCheck ended() { co_return; }

}  // namespace

// Splits at the first dash: "2-10" passes, "2-" fails on the empty right side, and "1-2-3" fails
// because "2-3" is not all digits.
bool is_stage_label(std::string_view text) {
    if (text == "BOSS") return true;
    const std::size_t dash = text.find('-');
    return dash != std::string_view::npos && all_digits(text.substr(0, dash)) && all_digits(text.substr(dash + 1));
}

// Accepts one digit, a dot and a name, so "3. Forest" passes while "10. Forest" does not. A bare
// "3. —" is six bytes in UTF-8 and passes the length test, which is why the dash ending is refused
// separately. The length is tested first so that text[0] and text[1] exist.
bool is_league_title(std::string_view text) {
    const std::string_view dash = ". —";
    const bool ends_dash = text.size() >= dash.size() && text.substr(text.size() - dash.size()) == dash;
    return text.size() > 3 && std::isdigit(static_cast<unsigned char>(text[0])) && text[1] == '.' && !ends_dash;
}

// Looks at the lines the arena recorded while drawing, by exact case. A null pointer or another
// kind of widget gives false, the same answer as a missing word.
bool _zeile_enthaelt(const QWidget* view, std::string_view word) {
    const auto* arena = qobject_cast<const view::ArenaView*>(view);
    if (!arena) return false;
    return std::any_of(arena->letzte_zeilen.begin(), arena->letzte_zeilen.end(),
                       [word](const view::DrawnTextLine& l) { return l.text.find(word) != std::string::npos; });
}

// Callers compare counts taken before and after a press, so hidden windows in the list do no harm
// as long as they stay the same.
int _kaderfenster_zaehlen() { return int(windows_titled("Clan").size()); }

tools::WaitingCheck _check_rekord_sichtbar(ToolContext& c, tools::FrameSource& frames) {
    // A QPointer, because the view may be destroyed while the coroutine waits for a frame; it then
    // turns null and is tested again before use.
    QPointer<view::ArenaView> arena = find_arena();
    if (!arena) {
        _check(c, "Rekord: Arena-Ansicht gefunden", false);
        co_return;
    }
    SimCore& k = sim::CoreDoor::live(c.sim);
    const int64_t best = k.best_stage, league = k.league, wave = k.wave;
    // A coroutine lambda reaches its captures through the lambda object, so drawn_with has to
    // outlive the check it returns. It does: it is a local of the outer coroutine, whose loops run
    // each returned check to its end.
    const auto drawn_with = [&](int64_t best_stage) -> tools::WaitingCheck {
        k.league = 0;
        k.wave = 1;
        k.best_stage = best_stage;
        // An empty list is the sign the loop below waits on. Without clearing it, lines drawn for
        // the former values would end the wait at once.
        arena->letzte_zeilen.clear();
        arena->request_redraw();
        // Until a pass has drawn its lines (a few frames at most).
        for (int i = 0; i < 10 && arena && arena->letzte_zeilen.empty(); ++i) co_await tools::wait_for(frames, 0.0);
    };
    // Holds the wordings of more than one language, so the result does not hang on the language
    // now set.
    const auto record_word = [&] {
        return arena && (_zeile_enthaelt(arena, "best") || _zeile_enthaelt(arena, "Record") || _zeile_enthaelt(arena, "Rekord"));
    };
    {
        // With league 0 and wave 1 set, a best stage of 99 lies far ahead, so the record has to be
        // mentioned; the second run with 1 puts the player on the record itself.
        tools::WaitingCheck w = drawn_with(99);
        while (!w.done()) co_await tools::wait_for(frames, 0.0);
    }
    _check(c, "Rekord: unter dem Bestwert steht er in der Zeile", record_word());
    {
        tools::WaitingCheck w = drawn_with(1);
        while (!w.done()) co_await tools::wait_for(frames, 0.0);
    }
    // The arena is tested as well, because record_word is also false once the view is gone and the
    // negated check would then pass without having seen a line.
    _check(c, "Rekord: auf dem Bestwert steht er NICHT da", arena && !record_word());
    k.best_stage = best;
    k.league = league;
    k.wave = wave;
    // Asked for after the values are back, so the next pass draws the player's own stage again.
    if (arena) arena->request_redraw();
}

tools::WaitingCheck _check_kader_auswahl(ToolContext& c, tools::FrameSource& frames) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Kader: HUD gefunden", false);
        co_return;
    }
    // Held as a QPointer since the frame waits let Qt process events that may destroy the window.
    QPointer<ui::RosterWindow> w = ui::RosterWindow::oeffnen(hud);
    if (!w) {
        _check(c, "Kader: das Fenster öffnet", false);
        co_return;
    }
    co_await tools::wait_for(frames, 0.0);
    SimCore& k = sim::CoreDoor::live(c.sim);
    const int64_t gold = k.gold;
    const std::vector<std::string> unlocked = k.unlocked;
    std::vector<std::string> locked;
    for (const sim::RosterEntry& r : c.sim.roster())
        if (!r.unlocked) locked.push_back(r.hero_id);
    // Each exit from here on has to go through finish, or the player keeps the test's gold and the
    // unlocked hero. The window is tested again after close, which may already have removed it.
    // deleteLater acts only when events are processed, hence the frame wait after each call.
    const auto finish = [&]() {
        k.gold = gold;
        k.unlocked = unlocked;
        k.stat_inputs_changed();
        if (w) w->close();
        if (w) w->deleteLater();
    };
    // A game with every hero unlocked fails here instead of skipping, because the purchase could
    // not be tried.
    if (locked.empty() || !w) {
        _check(c, "Kader: eine gesperrte Figur für den Test", false);
        finish();
        co_await tools::wait_for(frames, 0.0);
        co_return;
    }
    const std::string target = locked.front();
    w->_details_oeffnen(target);
    // The same amount is compared again after the click to see that gold was spent, so the two
    // numbers must stay equal.
    k.gold = 100'000'000'000;
    k.stat_inputs_changed();
    // The large view was opened while the old gold still applied; the refresh lets the button be
    // judged by the new amount.
    w->_auffrischen();
    QPointer<QPushButton> button = w->details_overlay()->choose_button();
    if (!button) {
        _check(c, "Kader: die Grossansicht hat einen Auswahlknopf", false);
        finish();
        co_await tools::wait_for(frames, 0.0);
        co_return;
    }
    const std::string caption = text_of(button->text());
    _check(c, "Kader: der Auswahlknopf steht in der Grossansicht (\"" + caption + "\")",
           button->isVisible() && button->isEnabled() && !caption.empty());
    // The signal is sent directly, and the outcome is then read from a fresh roster of the
    // simulation, not from the window, so a button that only changes its looks would fail.
    Q_EMIT button->clicked(false);
    bool now_unlocked = false;
    for (const sim::RosterEntry& r : c.sim.roster())
        if (r.hero_id == target) now_unlocked = r.unlocked;
    _check(c, strf("Kader: der KNOPF in der Grossansicht schaltet die Figur frei (%s)", target.c_str()), now_unlocked);
    _check(c, "Kader: und er kostet Gold", k.gold < 100'000'000'000);
    // Takes the first hero that is still locked. If the target was the last one, the part without
    // gold is left out and records nothing.
    std::string other;
    for (const sim::RosterEntry& r : c.sim.roster())
        if (!r.unlocked && r.hero_id != target && other.empty()) other = r.hero_id;
    if (!other.empty() && w) {
        k.gold = 0;
        k.stat_inputs_changed();
        w->_details_oeffnen(other);
        w->_auffrischen();
        // Fetched again because showing another hero may have put a different button in place.
        button = w->details_overlay()->choose_button();
        _check(c, "Kader: ohne Gold sichtbar, aber gesperrt", button && button->isVisible() && !button->isEnabled());
    }
    finish();
    co_await tools::wait_for(frames, 0.0);
}

void _check_kaderfenster_geht_auf(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    _check(c, "Kader: HUD vorhanden", hud != nullptr);
    if (!hud) return;
    QAbstractButton* b = hud_button(*hud, "_roster");
    _check(c, "Kader: der Knopf existiert", b != nullptr);
    if (!b) return;
    _check(c, "Kader: der Knopf ist sichtbar", shown_with_parents(b));
    const QRect r = rect_in_window(b);
    _check(c, strf("Kader: der Knopf hat Flaeche (%d×%d)", r.width(), r.height()), r.width() >= 10 && r.height() >= 10);
    const QSize ws = b->window()->size();
    // Visibility alone is not enough: Qt also calls a widget visible when it is placed partly or
    // wholly outside its window. The button's whole rectangle must fit.
    _check(c, strf("Kader: der Knopf liegt IM Fenster (%d,%d %d×%d in %d×%d)", r.x(), r.y(), r.width(), r.height(), ws.width(),
                   ws.height()),
           QRect(QPoint(0, 0), ws).contains(r));
    // The press must raise the count by exactly one. As a second press is expected to add none, a
    // roster window left by an earlier check would spoil this, which is why the check destroys its
    // own at the end.
    const int n0 = _kaderfenster_zaehlen();
    press(b);
    const int n1 = _kaderfenster_zaehlen();
    _check(c, strf("Kader: der Knopf oeffnet ein Fenster (%d -> %d)", n0, n1), n1 == n0 + 1);
    if (QWidget* w = window_titled("Clan")) {
        _check(c, "Kader: es ist ein ECHTES Fenster, nicht eingebettet", real_window(w));
        _check(c, strf("Kader: es ist groesser als der Spielstreifen (%d×%d gegen %d×%d)", w->width(), w->height(), 420, 130),
               w->width() > 420 && w->height() > 130);
        int cost = 0, level = 0;
        // Prefixes are matched literally, so translated labels would not be counted. Prices must
        // match the roster exactly, while more level lines than party members are allowed.
        for (const std::string& t : label_texts(w)) {
            if (t.rfind("Cost:", 0) == 0) ++cost;
            if (t.rfind("Level:", 0) == 0) ++level;
        }
        const int roster = int(c.sim.roster().size()), party = int(c.sim.party().size());
        _check(c, strf("Kader: jede Figur nennt ihren Preis (%d von %d)", cost, roster), cost == roster);
        _check(c, strf("Kader: jedes Truppenmitglied zeigt seine Werte (%d von %d)", level, party), level >= party);
        // Counting texts says nothing about layout: a label can hold its text and still be
        // squeezed flat. At least one label must be measured, so an empty search cannot pass.
        int measured = 0;
        std::vector<std::string> bad;
        for (const QLabel* l : w->findChildren<QLabel*>()) {
            if (!l->text().startsWith(QStringLiteral("Level:"))) continue;
            ++measured;
            if (!l->isVisible() || l->height() < 8 || l->width() < 20)
                bad.push_back(strf("%dx%d sichtbar=%s", l->width(), l->height(), l->isVisible() ? "true" : "false"));
        }
        _check(c, strf("Kader: die Werte haben auch FLAECHE (%d gemessen, %d ohne: %s)", measured, int(bad.size()),
                       tools::join(bad).c_str()),
               measured > 0 && bad.empty());
    }
    press(b);
    const int n2 = _kaderfenster_zaehlen();
    _check(c, strf("Kader: ein zweiter Druck oeffnet kein zweites Fenster (%d)", n2), n2 == n1);
    destroy_all("Clan");
}

void _check_beutefenster_geht_auf(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Beute: HUD vorhanden", false);
        return;
    }
    QAbstractButton* b = hud_button(*hud, "_bag");
    _check(c, "Beute: der Knopf existiert", b != nullptr);
    if (!b) return;
    _check(c, strf("Beute: der Knopf hat Flaeche (%dx%d)", b->width(), b->height()), shown_with_parents(b) && b->width() >= 10);
    press(b);
    QWidget* w = window_titled("Inventory");
    _check(c, "Beute: der Knopf oeffnet ein Fenster", w != nullptr);
    if (!w) return;
    _check(c, "Beute: es ist ein ECHTES Fenster, nicht eingebettet", real_window(w));
    const int labels = int(label_texts(w).size());
    _check(c, strf("Beute: das Fenster sagt etwas (%d Beschriftungen bei %d Fundstuecken)", labels, int(c.sim.loot().size())),
           labels >= 2);
    destroy_all("Inventory");
}

tools::WaitingCheck _check_beute_tooltip(ToolContext& c, tools::FrameSource& frames) {
    SimCore& k = sim::CoreDoor::live(c.sim);
    // Marked as seen, so adding it leaves the count of new finds alone; it also makes sure there
    // is at least one card to look at.
    const sim::LootItem piece = test_piece(2, 0.18, true);
    k.loot.push_back(piece);
    k.stat_inputs_changed();
    // The game holds still while the window builds, so no drop or overflow
    // moves the pieces under the check.
    const bool paused = k._paused;
    c.sim.set_paused(true);
    QWidget* root = find_hud() ? find_hud()->window() : nullptr;
    QPointer<ui::InventoryWindow> w = ui::InventoryWindow::oeffnen(root, port_of(c));
    co_await tools::wait_for(frames, 0.0);
    // Goes back to the earlier state rather than simply to running, and does so before the early
    // return, so no path leaves the game paused.
    c.sim.set_paused(paused);
    if (!w) {
        _check(c, "Beute: jede Karte hat einen Tooltip (0 von 0)", false);
        remove_piece(k, piece);
        co_return;
    }
    int cards = 0, tipped = 0;
    if (QGridLayout* grid = w->grid()) {
        for (int i = 0; i < grid->count(); ++i) {
            // Layout items without a widget give null, which the cast passes on. Cards are told
            // from other buttons by their loot_index property.
            auto* card = qobject_cast<QAbstractButton*>(grid->itemAt(i)->widget());
            if (!card || !card->property("loot_index").isValid()) continue;
            ++cards;
            if (!card->toolTip().isEmpty()) ++tipped;
        }
    }
    const int loot = int(c.sim.loot().size());
    // Cards must match the loot as well as the tooltips: with 5 pieces, 4 cards that all have
    // tooltips still fail.
    _check(c, strf("Beute: jede Karte hat einen Tooltip (%d von %d)", tipped, loot), cards == loot && cards > 0 && tipped == cards);
    int equip = 0, equip_tipped = 0, arrows = 0;
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!b->text().startsWith(QStringLiteral("Equip:"))) continue;
        ++equip;
        if (!b->toolTip().isEmpty()) ++equip_tipped;
        if (b->toolTip().contains(QStringLiteral("→"))) ++arrows;
    }
    _check(c, strf("Beute: jeder Equip-Knopf sagt, was er tut (%d von %d)", equip_tipped, equip), equip > 0 && equip_tipped == equip);
    _check(c, strf("Beute: die Vorschau zeigt Zahlen vorher → nachher (%d von %d)", arrows, equip), equip > 0 && arrows == equip);
    // The window goes first, so no card is left with the index of a piece that has been removed.
    delete w.data();
    remove_piece(k, piece);
}

void _check_kiri_marke(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Kiri: HUD vorhanden", false);
        return;
    }
    SimCore& k = sim::CoreDoor::live(c.sim);
    const int64_t u0 = c.sim.unseen_loot();
    const sim::LootItem piece = test_piece(1, 0.06, false);
    k.loot.push_back(piece);
    // The piece was pushed straight into the core's list, so the change is announced by hand, with
    // the old count for comparison.
    k._emit_loot_seen_changed(u0);
    const int64_t u1 = c.sim.unseen_loot();
    _check(c, strf("Kiri: ein behaltener Fund zaehlt als ungesehen (%d -> %d)", int(u0), int(u1)), u1 == u0 + 1);
    const QRect badge = hud->kiri_marke_rect();
    _check(c, strf("Kiri: das HUD zeigt das Kaestchen (%dx%d)", badge.width(), badge.height()),
           badge.width() > 0 && badge.height() > 0);
    if (QAbstractButton* b = hud_button(*hud, "_bag")) press(b);
    const int64_t u2 = c.sim.unseen_loot();
    // Zero, not the starting count, because opening the window marks the player's other new finds
    // as well. With 2 unseen at the start the counts run 2, 3, 0.
    _check(c, strf("Kiri: das Beutefenster oeffnen setzt die Zahl auf null (%d)", int(u2)), u2 == 0);
    _check(c, "Kiri: danach ist das Kaestchen weg", hud->kiri_marke_rect().width() <= 0);
    destroy_all("Inventory");
    // Opening the inventory has changed the stored piece to seen, so the copy has to be changed
    // too before remove_piece can find it.
    sim::LootItem seen = piece;
    seen.seen = true;
    remove_piece(k, seen);
}

void _check_stufenzeit_anzeige(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Stufenzeit: HUD vorhanden", false);
        return;
    }
    const std::vector<ui::HudToast> kept = hud->_toasts;
    hud->_toasts.clear();
    // Sends the signal of a cleared wave without playing one. One and the same toast must then
    // show 41, from 41.4 seconds, and carry a hint for the record.
    c.sim.wave_cleared.emit(std::string("holz"), int64_t{3}, 41.4, true);
    bool shown = false;
    for (const ui::HudToast& t : hud->_toasts)
        shown = shown || (hud->_toast_text(t, "name").find("41") != std::string::npos && !hud->_toast_text(t, "hint").empty());
    _check(c, "Stufenzeit: das Meldeband zeigt die Sekunden und den Rekord", shown);
    hud->_toasts = kept;

    SimCore& k = sim::CoreDoor::live(c.sim);
    const std::string key = k._time_stage(0, 1);
    // Remembers whether a time existed at all, so that the end can erase the entry instead of
    // leaving a best time of 0.0.
    const bool had = k.best_times.count(key) > 0;
    const double before = had ? k.best_times[key] : 0.0;
    // 12.6 has to appear as 13, so a tooltip that cuts off the decimals and shows 12 fails.
    k.best_times[key] = 12.6;
    QPointer<ui::MapWindow> w = ui::MapWindow::oeffnen(hud->window(), port_of(c));
    std::string tip;
    if (w) {
        w->_auffrischen();
        const auto it = w->_karten.find("0:1");
        if (it != w->_karten.end() && it->second.wurzel) tip = text_of(it->second.wurzel->toolTip());
    }
    std::string shown_tip = tip;
    // Puts the tooltip on one line for the message only; the check itself reads the unchanged
    // text. The search resumes at the inserted separator, which holds no line break, so the loop
    // moves forward and ends.
    for (std::size_t p = 0; (p = shown_tip.find('\n', p)) != std::string::npos;) shown_tip.replace(p, 1, " · ");
    _check(c, strf("Stufenzeit: der Kartenknoten zeigt die Bestzeit (%s)", shown_tip.c_str()), tip.find("13") != std::string::npos);
    if (w) delete w.data();
    if (had)
        k.best_times[key] = before;
    else
        k.best_times.erase(key);
}

void _check_dojofenster(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Dojo: HUD vorhanden", false);
        return;
    }
    QAbstractButton* b = hud_button(*hud, "_dojo");
    _check(c, "Dojo: der Knopf existiert", b != nullptr);
    if (!b) return;
    press(b);
    QWidget* w = window_titled("Dojo");
    ui::DojoWindowScript* dojo = w ? dynamic_cast<ui::DojoWindowScript*>(w) : nullptr;
    // The title may belong to a frame around the dojo widget, so the children are searched when
    // the window itself is not one; the first match is kept.
    if (w && !dojo)
        for (QWidget* child : w->findChildren<QWidget*>())
            if (!dojo) dojo = dynamic_cast<ui::DojoWindowScript*>(child);
    _check(c, "Dojo: der Knopf oeffnet ein Fenster", w != nullptr && dojo != nullptr);
    if (!dojo) {
        destroy_all("Dojo");
        return;
    }
    const sim::DojoSnapshot buildings = c.sim.dojo();
    std::vector<std::string> ids, want;
    for (const ui::DojoStation& s : dojo->stationen()) ids.push_back(s.id);
    for (const auto& [id, building] : buildings) want.push_back(id);
    // Only the expected ids are sorted. The comparison is element by element, so the dojo must
    // also list its stations in ascending id order.
    std::sort(want.begin(), want.end());
    _check(c, strf("Dojo: Stationen = Gebaeude der Simulation (%d von %d)", int(ids.size()), int(want.size())),
           !ids.empty() && ids == want);
    if (ids.empty()) {
        destroy_all("Dojo");
        return;
    }
    SimCore& k = sim::CoreDoor::live(c.sim);
    const std::string first = ids.front();
    const sim::DojoBuildingSnapshot start = buildings.at(first);
    const int64_t gold = k.gold;
    // Takes a new snapshot on each call, whereas start keeps the level and price from before the
    // clicks.
    const auto level_now = [&] { return c.sim.dojo().at(first).level; };
    k.gold = 0;
    k.stat_inputs_changed();
    const bool bought_free = dojo->klick_station(first);
    _check(c, strf("Dojo: Klick ohne Gold kauft NICHT (Stufe %d bleibt)", int(start.level)), !bought_free && level_now() == start.level);
    // One more than the price, enough for a single step. A building at its highest level has
    // nothing to sell, so the check below lets it pass whatever the click returned.
    k.gold = start.next_cost + 1;
    k.stat_inputs_changed();
    const bool bought = dojo->klick_station(first);
    const int64_t after = level_now();
    _check(c, strf("Dojo: Klick mit Gold kauft eine Stufe (%d -> %d, Preis %d)", int(start.level), int(after), int(start.next_cost)),
           start.is_max || (bought && after == start.level + 1));
    k.gold = gold;
    // The level is written back directly, since a purchase has no counterpart to call; the stats
    // are recomputed afterwards.
    k.dojo_levels[first] = start.level;
    k.stat_inputs_changed();
    destroy_all("Dojo");
}

void _check_karte_zeigt_stufen(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Karte: HUD vorhanden", false);
        return;
    }
    _check(c, "Karte: der Knopf existiert", hud_button(*hud, "_map") != nullptr);
    if (!hud_button(*hud, "_map")) return;
    QAbstractButton* menu = hud_button(*hud, "_menu");
    bool world_row = false;
    for (const ui::MenuRow& r : hud->_hub_rows()) world_row = world_row || r.id == "open:world";
    // The way in that must be visible is the menu button with its world row; for the map button
    // only existence is asked.
    _check(c, "Karte: sichtbarer Menu-Einstieg mit World-map-Eintrag",
           menu && shown_with_parents(menu) && menu->width() >= 10 && world_row);
    hud->_on_menu_pick("open:world");
    QWidget* w = window_titled("Map");
    _check(c, "Karte: der Knopf oeffnet ein Fenster", w != nullptr);
    if (!w) return;
    _check(c, "Karte: es ist ein ECHTES Fenster, nicht eingebettet", real_window(w));
    const sim::WorldSnapshot world = c.sim.world();
    const int leagues = int(world.league_count), waves = int(world.waves_per_league);
    // The boss adds one stage to the waves of a league: 3 leagues of 10 waves give 33 labels, the
    // bosses counted by their "BOSS" text.
    const int N = leagues * (waves + 1);
    int stages = 0, titles = 0, honour = 0;
    const std::vector<std::string> texts = label_texts(w);
    for (const std::string& t : texts) {
        if (is_stage_label(t)) ++stages;
        if (is_league_title(t)) ++titles;
        if (t.rfind("Honour ", 0) == 0) ++honour;
    }
    _check(c, strf("Karte: sie zeigt alle Stufen (%d von %d = %d Ligen x %d Wellen + Boss)", stages, N, leagues, waves),
           N > 0 && stages == N);
    _check(c, strf("Karte: jede Liga hat einen Namen, keinen Gedankenstrich (%d von %d)", titles, leagues), titles == leagues);
    int cap = 9;
    {
        std::ifstream in(c.package_root / "data" / "balance.json");
        // Parsing without exceptions gives a discarded value for broken JSON, which is not an
        // object, so a missing or damaged file leaves the cap at 9. A cap of 9 means 10 Honour
        // labels.
        const sim::Json data = in ? sim::Json::parse(in, nullptr, false) : sim::Json();
        if (data.is_object() && data.contains("honor") && data["honor"].is_object() && data["honor"].contains("scale_cap") &&
            data["honor"]["scale_cap"].is_number())
            cap = int(data["honor"]["scale_cap"].get<double>());
    }
    _check(c, strf("Karte: sie zeigt alle Schwierigkeiten (%d von %d)", honour, cap + 1), honour == cap + 1);
    const int T = N * (cap + 1);
    const std::string total = std::to_string(T);
    // The total must stand as a number of its own: 330 is not found in "1330" or "3301". After
    // such a miss the search goes on one character later, so a proper match further along the same
    // text still counts. A total written with a thousands separator does not match.
    const bool has_total = std::any_of(texts.begin(), texts.end(), [&total](const std::string& t) {
        for (std::size_t p = t.find(total); p != std::string::npos; p = t.find(total, p + 1)) {
            const bool left = p == 0 || !std::isdigit(static_cast<unsigned char>(t[p - 1]));
            const std::size_t e = p + total.size();
            const bool right = e >= t.size() || !std::isdigit(static_cast<unsigned char>(t[e]));
            if (left && right) return true;
        }
        return false;
    });
    _check(c, strf("Karte: die Gesamtzahl steht da (%d = %d Stufen x %d Schwierigkeiten)", T, N, cap + 1), has_total);
    destroy_all("Map");
}

void _check_grossansicht_blaettert(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Grossansicht: HUD vorhanden", false);
        return;
    }
    QAbstractButton* b = hud_button(*hud, "_roster");
    if (!b) {
        _check(c, "Grossansicht: der Kaderknopf existiert", false);
        return;
    }
    press(b);
    QWidget* found = window_titled("Clan");
    // The cast gives null both for no window and for a window of another class; destroy_all then
    // clears away the latter.
    auto* w = dynamic_cast<ui::RosterWindow*>(found);
    _check(c, "Grossansicht: das Kaderfenster ist offen", w != nullptr);
    if (!w) {
        destroy_all("Clan");
        return;
    }
    _check(c, "Grossansicht: die Ueberlagerung gibt es", w->details_overlay() != nullptr);
    if (!w->details_overlay()) {
        destroy_all("Clan");
        return;
    }
    _check(c, "Grossansicht: sie ist zu, solange niemand klickt", !w->details_overlay()->isVisible());
    const std::vector<sim::RosterEntry> roster = c.sim.roster();
    if (roster.empty()) {
        destroy_all("Clan");
        return;
    }
    const std::string F = roster.front().hero_id;
    w->_details_oeffnen(F);
    _check(c, "Grossansicht: nach dem Klick ist sie offen", w->details_overlay() && w->details_overlay()->isVisible());
    _check(c, strf("Grossansicht: sie zeigt die angeklickte Figur (%s)", w->details_overlay()->details_id().c_str()), w->details_overlay()->details_id() == F);
    w->_details_blaettern(+1);
    const std::string next = w->details_overlay()->details_id();
    // Needs at least two heroes, since with one the step to the right would land on the same hero.
    _check(c, strf("Grossansicht: nach rechts blaettern wechselt die Figur (%s -> %s)", F.c_str(), next.c_str()), next != F);
    w->_details_blaettern(-1);
    _check(c, strf("Grossansicht: nach links kommt dieselbe wieder (%s)", w->details_overlay()->details_id().c_str()), w->details_overlay()->details_id() == F);
    std::set<std::string> seen;
    // Notes the hero shown before stepping on. With four heroes this collects A, B, C, D and the
    // fourth step returns to A; a hero shown twice leaves the set smaller than the roster.
    for (std::size_t i = 0; i < roster.size(); ++i) {
        seen.insert(w->details_overlay()->details_id());
        w->_details_blaettern(+1);
    }
    _check(c, strf("Grossansicht: eine volle Runde zeigt jede Figur genau einmal (%d von %d)", int(seen.size()), int(roster.size())),
           seen.size() == roster.size());
    _check(c, strf("Grossansicht: nach der vollen Runde steht wieder die erste (%s)", w->details_overlay()->details_id().c_str()), w->details_overlay()->details_id() == F);
    destroy_all("Clan");
}

void _check_knoepfe_haben_symbole(ToolContext& c) {
    ui::HudScript* hud = find_hud();
    if (!hud) {
        _check(c, "Knopfsymbole: HUD gefunden", false);
        return;
    }
    std::set<std::string> listed;
    for (const auto& s : ui::HudScript::KNOPF_SYMBOLE) listed.insert(s.button);
    int counted = 0;
    std::vector<std::string> without;
    for (const auto& [key, button] : hud->_buttons) {
        // A caption that begins with a line break keeps its first line free for a symbol; buttons
        // without one need no entry in the list.
        if (!button || !button->text().startsWith(QLatin1Char('\n'))) continue;
        ++counted;
        if (!listed.count(key)) without.push_back(key);
    }
    // With no such button the list of misses would be empty too, and the check would pass without
    // having looked at anything.
    if (counted == 0) {
        _check(c, "Knopfsymbole: BLIND — kein Knopf hält eine Zeile frei", false);
        return;
    }
    // The joined text is a temporary that lives until the whole call ends, so the pointer handed
    // to strf stays valid while it formats.
    _check(c, strf("Knopfsymbole: jeder Knopf mit freier Zeile hat ein Symbol (%d geprüft)%s", counted,
                   without.empty() ? "" : (" — ohne: " + tools::join(without)).c_str()),
           without.empty());
}

void _check_startfenster(ToolContext& c) {
    // Declared before the window, so it is destroyed after it and the window's port is valid for
    // the window's whole life.
    view::LiveSimPort port(c.sim);
    ui::StarterWindow w(port);
    // Applies the style without showing the window, so it is in force before sizes are read.
    w.ensurePolished();
    const int S = int(c.sim.starter_heroes().size());
    const std::vector<QPushButton*> buttons = w.deploy_buttons();
    _check(c, strf("Startfenster: klein (%d×%d ≤ 500×230)", w.width(), w.height()), w.width() <= 500 && w.height() <= 230);
    _check(c, strf("Startfenster: ein Deploy-Knopf je Starter (%d von %d)", int(buttons.size()), S),
           S >= 2 && int(buttons.size()) == S);
    const int empty = int(std::count_if(buttons.begin(), buttons.end(),
                                        [](const QPushButton* b) { return b->text().trimmed().isEmpty(); }));
    _check(c, strf("Startfenster: jeder Knopf beschriftet (%d leer)", empty), empty == 0);
}

void add_live_window_checks(ToolContext& c) {
    auto& t = c.ops.live_checks;
    // Wraps a plain check for the table: it runs when the entry is called, and the returned check
    // has nothing left to wait for. The function pointer is copied because the parameter ends with
    // this call; the context is held by reference and must outlive the entries.
    const auto now = [&c](void (*check)(ToolContext&)) {
        return [check, &c](tools::FrameSource&) {
            check(c);
            return ended();
        };
    };
    t["_check_kader_auswahl"] = [&c](tools::FrameSource& f) { return _check_kader_auswahl(c, f); };
    t["_check_rekord_sichtbar"] = [&c](tools::FrameSource& f) { return _check_rekord_sichtbar(c, f); };
    t["_check_beute_tooltip"] = [&c](tools::FrameSource& f) { return _check_beute_tooltip(c, f); };
    t["_check_kaderfenster_geht_auf"] = now(_check_kaderfenster_geht_auf);
    t["_check_karte_zeigt_stufen"] = now(_check_karte_zeigt_stufen);
    t["_check_beutefenster_geht_auf"] = now(_check_beutefenster_geht_auf);
    t["_check_dojofenster"] = now(_check_dojofenster);
    t["_check_kiri_marke"] = now(_check_kiri_marke);
    t["_check_stufenzeit_anzeige"] = now(_check_stufenzeit_anzeige);
    t["_check_grossansicht_blaettert"] = now(_check_grossansicht_blaettert);
    t["_check_knoepfe_haben_symbole"] = now(_check_knoepfe_haben_symbole);
}

void add_window_view_checks(tools::SelftestEnv& env) {
    // Takes the context at call time instead of capturing one, unlike the live entries above.
    env.view_checks["_check_startfenster"] = [](ToolContext& c) { _check_startfenster(c); };
}

}  // namespace qv::app
