#include "tools/griptest_runner.h"

#include <coroutine>
#include <iterator>
#include <utility>

#include "tools/check_harness.h"
#include "tools/tool_text.h"

namespace qv::tools {

namespace {

// `co_await AwaitEnd{run, check}`: goes on once the check has ended. The
// check moves into the run: the waiting runner resumes from inside the
// check's last step, so the check must not be freed there (a local of the
// waiting coroutine would be, once that coroutine ends). The check is a
// named local, never a temporary of the co_await expression.
struct AwaitEnd {
    GripRun& run;
    WaitingCheck& check;
    bool await_ready() const { return check.done(); }
    void await_suspend(std::coroutine_handle<> h) {
        run.finished.push_back(std::move(check));
        run.finished.back().on_done([h] { h.resume(); });
    }
    void await_resume() const {}
};

WaitingCheck finished_check() { co_return; }

// A check that never waits, as a row of a chain. The body runs here, outside
// any coroutine: g++ 12 ran a std::function called in a coroutine's first
// part twice.
WaitingCheck at_once(const std::function<void()>& body) {
    body();
    return finished_check();
}

// A row of the text-fit and translation family: run through the program's
// live checks when it has them, else pending.
LiveRow text_row(GripRun& run, const char* check, const char* topic, const char* missing) {
    LiveRow row{check, topic, missing};
    if (run.c.ops.live_text_check)
        row.run = [&run, check] { return at_once([&run, check] { run.c.ops.live_text_check(run.c, check); }); };
    return row;
}

std::string size_text(GripSize s) { return strf("(%d, %d)", s.w, s.h); }
std::string point_text(GripPoint p) { return strf("(%d, %d)", p.x, p.y); }

constexpr const char* ARENA = "the live arena checks";
constexpr const char* WINDOWS = "the live window checks";
constexpr const char* TEXT_FIT = "the text-fit checks";
constexpr const char* TRANSLATION = "the translation checks";
constexpr const char* SOUND = "the sound checks";

// A row over the live table's check of that name; pending without one.
LiveRow live_row(GripRun& run, const char* check, const char* topic, const char* missing) {
    LiveRow row{check, topic, missing};
    const auto it = run.c.ops.live_checks.find(check);
    if (it != run.c.ops.live_checks.end() && it->second)
        row.run = [&run, &fn = it->second] { return fn(run.frames); };
    return row;
}

}  // namespace

std::string grip_banner(int fails) {
    return fails == 0 ? std::string("=== ANFASSER GRÜN ===") : strf("=== %d FEHLER ===", fails);
}

std::vector<LiveRow> grip_rows(GripRun& run) {
    LiveRow sounds{"_check_jeder_ton_wird_gespielt", "Jeder Ton gespielt", SOUND};
    if (run.c.ops.check_sounds)
        sounds.run = [&run] { return at_once([&run] { run.c.ops.check_sounds(run.c); }); };
    return {
        live_row(run, "_check_input_wiring", "Eingaben verdrahtet", ARENA),
        live_row(run, "_check_wiederbelebung_verdrahtet", "Wiederbelebung verdrahtet", ARENA),
        live_row(run, "_check_kader_auswahl", "Kaderauswahl", WINDOWS),
        live_row(run, "_check_rekord_sichtbar", "Rekord sichtbar", WINDOWS),
        text_row(run, "_check_kein_prozentrest", "Prozentrest", TRANSLATION),
        text_row(run, "_check_menu_hints_fit", "Menühinweise", TEXT_FIT),
        text_row(run, "_check_toast_texts_fit", "Meldungstexte", TEXT_FIT),
        text_row(run, "_check_clan_text_fits", "Klantexte", TEXT_FIT),
        text_row(run, "_check_kein_ungemessener_text", "Ungemessener Text", TEXT_FIT),
        text_row(run, "_check_menu_uebersetzt", "Menü-Übersetzung", TRANSLATION),
        text_row(run, "_check_zeremonie_wird_nachgeholt", "Zeremonie nachgeholt", TEXT_FIT),
        // Prints its own banner.
        std::move(sounds),
        {"_check_fenster_bleibt_sichtbar", "Fenster", "", [&run] { return _check_fenster_bleibt_sichtbar(run); }},
        live_row(run, "_check_knoepfe_haben_symbole", "Knopfsymbole", WINDOWS),
        live_row(run, "_check_schadenszahlen_ueberlappen_nicht", "Schadenszahlen überlappen", ARENA),
    };
}

std::vector<LiveRow> window_chain_rows(GripRun& run) {
    LiveRow effects{"_check_g498_spell_vfx, _check_g500_pixelfx", "Effektkataloge",
                    "the spell and pixel effect catalogue checks"};
    const ToolOps& ops = run.c.ops;
    if (ops.check_spell_vfx && ops.check_pixelfx) {
        effects.run = [&run] {
            return at_once([&run] {
                run.c.ops.check_spell_vfx(run.c);
                run.c.ops.check_pixelfx(run.c);
            });
        };
    }
    return {
        text_row(run, "_check_menu_height", "Menühöhe", TEXT_FIT),
        live_row(run, "_check_signale_haben_zuhoerer", "Signale haben Zuhörer", ARENA),
        text_row(run, "_check_bar_fits", "Leiste passt", TEXT_FIT),
        live_row(run, "_check_ziehflaeche_frisst_keine_ziele", "Ziehfläche", ARENA),
        live_row(run, "_check_gefahr_wird_nachgeholt", "Gefahr nachgeholt", ARENA),
        live_row(run, "_check_kaderfenster_geht_auf", "Kaderfenster", WINDOWS),
        live_row(run, "_check_fernkampf_fliegt", "Fernkampf", ARENA),
        live_row(run, "_check_karte_zeigt_stufen", "Karte zeigt Stufen", WINDOWS),
        live_row(run, "_check_effekte_sind_viele", "Effekte", ARENA),
        std::move(effects),
        text_row(run, "_check_leiste_waechst_mit", "Leiste wächst mit", TEXT_FIT),
        live_row(run, "_check_beutefenster_geht_auf", "Beutefenster", WINDOWS),
        live_row(run, "_check_dojofenster", "Dojofenster", WINDOWS),
        live_row(run, "_check_kiri_marke", "Kiri-Marke", WINDOWS),
        live_row(run, "_check_beute_tooltip", "Beute-Tooltip", WINDOWS),
        live_row(run, "_check_stufenzeit_anzeige", "Stufenzeit", WINDOWS),
        live_row(run, "_check_grossansicht_blaettert", "Großansicht", WINDOWS),
    };
}

WaitingCheck run_rows(GripRun& run, std::vector<LiveRow> rows) {
    for (const LiveRow& row : rows) {
        if (!row.run) {
            skip_not_built(run.c, row.topic, row.missing);
            continue;
        }
        WaitingCheck check = row.run();
        co_await AwaitEnd{run, check};
    }
}

namespace {

// The grip checks; false when there is no grip (the runner stops there).
bool grip_checks(GripRun& run) {
    ToolContext& c = run.c;
    GripWindow& w = run.window;
    c.out << "=== Anfasser ===\n";
    const bool found = w.find_grip();
    _check(c, "Anfasser vorhanden", found);
    if (!found) {
        // The fixed count: this runner stops at its first check.
        c.out << "=== 1 FEHLER ===\n";
        return false;
    }
    _check(c, "Anfasser sichtbar", w.grip_visible());
    _check(c, "Anfasser fängt Maus ab", w.grip_stops_mouse());

    const GripSize before = w.window_size();
    w._send_drag(180, 90);
    const GripSize grown = w.window_size();
    _check(c, strf("Ziehen vergrössert (%s → %s)", size_text(before).c_str(), size_text(grown).c_str()),
           grown.w > before.w && grown.h > before.h);
    w._send_drag(-260, -140);
    const GripSize shrunk = w.window_size();
    _check(c, strf("Ziehen verkleinert (%s → %s)", size_text(grown).c_str(), size_text(shrunk).c_str()),
           shrunk.w < grown.w && shrunk.h < grown.h);
    _check(c, "Mindestgrösse hält", shrunk.w >= GRIP_MIN_SIZE.w && shrunk.h >= GRIP_MIN_SIZE.h);
    return true;
}

// The window-position checks; false without a work area (the chain is skipped).
bool position_checks(GripRun& run) {
    ToolContext& c = run.c;
    const GripRect r = run.window.usable_rect();
    if (r.w <= 0 || r.h <= 0) {
        _check(c, "Fenster: BLIND — kein nutzbarer Bildschirmbereich", false);
        return false;
    }
    const int right = r.x + r.w;
    const int bottom = r.y + r.h;
    struct Case {
        const char* text;
        GripPoint stored;
    };
    const Case cases[] = {
        {"weit rechts unten (zweiter Monitor weg)", {right + 4000, bottom + 3000}},
        {"negativ (Monitor links abgezogen)", {r.x - 5000, r.y - 5000}},
        {"knapp über den rechten Rand", {right - 3, r.y}},
    };
    std::vector<std::string> outside;
    for (const Case& k : cases) {
        const GripPoint p = run.window.clamp_to_screen(GRIP_MIN_SIZE, k.stored);
        if (p.x < r.x || p.y < r.y || p.x + GRIP_MIN_SIZE.w > right || p.y + GRIP_MIN_SIZE.h > bottom)
            outside.push_back(std::string(k.text) + " → " + point_text(p));
    }
    const std::string list = outside.empty() ? std::string() : " — " + join(outside);
    _check(c,
           strf("Fenster: gespeicherte Position landet immer im sichtbaren Bereich (%d Fälle)%s",
                static_cast<int>(std::size(cases)), list.c_str()),
           outside.empty());
    const GripPoint valid{r.x + 40, r.y + 40};
    _check(c, "Fenster: eine gültige Position bleibt unverändert",
           run.window.clamp_to_screen(GRIP_MIN_SIZE, valid) == valid);
    return true;
}

}  // namespace

WaitingCheck _run_grip_test(GripRun& run) {
    if (!grip_checks(run)) co_return;
    std::vector<LiveRow> rows = grip_rows(run);
    WaitingCheck chain = run_rows(run, std::move(rows));
    co_await AwaitEnd{run, chain};
}

WaitingCheck _check_fenster_bleibt_sichtbar(GripRun& run) {
    if (!position_checks(run)) co_return;
    std::vector<LiveRow> rows = window_chain_rows(run);
    WaitingCheck chain = run_rows(run, std::move(rows));
    co_await AwaitEnd{run, chain};
    run.c.out << grip_banner(run.c.fails) << "\n";
}

WaitingCheck run_griptest_mode(GripRun& run, std::function<WaitingCheck()> harvest) {
    co_await wait_for(run.frames, 0.0);
    // The checks judge the running game: the catch-up of the time away runs
    // in slices over the first frames (its bar in the status line's place,
    // the danger held clear), so they wait for its end.
    for (int i = 0; i < 3000 && run.c.sim.offline_anteil() < 1.0; ++i) co_await wait_for(run.frames, 0.0);
    if (harvest) {
        WaitingCheck lines = harvest();
        co_await AwaitEnd{run, lines};
    }
    WaitingCheck runner = _run_grip_test(run);
    co_await AwaitEnd{run, runner};
    check_keine_eingabe_im_takt(run.c);
}

}  // namespace qv::tools
