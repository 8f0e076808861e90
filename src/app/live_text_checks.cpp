/*
 * Measures the texts and layout of the running window against its smallest size and reports each
 * result through _check into the tool context. One coroutine first walks the HUD, the clan view
 * and the menu panels in two languages and harvests the lines they drew into klanzeilen, which the
 * clan text check reads later, so the harvest has to come before it. The other checks run without
 * waiting: they ask the live HUD for its rows and compare widths taken on one shared canvas, or
 * build short-lived HUDs of their own. Language, menu page and offline report are shared with the
 * running game, so code that changes them has to put them back.
 */
#include "app/live_text_checks.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "services/translations.h"
#include "services/window_manager.h"
#include "sim/sim_api.h"
#include "tools/check_harness.h"
#include "tools/source_scan.h"
#include "tools/tool_dispatch.h"
#include "tools/tool_text.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/tr.h"
#include "ui/hud/hud_script.h"
#include "ui/world/clan_view.h"
#include "view/arena_view.h"
#include "view/qt_canvas.h"

namespace qv::app {

namespace fs = std::filesystem;
using tools::_check;
using tools::join;
using tools::strf;

namespace {

// One painter on a small picture for every measurement: the views' canvas
// with the toolkit's default font.
view::Canvas& measuring_canvas() {
    // The three statics depend on each other in this order: the painter draws on the image and the
    // canvas wraps the painter. Destruction runs in reverse, so the painter ends before its image
    // goes away. The picture can stay tiny because only text widths are asked for.
    static QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    static QPainter painter(&image);
    static view::QtCanvas canvas(painter);
    return canvas;
}

// Keeps the order of first appearance, which a set would lose, at the price of a linear search for
// each item.
void add_once(std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Cuts after whole code points, so a shortened text in a message is never broken inside an umlaut.
// Bytes of the form 10xxxxxx belong to the character before them: for "Menü" and 4 characters the
// loop takes 5 bytes. A text shorter than the limit comes back whole.
std::string utf8_prefix(std::string_view s, size_t chars) {
    size_t i = 0;
    size_t n = 0;
    while (i < s.size() && n < chars) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++n;
    }
    return std::string(s.substr(0, i));
}

// Does not throw on bad content: an unreadable file gives a null value and a syntax error a
// discarded one. Neither is an object, so callers test is_object() before they look inside.
nlohmann::json read_json(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return nlohmann::json();
    std::ostringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str(), nullptr, false);
}

// Empty lines are dropped, so "a\n\nb" yields two lines and a blank line does not count towards
// the limit on hint lines.
std::vector<std::string> split_hint(const std::string& hint) {
    std::vector<std::string> lines;
    std::istringstream in(hint);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) lines.push_back(l);
    return lines;
}

// Appends harvested copies of a view's records.
void _ernte(std::vector<tools::KlanZeile>& out, const std::vector<view::DrawnTextLine>* lines, const char* source,
            const std::string& language) {
    if (!lines) return;
    for (const view::DrawnTextLine& l : *lines)
        out.push_back({l.text, l.breite, l.groesse, l.gemessen, l.mitwachsend, l.kuerzt_sich, language, source});
}

// The HUD's rows of every upgrades page (the walk ends on the starting page),
// each with the name of its page.
std::vector<std::pair<ui::MenuRows, std::string>> page_rows(ui::HudScript& hud) {
    // Steps first and reads afterwards, so the first entry is the page after the current one and
    // the starting page comes last. The name is looked up from _page after the step, which keeps
    // rows and name together.
    std::vector<std::pair<ui::MenuRows, std::string>> pages;
    for (int i = 0; i < ui::HudScript::PAGE_COUNT; ++i) {
        hud._next_page();
        pages.emplace_back(hud._menu_rows(), ui::HudScript::PAGE_NAMES[static_cast<size_t>(hud._page)]);
    }
    return pages;
}

// Adds up the panel's own constants without opening a panel. Three ordinary rows and one separator
// give 2 * PAD + HINT_H + 3 * ROW_H + SEPARATOR_H; the hint strip is counted once, whatever the
// rows hold.
double menu_height(const ui::MenuRows& rows) {
    double h = 2 * ui::MenuPanel::PAD + ui::MenuPanel::HINT_H;
    for (const ui::MenuRow& r : rows) h += r.separator ? ui::MenuPanel::SEPARATOR_H : ui::MenuPanel::ROW_H;
    return h;
}

}  // namespace

double measure_text(std::string_view text, double size) { return measuring_canvas().text_width(text, size); }

LiveTextChecks::LiveTextChecks(Deps deps) : d_(std::move(deps)) {}

// Searches the window tree anew on each call instead of keeping a pointer, so a HUD that was
// replaced in the meantime is not used by mistake. Null without a window or without a HUD in it.
ui::HudScript* LiveTextChecks::hud() const {
    return d_.window ? d_.window->findChild<ui::HudScript*>() : nullptr;
}

// Without a catalogue the answer is "en", so callers that note the language and restore it later
// still hold a usable code.
std::string LiveTextChecks::language() const { return d_.catalogue ? d_.catalogue->language() : "en"; }

// Collects the distinct messages for a key over the loaded languages; two languages with the same
// wording give one entry. An empty result means that no loaded language knows the key, which the
// toast check answers by measuring the key itself and the translation check by reporting it.
std::vector<std::string> LiveTextChecks::_fassungen(std::string_view key) const {
    std::vector<std::string> out;
    if (key.empty() || !d_.catalogue) return out;
    for (const std::string& lang : d_.catalogue->loaded_languages()) {
        const std::string m = d_.catalogue->message(lang, key);
        if (!m.empty()) add_once(out, m);
    }
    return out;
}

// Fills klanzeilen from scratch. The HUD is held in a QPointer because it can be destroyed while
// the coroutine is suspended, so it is tested again after the waits before anything is read from
// it.
tools::WaitingCheck LiveTextChecks::_sammle_klanzeilen(tools::FrameSource& frames) {
    klanzeilen.clear();
    QPointer<ui::HudScript> h = hud();
    if (!h) co_return;
    const std::string before = language();
    // The harvest is taken at the smallest window size, where the lines have the least room. The
    // wait after it gives the resize a chance to take effect before the first page is drawn.
    if (d_.wm) d_.wm->resize_to(services::WindowManager::MIN_SIZE);
    co_await tools::wait_for(frames, 0.0);
    for (const char* lang : {"en", "de"}) {
        if (!h) break;
        // The language has to change before the toast and the menus are made, since ui::tr below
        // resolves its text at the moment of the call.
        d_.set_language(lang);
        h->_add_toast(ui::tr("Ten Thousand Names").toStdString(),
                      ui::tr("90 equipment tiers across the five slots").toStdString(), 999.0);
        h->_open_menu_at_button();
        // PAGE_COUNT steps bring the HUD back to the page it started on, so the second language
        // walks the same pages in the same order.
        for (int i = 0; i < ui::HudScript::PAGE_COUNT && h; ++i) {
            h->_next_page();
            h->update();
            // update() only schedules a repaint. The lines are therefore read after the two waits
            // below; read straight away, they would still be those of the previous page.
            for (QWidget* w : d_.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->update();
            co_await tools::wait_for(frames, 0.0);
            co_await tools::wait_for(frames, 0.0);
            if (!h) break;
            _ernte(klanzeilen, &h->letzte_zeilen, "HUD", lang);
            for (view::ArenaView* a : d_.window->findChildren<view::ArenaView*>()) _ernte(klanzeilen, &a->letzte_zeilen, "Arena", lang);
        }
        if (!h) break;
        if (d_.port) {
            // The clan view is guarded by its own QPointer: it may close by itself during the
            // waits, and then nothing is harvested from it.
            QPointer<ui::ClanView> clan = ui::ClanView::show_over(h, *d_.port);
            if (clan) clan->update();
            co_await tools::wait_for(frames, 0.0);
            co_await tools::wait_for(frames, 0.0);
            if (clan) {
                _ernte(klanzeilen, &clan->letzte_zeilen, "Klan", lang);
                clan->schliessen();
            }
            co_await tools::wait_for(frames, 0.0);
        }
        // First the menu rows, then the settings rows. Each panel is closed, and a wait follows,
        // before the next one opens, so the two do not overlap.
        for (int which = 0; which < 2 && h; ++which) {
            QPointer<ui::MenuPanel> panel =
                ui::MenuPanel::open_inline(h, which == 0 ? h->_menu_rows() : h->_settings_rows());
            if (panel) panel->update();
            co_await tools::wait_for(frames, 0.0);
            co_await tools::wait_for(frames, 0.0);
            if (panel) {
                _ernte(klanzeilen, &panel->letzte_zeilen, "Menü", lang);
                panel->_close();
            }
            co_await tools::wait_for(frames, 0.0);
        }
    }
    // The loop is left with break rather than co_return when the HUD vanishes, so this line is
    // still reached and the player's language comes back.
    d_.set_language(before);
}

// Maps a check's name to its function. The return value only says whether the name is known here:
// a check that fails still returns true and leaves its result in the context.
// _check_clan_text_fits judges whatever klanzeilen holds, so _sammle_klanzeilen must have finished
// before it is called.
bool LiveTextChecks::run(tools::ToolContext& c, std::string_view check) {
    if (check == "_check_clan_text_fits") {
        tools::_check_clan_text_fits(c, klanzeilen, measure_text);
    } else if (check == "_check_kein_ungemessener_text") {
        tools::_check_kein_ungemessener_text(c, d_.source_root);
    } else if (check == "_check_menu_hints_fit") {
        _check_menu_hints_fit(c);
    } else if (check == "_check_toast_texts_fit") {
        _check_toast_texts_fit(c);
    } else if (check == "_check_menu_height") {
        _check_menu_height(c);
    } else if (check == "_check_bar_fits") {
        _check_bar_fits(c);
    } else if (check == "_check_leiste_waechst_mit") {
        _check_leiste_waechst_mit(c);
    } else if (check == "_check_zeremonie_wird_nachgeholt") {
        _check_zeremonie_wird_nachgeholt(c);
    } else if (check == "_check_menu_uebersetzt") {
        _check_menu_uebersetzt(c);
    } else if (check == "_check_kein_prozentrest") {
        _check_kein_prozentrest(c);
    } else {
        return false;
    }
    return true;
}

void LiveTextChecks::_check_menu_hints_fit(tools::ToolContext& c) {
    ui::HudScript* h = hud();
    if (!h || !d_.catalogue) {
        _check(c, "Menü-Hinweise: HUD gefunden", false);
        return;
    }
    using ui::MenuPanel;
    const double hint_room = MenuPanel::WIDTH - 2 * MenuPanel::PAD;
    // A label must leave the width of three digits free, so one that only just fits is already
    // reported.
    const double margin = measure_text("000", 9);
    int measured = 0;
    std::vector<std::string> wide;
    // The interface language is not switched here. The rows are read as they stand, and their
    // labels and hints serve as keys for a lookup in each loaded language.
    for (const std::string& lang : d_.catalogue->loaded_languages()) {
        std::vector<ui::MenuRows> all;
        for (auto& [rows, name] : page_rows(*h)) all.push_back(rows);
        all.push_back(h->_settings_rows());
        all.push_back(h->_chronicle_rows());
        // A text without a message in this language is measured as it is, so free texts and
        // missing translations are still covered.
        const auto shown = [&](const std::string& key) {
            std::string m = d_.catalogue->message(lang, key);
            return m.empty() ? key : m;
        };
        for (const ui::MenuRows& rows : all) {
            for (const ui::MenuRow& r : rows) {
                if (!r.label.empty()) {
                    // A value beside the label takes its own width plus 8 px; range rows and rows
                    // without a value take nothing. A value 40 px wide makes vw 48, which leaves
                    // the label WIDTH - 2 * PAD - 82.
                    const double vw = (r.range || r.value.empty()) ? 0.0 : measure_text(r.value, 9) + 8;
                    const double room = MenuPanel::WIDTH - 2 * MenuPanel::PAD - 34 - vw;
                    const std::string label = shown(r.label);
                    const double w = measure_text(label, 9);
                    ++measured;
                    if (w + margin > room)
                        wide.push_back(strf("%s/Zeile %.0f+%.0f>%.0f px „%s…", lang.c_str(), w, margin, room,
                                            utf8_prefix(label, 20).c_str()));
                }
                if (!r.hint.empty()) {
                    const std::string hint = shown(r.hint);
                    const std::vector<std::string> lines = split_hint(hint);
                    // Too many lines is one finding, and each line is still measured below, so one
                    // hint can be reported for its height and for its width.
                    if (static_cast<int>(lines.size()) > MenuPanel::MAX_HINT_LINES)
                        wide.push_back(strf("%s/%d Zeilen „%s…", lang.c_str(), static_cast<int>(lines.size()),
                                            utf8_prefix(hint, 22).c_str()));
                    for (const std::string& l : lines) {
                        ++measured;
                        if (const double w = measure_text(l, 8); w > hint_room)
                            wide.push_back(strf("%s/%.0fpx „%s…", lang.c_str(), w, utf8_prefix(l, 22).c_str()));
                    }
                }
            }
        }
    }
    _check(c,
           strf("Menü-Hinweise passen in %.0f px (%d gemessen)%s", hint_room, measured,
                wide.empty() ? "" : (" — zu breit: " + join(wide)).c_str()),
           wide.empty());
}

void LiveTextChecks::_check_toast_texts_fit(tools::ToolContext& c) {
    const double room = services::WindowManager::MIN_SIZE.width() - 24;
    std::vector<std::string> names;
    std::vector<std::string> hints;
    // The goals of the live data tables: the package's goal file.
    const nlohmann::json goals = read_json(d_.package_root / "data" / "achievements.json");
    // If the goal file is missing or has another shape, the loop is skipped and only the fixed
    // texts added below are measured.
    if (goals.is_object() && goals.contains("achievements") && goals["achievements"].is_array())
        for (const auto& a : goals["achievements"]) {
            if (!a.is_object()) continue;
            if (a.contains("name") && a["name"].is_string()) names.push_back(a["name"].get<std::string>());
            if (a.contains("hint") && a["hint"].is_string()) hints.push_back(a["hint"].get<std::string>());
        }
    names.push_back("Save restored from backup");
    for (const char* k : {"new equipment found", "Screenshot saved", "Could not save the screenshot",
                          "The main save file was damaged."})
        hints.emplace_back(k);
    int count = 0;
    // Measures each key in all its loaded wordings and returns the widest text, not its key.
    // Starting from -1 lets even a text of width 0 win over nothing; with no usable key the result
    // is empty. The count goes up per wording, not per key.
    const auto widest = [&](const std::vector<std::string>& keys, int size) {
        std::string best;
        double w = -1;
        for (const std::string& k : keys) {
            if (k.empty()) continue;
            std::vector<std::string> texts = _fassungen(k);
            if (texts.empty()) texts.push_back(k);
            for (const std::string& t : texts) {
                ++count;
                if (const double tw = measure_text(t, size); tw > w) {
                    w = tw;
                    best = t;
                }
            }
        }
        return best;
    };
    // The widest name and the widest hint are picked separately, so they may come from different
    // toasts or languages. The pair is at least as demanding as the real pairs drawn from these
    // lists.
    const std::string name = widest(names, ui::HudScript::TOAST_NAME_SIZE);
    const std::string hint = widest(hints, ui::HudScript::TOAST_HINT_SIZE);
    const double need = ui::HudScript::toast_breite(measuring_canvas(), name, hint);
    _check(c,
           strf("Meldeband: längstes Paar passt ins kleinste Fenster (%.0f von %.0f px, %d Texte gemessen)", need, room,
                count),
           need <= room);
    _check(c, strf("Meldeband: Mindestbreite passt ins kleinste Fenster (%.0f von %.0f)", ui::HudScript::TOAST_W_MIN, room),
           ui::HudScript::TOAST_W_MIN <= room);
}

void LiveTextChecks::_check_menu_height(tools::ToolContext& c) {
    ui::HudScript* h = hud();
    if (!h) {
        _check(c, "Menühöhe: HUD gefunden", false);
        return;
    }
    // Starting below zero makes the first page set the record, so the message always names a page.
    // On a tie the earlier page stays, and exactly 900 px still passes.
    double highest = -1;
    std::string where;
    for (auto& [rows, name] : page_rows(*h)) {
        if (const double ht = menu_height(rows); ht > highest) {
            highest = ht;
            where = name;
        }
    }
    if (const double ht = menu_height(h->_settings_rows()); ht > highest) {
        highest = ht;
        where = "Einstellungen";
    }
    if (const double ht = menu_height(h->_chronicle_rows()); ht > highest) {
        highest = ht;
        where = "Chronik";
    }
    _check(c, strf("Menühöhe: höchste Seite %.0f px (%s, Grenze %.0f)", highest, where.c_str(), 900.0), highest <= 900);
}

void LiveTextChecks::_check_bar_fits(tools::ToolContext& c) {
    ui::HudScript* h = hud();
    if (!h) {
        _check(c, "Knopfspalte: HUD gefunden", false);
        return;
    }
    if (!h->_bar) {
        _check(c, "Knopfspalte: Spalte gefunden", false);
        return;
    }
    // A Qt layout leaves hidden widgets out of its minimum size, so the heal buttons are shown
    // first; otherwise the column would be measured without them.
    for (const char* name : {"_heal", "_heal1"})
        if (auto it = h->_buttons.find(name); it != h->_buttons.end() && it->second) it->second->show();
    h->_refresh_buttons(999'999);
    const int win_h = services::WindowManager::MIN_SIZE.height();
    // Takes the larger of the size hint, the explicit minimum and the layout's minimum, since each
    // of them alone can be smaller than what the column really needs.
    QSize need = h->_bar->minimumSizeHint().expandedTo(h->_bar->minimumSize());
    if (QLayout* l = h->_bar->layout()) need = need.expandedTo(l->minimumSize());
    const double need_h = need.height();
    // The message prints the slack against the full window height, but passing needs at least 8 px
    // of it: in a window 600 px high, 592 passes and 593 fails.
    _check(c, strf("Knopfspalte passt in %d px Höhe (braucht %.0f, Luft %.0f)", win_h, need_h, win_h - need_h),
           need_h <= win_h - 8);
}

void LiveTextChecks::_check_leiste_waechst_mit(tools::ToolContext& c) {
    ui::HudScript* h = hud();
    _check(c, "Leiste: HUD vorhanden", h != nullptr);
    if (!h) return;
    QLabel* gold = h->_gold;
    _check(c, "Leiste: das Goldfeld gibt es", gold != nullptr);
    if (!gold) return;
    // The policy is tested for its expand bit rather than for one value, so both Expanding and
    // MinimumExpanding pass. Expanding is 7 and holds the bit 2; Preferred is 5 and does not.
    const int policy = static_cast<int>(gold->sizePolicy().horizontalPolicy());
    _check(c, strf("Leiste: das Goldfeld darf mitwachsen (SIZE_EXPAND_FILL, ist %d)", policy),
           (policy & QSizePolicy::ExpandFlag) != 0);
    // Packing to the end: the label's alignment inside its parent's layout.
    Qt::Alignment packing;
    if (QWidget* parent = gold->parentWidget(); parent && parent->layout()) {
        QLayout* l = parent->layout();
        // indexOf finds only direct entries of this layout and gives -1 for a label in a nested
        // one. The alignment then stays empty, which counts as not packed to the end.
        if (const int i = l->indexOf(gold); i >= 0) packing = l->itemAt(i)->alignment();
    }
    // The mask removes the vertical part first, so a label aligned right and vertically centred is
    // still recognised as right-aligned.
    _check(c, strf("Leiste: das Goldfeld schrumpft NICHT ans Ende (SHRINK_END waere %d)", static_cast<int>(Qt::AlignRight)),
           (packing & Qt::AlignHorizontal_Mask) != Qt::AlignRight);
    // A plain label never elides; a label that trims carries its mode.
    const QVariant mode = gold->property("elideMode");
    // An unset property comes back as an invalid QVariant and is read as ElideNone, so an ordinary
    // label passes.
    const int elide = mode.isValid() ? mode.toInt() : static_cast<int>(Qt::ElideNone);
    _check(c, strf("Leiste: das Goldfeld kuerzt nicht still (%d)", elide), elide == static_cast<int>(Qt::ElideNone));
    const QSize min = gold->minimumSizeHint().expandedTo(gold->minimumSize());
    const int win_w = services::WindowManager::MIN_SIZE.width();
    _check(c, strf("Leiste: die Mindestbreite passt ins kleinste Fenster (%.0f von %d px)", double(min.width()), win_w),
           min.width() <= win_w);
}

void LiveTextChecks::_check_zeremonie_wird_nachgeholt(tools::ToolContext& c) {
    if (!d_.sim || !d_.port || !d_.window) {
        _check(c, "Zeremonie: Spiel gefunden", false);
        return;
    }
    // The probe is a separate parent inside the window, so the HUDs built here can be found as its
    // direct children without meeting the running one.
    auto* probe = new QWidget(d_.window);
    probe->setObjectName("ZeremonieProbe");
    // The simulation's real report is kept here and put back at the end, because the cases below
    // overwrite it.
    const sim::StateJson noted = d_.sim->last_offline_report();
    // Only honour and the number of goals vary between the cases; time, gold and kills stay fixed,
    // so a difference in behaviour comes from those two. Three goals give the ids ziel_0, ziel_1
    // and ziel_2.
    const auto report = [](int64_t honour, int achievements) {
        sim::StateJson r = sim::StateJson::object();
        r["seconds_counted"] = 3600;
        r["gold"] = 500;
        r["kills"] = 10;
        r["honor"] = honour;
        sim::StateJson ids = sim::StateJson::array();
        for (int i = 0; i < achievements; ++i) ids.push_back("ziel_" + std::to_string(i));
        r["achievements"] = ids;
        return r;
    };
    // A fresh HUD under the probe; the ceremony opens the clan view over it.
    const auto make_hud = [&] {
        ui::HudScript::Deps deps(*d_.port, *d_.settings);
        view::SimPort* port = d_.port;
        // Called while the HUD starts: the newest HUD under the probe.
        deps.clan_ceremony = [probe, port] {
            // While the HUD is still starting, make_hud has no pointer to it yet, so the callback
            // looks it up through the probe.
            const QList<ui::HudScript*> huds = probe->findChildren<ui::HudScript*>(Qt::FindDirectChildrenOnly);
            if (!huds.isEmpty()) ui::ClanView::show_over(huds.last(), *port, true);
        };
        return new ui::HudScript(std::move(deps), probe);
    };
    const auto has_clan_view = [](const QWidget* w) {
        return !w->findChildren<ui::ClanView*>(Qt::FindDirectChildrenOnly).isEmpty();
    };
    for (const auto& [honour, opens] : {std::pair{0, false}, std::pair{2, true}}) {
        d_.sim->set_last_offline_report(report(honour, 0));
        ui::HudScript* h = make_hud();
        _check(c, strf("Zeremonie: %d Ehre offline → Klan-Ansicht %s", honour, opens ? "geht auf" : "bleibt zu"),
               has_clan_view(h) == opens);
        // Deleted at once rather than later, so that the next case finds only its own HUD under
        // the probe; a clan view opened over this one goes with it.
        delete h;
    }
    // The bands a HUD raises at its start-up without a report (a recruit
    // that can be afforded, a party in danger) come on top of the report's:
    // its away summary and one band per goal, one shown, the rest waiting.
    d_.sim->set_last_offline_report(sim::StateJson::object());
    ui::HudScript* plain = make_hud();
    // The baseline counts shown and waiting bands together, since one of the HUD's own bands may
    // be pushed into waiting once a report adds more. With own = 1 and two goals there are four
    // bands: the summary, two goals and the own one, so one is shown and three wait.
    const int own = static_cast<int>(plain->_toasts.size()) + plain->_toasts_hidden;
    delete plain;
    for (const auto& [n, shown, hidden] : {std::tuple{0, 1, own}, std::tuple{2, 1, own + 2}, std::tuple{5, 1, own + 5}}) {
        d_.sim->set_last_offline_report(report(0, n));
        ui::HudScript* h = make_hud();
        const int s = static_cast<int>(h->_toasts.size());
        const int w = h->_toasts_hidden;
        _check(c,
               strf("Zeremonie: %d Erfolge offline → %d Bänder + %d versteckt (erwartet %d + %d)", n, s, w, shown, hidden),
               s == shown && w == hidden);
        delete h;
    }
    // Must follow the last HUD built here, as each of them reads the report when it starts.
    d_.sim->set_last_offline_report(noted);
    probe->deleteLater();
}

void LiveTextChecks::_check_menu_uebersetzt(tools::ToolContext& c) {
    ui::HudScript* h = hud();
    if (!h) {
        _check(c, "Menü-Übersetzung: HUD gefunden", false);
        return;
    }
    std::vector<std::string> texts;
    for (const ui::MenuRow& r : h->_settings_rows()) {
        // Rows and entries marked as free carry text that is not a catalogue key, such as a
        // composed one, so they are left out instead of being reported as untranslated.
        if (!r.frei_label) texts.push_back(r.label);
        if (!r.frei_hint) texts.push_back(r.hint);
    }
    for (int i = 0; i < ui::HudScript::PAGE_COUNT; ++i) {
        h->_next_page();
        for (const ui::PageEntry& e : h->_page_entries()) {
            if (e.frei) continue;
            texts.push_back(e.title);
            if (!e.frei_sub) texts.push_back(e.sub);
        }
    }
    int counted = 0;
    int resolved = 0;
    std::vector<std::string> missing;
    for (const std::string& t : texts) {
        if (t.empty()) continue;
        const QString q = QString::fromStdString(t);
        // Skips texts with no space and no letter that has a case, such as "12/40", because there
        // is nothing to translate. "OK" is checked, since its lower case differs, and so is
        // anything with a space in it.
        if (!q.contains(' ') && q.toLower() == q.toUpper()) continue;
        ++counted;
        // One loaded language that knows the key is enough; this does not demand a wording in each
        // of them.
        if (!_fassungen(t).empty())
            ++resolved;
        else
            add_once(missing, t);
    }
    // With nothing counted the list of missing keys would be empty too and the check would pass
    // without having looked at anything, so this case fails by itself.
    if (counted == 0) {
        _check(c, "Menü-Übersetzung: BLIND — kein einziger Text geprüft", false);
        return;
    }
    // At most 25 texts are spelled out to keep the message readable; the total printed beside them
    // still counts all.
    std::vector<std::string> shown(missing.begin(), missing.begin() + std::min<std::ptrdiff_t>(25, missing.size()));
    _check(c,
           strf("Menü-Übersetzung: jeder Text hat einen Schlüssel (%d geprüft, %d aufgelöst)%s", counted, resolved,
                missing.empty() ? "" : strf(" — %d ohne: %s", static_cast<int>(missing.size()), join(shown, " | ").c_str()).c_str()),
           missing.empty());
}

void LiveTextChecks::_check_kein_prozentrest(tools::ToolContext& c) {
    ui::HudScript* h = hud();
    if (!h || !d_.catalogue) {
        _check(c, "Prozentrest: HUD gefunden", false);
        return;
    }
    const std::string before = language();
    int counted = 0;
    std::vector<std::string> rest;
    for (const std::string& lang : d_.catalogue->loaded_languages()) {
        // Unlike the hint check, this one switches the language, because it looks at the finished
        // texts the HUD builds and not at catalogue entries. The rows are therefore fetched again
        // after each switch.
        d_.set_language(lang);
        std::vector<ui::MenuRows> all;
        for (auto& [rows, name] : page_rows(*h)) all.push_back(rows);
        all.push_back(h->_settings_rows());
        all.push_back(h->_chronicle_rows());
        for (const ui::MenuRows& rows : all)
            for (const ui::MenuRow& r : rows)
                for (const std::string* field : {&r.label, &r.hint}) {
                    if (field->empty()) continue;
                    ++counted;
                    // A doubled percent sign is how a format string writes a single one, so
                    // finding it in a finished row means the text was shown without being
                    // formatted.
                    if (field->find("%%") != std::string::npos) add_once(rest, lang + "/" + *field);
                }
    }
    // Restored before the early return below, so both ways out leave the player's language as it
    // was.
    d_.set_language(before);
    if (counted == 0) {
        _check(c, "Prozentrest: BLIND — keine einzige Zeile geprüft", false);
        return;
    }
    // The four percent signs in the format come out as two in the message, which is the very
    // sequence searched for.
    _check(c,
           strf("Prozentrest: kein Menütext trägt %%%% (%d Zeilen geprüft)%s", counted,
                rest.empty() ? "" : (" — " + join(rest)).c_str()),
           rest.empty());
}

void check_toast_quellen_fit(tools::ToolContext& c, const services::Translations& catalogue, const fs::path& package_root,
                             const std::optional<fs::path>& source_root) {
    tools::ToastSources s;
    // The data tables of the source tree take precedence; the package's own are read only when no
    // source root is given.
    const fs::path data = (source_root ? *source_root : package_root) / "data";
    const nlohmann::json heroes = read_json(data / "heroes.json");
    const nlohmann::json balance = read_json(data / "balance.json");
    const nlohmann::json goals = read_json(data / "achievements.json");
    // Gives an empty string for a missing key, a value of another type or an entry that is no
    // object, so the loops below need just one test for emptiness.
    const auto text_of = [](const nlohmann::json& o, const char* key) {
        return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
    };
    if (heroes.is_object() && heroes.contains("heroes") && heroes["heroes"].is_array())
        for (const auto& h : heroes["heroes"])
            if (std::string n = text_of(h, "name"); !n.empty()) add_once(s.names, n);
    if (balance.is_object()) {
        if (balance.contains("honor") && balance["honor"].is_object() && balance["honor"].contains("titles") &&
            balance["honor"]["titles"].is_array())
            for (const auto& t : balance["honor"]["titles"])
                if (t.is_string() && !t.get<std::string>().empty()) add_once(s.names, t.get<std::string>());
        if (balance.contains("inventory") && balance["inventory"].is_object() && balance["inventory"].contains("grades") &&
            balance["inventory"]["grades"].is_array())
            for (const auto& g : balance["inventory"]["grades"])
                if (std::string n = text_of(g, "name"); !n.empty()) {
                    // A grade's name goes into both lists: it counts as a possible toast name and
                    // is also kept apart as a grade.
                    add_once(s.names, n);
                    add_once(s.grades, n);
                }
    }
    if (goals.is_object() && goals.contains("achievements") && goals["achievements"].is_array())
        for (const auto& a : goals["achievements"]) {
            if (std::string n = text_of(a, "name"); !n.empty()) {
                add_once(s.names, n);
                // Counts each goal that has a name, while add_once merges equal ones: two goals of
                // the same name raise this by two and the list by one.
                ++s.goal_names;
            }
            if (std::string h = text_of(a, "hint"); !h.empty()) add_once(s.goal_hints, h);
        }
    // The save bands' texts: their names join the names, their hints the hints.
    using P = services::SaveGame::Problem;
    for (P p : {P::TooNew, P::RestartNeeded, P::Locked, P::BackupFailed, P::WriteFailed}) {
        const ui::HudScript::SaveBand band = ui::HudScript::save_band(p);
        // Both fields are tested for null and for an empty text before a std::string is made of
        // them, which must not be built from a null pointer.
        if (band.name && *band.name) add_once(s.names, band.name);
        if (band.hint && *band.hint) add_once(s.goal_hints, band.hint);
    }
    // The calls come from scanning the HUD's source text, so without a source root the list keeps
    // its initial state.
    if (source_root) s.calls = tools::toast_calls(tools::source_text(*source_root, "hud").value_or(""));
    s.languages = catalogue.loaded_languages();
    // Captures the catalogue by reference, which holds because s is local and the check is called
    // before this function returns.
    s.translate = [&catalogue](const std::string& lang, const std::string& key) { return catalogue.message(lang, key); };
    s.band_width = [](const std::string& name, const std::string& hint) {
        return ui::HudScript::toast_breite(measuring_canvas(), name, hint);
    };
    s.measure = measure_text;
    s.room = services::WindowManager::MIN_SIZE.width() - 24;
    s.min_width = ui::HudScript::TOAST_W_MIN;
    tools::_check_toast_quellen_fit(c, s);
}

}  // namespace qv::app
