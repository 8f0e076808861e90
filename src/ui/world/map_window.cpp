/*
 * Assembles the map window and keeps it current through one full refresh. Construction builds the
 * widgets, wires them, and then runs the first refresh; the handlers rely on that order. Each
 * refresh reads snapshots from the simulation port, lets the selection follow the party, and
 * writes the result into the widgets created at build time. Clicks change the selection or call
 * the port and refresh at once, while world signals and focus changes only mark the window dirty
 * and share one queued refresh.
 */
#include "ui/world/map_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

#include "ui/frame/aux_window.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/world/map_widgets.h"
#include "view/sim_port.h"

namespace qv::ui {

using namespace map;

MapWindow::MapWindow(view::SimPort& sim, QWidget* parent) : QWidget(parent), sim_(sim) {
    AuxWindow::init(this, "map", {720, 420});
    // The honour cap of the ladder: the core's view of the balance value,
    // read once for the window's life.
    _ehren_deckel = std::max<int64_t>(0, sim_.economy().honor_cap);
    // Must follow the reading of the honour cap, because the ladder is built with one step per
    // honour up to it.
    build_widgets();
    wire();
    // Resize and language events can arrive while the window is being built. Their handlers test
    // this flag, and _auffrischen returns without it, so it has to be set before the first
    // refresh.
    built_ = true;
    _auffrischen();
}

MapWindow::~MapWindow() = default;

MapWindow* MapWindow::oeffnen(QWidget*, view::SimPort& sim) {
    // The factory runs only if open_single calls it; the result may be null, so it is tested
    // before use.
    MapWindow* w = AuxWindow::open_single<MapWindow>("map", [&] { return new MapWindow(sim); });
    // Setting an invalid QVariant removes the dynamic property, so a window that is opened again
    // no longer carries the hidden mark.
    if (w) w->setProperty(WindowOpeners::HIDDEN_BY_DOCK, QVariant());
    return w;
}

// ---- build

QLabel* MapWindow::_text(const QString& text, const QColor& colour, int px) {
    auto* l = new QLabel(text);
    // Requests below 14 px are raised to 14. The label has no parent yet; the caller puts it into
    // a layout, which gives it one.
    l->setFont(MenuStyle::font(std::max(px, 14)));
    MenuStyle::set_text_colour(l, colour);
    return l;
}

QPushButton* MapWindow::_knopf(const QString& text, const QString& name) {
    auto* b = new QPushButton(text);
    b->setFont(MenuStyle::font(14));
    if (!name.isEmpty()) b->setObjectName(name);
    return b;
}

// Creates the widget tree from top to bottom. The order carries dependencies: _bauen sets the
// counts that build_league_buttons loops over, _liga_layout must exist before the buttons go in,
// and the hero and destination panels are built before they are added to the world row.
void MapWindow::build_widgets() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _back = new LookPanel;
    _back->setObjectName("MapBackground");
    _back->set_look({colour(C_BACK), QColor(), 0, 0});
    outer->addWidget(_back);
    _main = new QVBoxLayout(_back);
    _main->setContentsMargins(16, 16, 16, 16);
    _main->setSpacing(12);

    // The header helper adds to the layout itself, so the count taken before the call is the index
    // of its first new item. The plaque is looked up inside that item; if it is not found, the
    // pointer is left alone and the later steps test it.
    const int before = _main->count();
    MenuStyle::header(_main, this, "World", qv::ui::tr("JOURNEY  /  WORLD"),
                      qv::ui::tr("Choose a destination. Defeat its guardian and advance your honour."), true);
    if (_main->count() > before && _main->itemAt(before)->widget())
        _header_plaque = _main->itemAt(before)->widget()->findChild<QWidget*>("TitlePlaque");
    if (_header_plaque) _kompakt_verbergen.push_back(_header_plaque);

    auto* status = new QHBoxLayout;
    status->setSpacing(12);
    _kopfzeile = _text(qv::ui::tr("Map"), colour(C_TEXT), 16);
    _kopfzeile->setObjectName("MapHeaderLine");
    // With the horizontal size hint ignored, a long status line cannot widen the window; the label
    // takes whatever room the toggle leaves.
    _kopfzeile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _chapter_toggle = _knopf(qv::ui::tr("Chapter View"), "ChapterViewToggle");
    _chapter_toggle->setMinimumSize(130, 40);
    status->addWidget(_kopfzeile, 1);
    status->addWidget(_chapter_toggle);
    _main->addLayout(status);

    build_ladder(_main);

    _welt = new QWidget;
    _welt->setObjectName("MapWorldArea");
    _welt_reihe = new QHBoxLayout(_welt);
    _welt_reihe->setContentsMargins(0, 0, 0, 0);
    _welt_reihe->setSpacing(12);
    build_hero_panel();
    _welt_reihe->addWidget(_hero_panel);
    _liga_spalte = new QWidget;
    _liga_spalte->setObjectName("MapLeagueColumn");
    _liga_layout = new QVBoxLayout(_liga_spalte);
    _liga_layout->setContentsMargins(0, 0, 0, 0);
    _liga_layout->setSpacing(6);
    _welt_reihe->addWidget(_liga_spalte);
    _track_scroll = new QScrollArea;
    _track_scroll->setObjectName("WorldMapScroll");
    // The content follows the width of the viewport, which is why the horizontal bar can stay off.
    _track_scroll->setWidgetResizable(true);
    _track_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _track_scroll->setFrameShape(QFrame::NoFrame);
    auto* track_host = new QWidget;
    auto* host_column = new QVBoxLayout(track_host);
    host_column->setContentsMargins(0, 0, 0, 0);
    _province_column = new QWidget;
    _province_column->setObjectName("ProvinceStageTrack");
    auto* province = new QVBoxLayout(_province_column);
    province->setContentsMargins(0, 0, 0, 0);
    province->setSpacing(10);
    // From here on _ligen and _wellen are valid.
    _bauen(province);
    _chapter_column = new QWidget;
    _chapter_column->setObjectName("ChapterStageTrack");
    auto* chapters = new QVBoxLayout(_chapter_column);
    chapters->setContentsMargins(0, 0, 0, 0);
    chapters->setSpacing(10);
    _build_chapters(chapters);
    // Province rows and chapter list share one scroll area, and the window starts with the
    // province rows.
    _chapter_column->hide();
    host_column->addWidget(_province_column);
    host_column->addWidget(_chapter_column);
    // Spare height collects below the columns, so short content stays at the top.
    host_column->addStretch(1);
    _track_scroll->setWidget(track_host);
    _welt_reihe->addWidget(_track_scroll, 1);
    build_league_buttons();
    _main->addWidget(_welt, 1);

    build_destination();
    // The destination panel starts beside the track, as the last item of the world row;
    // _ziel_layout moves it above the footer when the window calls for the narrow form.
    _welt_reihe->addWidget(_ziel_panel);
    build_band();
    _main->addWidget(_band);

    _footer = new QWidget;
    _footer->setObjectName("MapFooter");
    _footer_row = new QHBoxLayout(_footer);
    _footer_row->setContentsMargins(0, 0, 0, 0);
    _footer_row->addStretch(1);
    _zurueck = _knopf(qv::ui::tr("Back"), "MapBack");
    _zurueck->setFixedHeight(40);
    _zurueck->setMinimumWidth(120);
    _footer_row->addWidget(_zurueck);
    _main->addWidget(_footer);
}

void MapWindow::build_ladder(QVBoxLayout* column) {
    _leiter = new QWidget;
    _leiter->setObjectName("MapHonourLadder");
    auto* row = new QHBoxLayout(_leiter);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Honour counts from 0 and the cap is included, so a cap of 5 gives six steps and a cap of 0
    // still gives one. The key in _ehren is the honour itself.
    for (int64_t n = 0; n <= _ehren_deckel; ++n) {
        HonourStep step;
        step.wurzel = new LookPanel;
        step.wurzel->setMinimumSize(64, 28);
        auto* inner = new QHBoxLayout(step.wurzel);
        inner->setContentsMargins(2, 2, 2, 2);
        step.beschriftung = _text(Texts::qtr_fill("Honour %d", {n}), colour(C_TEXT), 14);
        step.beschriftung->setAlignment(Qt::AlignCenter);
        inner->addWidget(step.beschriftung);
        row->addWidget(step.wurzel, 1);
        _ehren[n] = step;
    }
    column->addWidget(_leiter);
    // The ladder joins the widgets that _auffrischen hides in a low window.
    _kompakt_verbergen.push_back(_leiter);
}

// Every input of the window, each to a named handler.
void MapWindow::wire() {
    // Needs the finished widget tree: the at() lookups below throw if a league or stage was not
    // built. The lambdas capture l, w and box by value, because the loop variables are gone by the
    // time an event arrives.
    connect(_chapter_toggle, &QPushButton::clicked, this, &MapWindow::_toggle_chapter);
    connect(_zurueck, &QPushButton::clicked, this, &QWidget::close);
    for (int64_t l = 0; l < _ligen; ++l) {
        if (l < int64_t(_liga_knoepfe.size()))
            connect(_liga_knoepfe[size_t(l)], &QPushButton::clicked, this, [this, l] { _auswaehlen(l, 1); });
        connect(_zeilen[size_t(l)].reward_claim, &QPushButton::clicked, this, [this, l] { _claim_chapter_reward(l); });
        // The claim buttons in the province row and in the chapter section lead to the same
        // handler.
        connect(_chapter_sections.at(l).claim, &QPushButton::clicked, this, [this, l] { _claim_chapter_reward(l); });
        // Runs to _wellen + 1 so that the boss, stored behind the last wave, is wired as well.
        // Station, marker and row button of a stage all belong to the same l and w.
        for (int64_t w = 1; w <= _wellen + 1; ++w) {
            const std::string key = stage_key(l, w);
            Station* box = _karten.at(key).wurzel;
            box->on_select = [this, l, w] { _auswaehlen(l, w); };
            box->on_focus_change = [this, box] { station_focus_changed(box); };
            const ChapterRow& row = _chapter_rows.at(key);
            row.marker->on_input = [this, l, w](QMouseEvent* e) { _stage_marker_input(e, l, w); };
            connect(row.button, &QPushButton::clicked, this, [this, l, w] { _auswaehlen(l, w); });
        }
    }
    connect(_reisen_knopf, &QPushButton::clicked, this, &MapWindow::_reisen);
    connect(_loot_knopf, &QPushButton::clicked, this, &MapWindow::open_loot_dialog);
    connect(_loot_confirm, &QPushButton::clicked, _loot_dialog, &QDialog::accept);
    connect(_boss_halten, &QCheckBox::toggled, this, &MapWindow::boss_hold_toggled);
    connect(_boss_fordern, &QPushButton::clicked, this, &MapWindow::challenge_boss);
    wire_hero_panel();
    auto& s = sim_.sim_signals();
    // The handler takes any arguments and drops them, so one lambda fits signals with different
    // parameters; the refresh reads fresh snapshots anyway.
    const auto full = [this](auto&&...) { mark_dirty(); };
    connections_.push_back(s.wave_started.connect_scoped(full));
    connections_.push_back(s.league_changed.connect_scoped(full));
    connections_.push_back(s.honor_gained.connect_scoped(full));
    // A simulation step updates just the enemy and hero parts and does so directly; the costly
    // full refresh is kept for changes of wave, league or honour.
    connections_.push_back(s.simulated.connect_scoped([this](auto&&...) {
        _gegner_auffrischen();
        _hero_refresh();
    }));
    const auto hero = [this](auto&&...) { _hero_refresh(); };
    connections_.push_back(s.formation_changed.connect_scoped(hero));
    connections_.push_back(s.loot_changed.connect_scoped(hero));
    connections_.push_back(s.training_changed.connect_scoped(hero));
}

// A focus change redraws the focus edge; it may come while a rebuild moves
// the focus, so it refreshes after the current event. The track area
// follows the focused station.
void MapWindow::station_focus_changed(Station* station) {
    // The handler runs for lost focus too, so hasFocus lets only the station that gained it move
    // the scroll area. It is kept at least 24 px from the sides and 40 px from the top and bottom
    // of the view, as far as the scroll range allows.
    if (station->hasFocus() && _track_scroll) _track_scroll->ensureWidgetVisible(station, 24, 40);
    mark_dirty();
}

// Signals of one frame (a wave and a league in the same step) refresh once.
void MapWindow::mark_dirty() {
    // The first call queues a refresh and later ones return here until it has run: three signals
    // in one step lead to one refresh.
    if (dirty_) return;
    dirty_ = true;
    // Passing this as context makes Qt drop the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // A direct refresh in the meantime clears the flag, and the queued call then does nothing.
        if (dirty_) _auffrischen();
    });
}

void MapWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Refreshes at once instead of queuing, since the layout form, track height and button sizes
    // all depend on the window size.
    if (built_) _auffrischen();
}

void MapWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (built_) _hero_refresh();
}

void MapWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stops the hero timer so that it does not tick while the window is hidden; showEvent
    // refreshes the hero panel when the window returns.
    if (_hero_timer) _hero_timer->stop();
}

void MapWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && built_) retranslate_fixed();
}

void MapWindow::retranslate_fixed() {
    // These texts are written at build time and need their own pass after a language change:
    // refresh_ladder, for one, sets the colours and tooltips of a step but not its label.
    for (auto& [n, step] : _ehren) step.beschriftung->setText(Texts::qtr_fill("Honour %d", {n}));
    for (auto& [l, section] : _chapter_sections) section.title->setText(chapter_title(l));
    if (_erstsieg) _erstsieg->setText(_erstsieg_text());
}

// ---- the full refresh

void MapWindow::_auffrischen() {
    // Brings the whole window in line with the simulation: layout first, then selection, then the
    // parts that display it.
    if (!built_) return;
    // Cleared at the start, so a focus change or signal raised during the refresh can queue
    // another one instead of being lost.
    dirty_ = false;
    ++full_refreshes_;
    _ziel_layout();
    _hero_refresh();
    const bool tall = height() >= 600;
    for (QWidget* w : _kompakt_verbergen) {
        bool on = tall;
        // Below a height of 600 both plaque and ladder go. The plaque also goes from a width of
        // 1500 on: 1600 x 700 shows the ladder alone, 1400 x 700 shows both.
        if (w == _header_plaque) on = on && width() < 1500;
        w->setVisible(on);
    }
    const sim::WorldSnapshot world = sim_.world();
    refresh_band_state();
    // A core that reports other counts than the track was built for: keep
    // the last state rather than rebuild.
    if (std::max<int64_t>(0, world.league_count) != _ligen || std::max<int64_t>(0, world.waves_per_league) != _wellen)
        return;
    const sim::EconomySnapshot economy = sim_.economy();
    // The selection is settled before the steps below, because refresh_league reads it to pick the
    // visible row, the checked button and the marked station.
    sel_ = follow(sel_, world.league_index, world.wave);
    _ziel_auffrischen(world);
    refresh_header(world, economy);
    // The clamp keeps the honour on a step that was built: with a cap of 5, a value of 7
    // highlights step 5.
    refresh_ladder(std::clamp<int64_t>(economy.honor, 0, _ehren_deckel));
    // Every league is refreshed, not just the chosen one, so hidden rows are current when they
    // appear.
    for (int64_t l = 0; l < _ligen; ++l) {
        refresh_chapter(l, world);
        refresh_league(l, world);
    }
}

// Makes a stage the target; the party itself does not move. A stage that was never built leaves
// the selection as it was, while a locked one can be chosen, since only existence is tested here.
void MapWindow::_auswaehlen(int64_t liga, int64_t welle) {
    if (_karten.find(stage_key(liga, welle)) == _karten.end()) return;
    // Compared before the selection is overwritten, or it would never differ.
    const bool other_league = liga != sel_.liga_wahl;
    sel_.liga_wahl = liga;
    sel_.ziel = {liga, welle};
    _auffrischen();
    // Comes after the refresh, which has switched the visible row by then. Within the same league
    // the scroll position is kept.
    if (other_league && _track_scroll) _track_scroll->verticalScrollBar()->setValue(0);
}

void MapWindow::refresh_header(const sim::WorldSnapshot& world, const sim::EconomySnapshot& economy) {
    const HeaderParts p = header_parts(world, economy.honor, _ehren_deckel, _ligen, _wellen);
    const std::string league = world.league_name.empty() ? "—" : world.league_name;
    const std::string wave = p.boss ? qv::ui::tr("Boss").toStdString() : p.wave;
    // The separator belongs to the battle part, so an absent battle leaves no stray dot. Wave "3"
    // with battle 2 of 5 reads "Wave 3 · Battle 2/5", and without a battle just "Wave 3".
    const std::string battle =
        p.battle ? Texts::tr_fill(" · Battle %d/%d", {p.battle->first, p.battle->second}) : std::string();
    const std::string title = economy.honor_title.empty() ? "—" : economy.honor_title;
    _kopfzeile->setText(Texts::qtr_fill("%s · Wave %s%s · %s · Honour %d / %d · %d stages",
                                        {league, wave, battle, title, p.honour, _ehren_deckel, p.total}));
}

void MapWindow::refresh_ladder(int64_t honour) {
    for (auto& [n, step] : _ehren) {
        const StepState state = honour_step(n, honour);
        // Each branch sets box, text colour and tooltip. A step can change state at any refresh,
        // so a branch that left one out would keep the value of the previous state.
        if (state == StepState::CURRENT) {
            step.wurzel->set_look({colour(C_HERE), colour(C_TEXT), 2, 4});
            // Dark text, because the current step has the bright fill.
            MenuStyle::set_text_colour(step.beschriftung, colour(C_BACK));
            step.wurzel->setToolTip(qv::ui::tr("Current honour"));
        } else if (state == StepState::REACHED) {
            step.wurzel->set_look({colour(C_DONE), colour(C_HERE), 1, 4});
            MenuStyle::set_text_colour(step.beschriftung, colour(C_TEXT));
            step.wurzel->setToolTip(qv::ui::tr("Reached honour"));
        } else {
            step.wurzel->set_look({colour(C_CARD), colour(C_EDGE), 1, 4});
            MenuStyle::set_text_colour(step.beschriftung, colour(C_TEXT));
            step.wurzel->setToolTip(qv::ui::tr("Not reached"));
        }
    }
}

// The layout step: margins, the destination panel's place and form, the
// hero panel's visibility.
void MapWindow::_ziel_layout() {
    // Uses the same rule and inputs as refresh_league, so panel form and track height agree within
    // one refresh.
    const MapLayout l = decide(width(), height());
    _main->setContentsMargins(l.margin, l.margin, l.margin, l.margin);
    _main->setSpacing(l.spacing);
    if (_hero_panel) _hero_panel->setVisible(l.hero_panel);
    if (!_ziel_panel) return;
    // Widgets are moved between layouts only when the form changes; other refreshes leave the tree
    // alone.
    if (l.wide_destination != _ziel_breit) {
        _ziel_breit = l.wide_destination;
        if (_ziel_breit) {
            _main->removeWidget(_ziel_panel);
            _welt_reihe->addWidget(_ziel_panel);
            _ziel_panel->setMinimumWidth(260);
            // Index 1 puts the text behind the first item of the column, and the two buttons go to
            // its end. Adding a widget to another layout takes it out of its old one, so these
            // three need no explicit removal.
            _ziel_spalte->insertWidget(1, _ziel_text);
            _ziel_spalte->addWidget(_loot_knopf);
            _ziel_spalte->addWidget(_reisen_knopf);
        } else {
            _welt_reihe->removeWidget(_ziel_panel);
            // The footer index is looked up at the moment of insertion, which puts the panel
            // directly above the footer whatever comes before it.
            _main->insertWidget(_main->indexOf(_footer), _ziel_panel);
            // The 260 px minimum suits the panel beside the track; as a strip across the window it
            // may shrink freely.
            _ziel_panel->setMinimumWidth(0);
            _ziel_reihe->addWidget(_ziel_text, 1);
            _ziel_reihe->addWidget(_loot_knopf);
            _ziel_reihe->addWidget(_reisen_knopf);
        }
    }
    // Set on every call, outside the form check, so exactly one of the two containers is switched
    // on even if the form has never changed.
    _ziel_scroll->setVisible(_ziel_breit);
    _ziel_reihe_w->setVisible(!_ziel_breit);
}

}  // namespace qv::ui
