// The province rows: backdrop, title, the track of stations, progress and
// the chapter reward row; the league buttons; the per-league refresh.
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/world/map_widgets.h"
#include "ui/world/map_window.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

using namespace map;

namespace {

// The box look of a station by its state (a focused or selected one gets
// the light edge).
Look station_look(StationState state, bool boss, bool marked) {
    // Both radii are at least half of the sides _knoten picks (60 px for a boss, 48 px otherwise),
    // so the rounded box comes out as a circle.
    const double radius = boss ? 30 : 25;
    Look l;
    switch (state) {
        case StationState::HERE: l = {colour("20170d"), colour(C_HERE), 3, radius}; break;
        case StationState::DONE: l = {colour("19160f"), colour(C_HERE), 1, radius}; break;
        case StationState::LOCKED:
            // A locked boss keeps its own fill and edge, so it stands out on the track before it
            // can be reached.
            l = boss ? Look{colour("211219"), colour(C_BOSS), 1, radius} : Look{colour(C_CARD), colour(C_EDGE), 1, radius};
            break;
    }
    // The mark replaces only the edge, after the state has been chosen, so fill and radius still
    // tell the state: a marked DONE station goes from a 1 px to a 4 px edge on the same fill.
    if (marked) {
        l.edge = colour(C_TEXT);
        l.edge_width = 4;
    }
    return l;
}

// The dash is returned as it is; only real names go through the translation.
QString or_dash(const std::string& text) { return text.empty() ? QStringLiteral("—") : qv::ui::tr(text); }

}  // namespace

// Builds one row per league and records the two counts that the rest of the window loops over. It
// has to run before build_league_buttons and wire, which read _ligen, and _auffrischen later
// compares fresh snapshots with these counts. Texts and values set here are placeholders until
// refresh_league fills them.
void MapWindow::_bauen(QVBoxLayout* column) {
    const sim::WorldSnapshot world = sim_.world();
    // A negative count becomes 0, which builds no rows.
    _ligen = std::max<int64_t>(0, world.league_count);
    _wellen = std::max<int64_t>(0, world.waves_per_league);
    // Loaded once ahead of the loop and handed to the picture of each row.
    const view::Texture backdrop = view::Assets::load(BACKDROP);
    for (int64_t l = 0; l < _ligen; ++l) {
        ProvinceRow row;
        row.wurzel = new MapPicture(backdrop, true);
        // Object names carry the zero-based league index, while visible texts use l + 1: league 0
        // is "ProvinceRow0" and is titled "1.".
        row.wurzel->setObjectName(QString("ProvinceRow%1").arg(l));
        row.wurzel->setMinimumHeight(72);
        auto* inner = new QVBoxLayout(row.wurzel);
        inner->setContentsMargins(8, 8, 8, 8);
        inner->setSpacing(10);

        auto* title = new QHBoxLayout;
        auto* name = new OutlinedLabel(Texts::qtr_fill("%d. —", {l + 1}), 20, colour("100d09"), 6);
        name->setMinimumSize(132, 22);
        auto* kanji = new OutlinedLabel(QStringLiteral("—"), 20, colour("100d09"), 6);
        kanji->setMinimumHeight(22);
        title->addWidget(name, 1);
        title->addWidget(kanji);
        inner->addLayout(title);
        row.name = name;
        row.kanji = kanji;

        row.path = new Kartenpfad;
        row.path->setObjectName(QString("Kartenpfad%1").arg(l));
        row.path->setFixedHeight(360);
        // Waves count from 1 and the boss takes the slot after the last wave. With 10 waves the
        // loop makes 11 stations: in league 0 these are "1-1" to "1-10", then BOSS under w = 11.
        // Refresh, wiring and stage keys use the same numbering.
        for (int64_t w = 1; w <= _wellen + 1; ++w) {
            const bool boss = w == _wellen + 1;
            const QString label = boss ? QStringLiteral("BOSS") : QString("%1-%2").arg(l + 1).arg(w);
            _knoten(row.path, label, boss, l, w);
        }
        inner->addWidget(row.path);

        auto* progress = new QHBoxLayout;
        row.progress_text = _text(QString(), colour(C_TEXT), 14);
        row.progress = new QProgressBar;
        row.progress->setObjectName(QString("ProvinceProgress%1").arg(l));
        // The boss counts as a step of the bar, so 10 waves give a maximum of 11.
        row.progress->setMaximum(int(_wellen + 1));
        row.progress->setValue(0);
        row.progress->setTextVisible(false);
        row.progress->setMinimumSize(80, 12);
        row.progress->setStyleSheet(QString("QProgressBar{background:#1a1712;border:none;border-radius:3px;}"
                                            "QProgressBar::chunk{background:#%1;border-radius:3px;}")
                                        .arg(C_HERE));
        progress->addWidget(row.progress_text);
        progress->addWidget(row.progress, 1);
        inner->addLayout(progress);

        auto* reward = new QHBoxLayout;
        row.reward_status = _text(QString(), colour(C_DIM), 14);
        row.reward_status->setObjectName(QString("ChapterRewardsStatus%1").arg(l));
        row.reward_claim = _knopf(qv::ui::tr("Claim"), QString("ChapterRewardsClaim%1").arg(l));
        auto* reward_box = new QWidget;
        reward_box->setObjectName("ChapterRewards");
        reward_box->setLayout(reward);
        reward->setContentsMargins(0, 0, 0, 0);
        reward->addWidget(row.reward_status, 1);
        reward->addWidget(row.reward_claim);
        inner->addWidget(reward_box);

        column->addWidget(row.wurzel);
        // Rows are appended in league order, so _zeilen[l] belongs to league l; refresh_league and
        // wire index it that way.
        _zeilen.push_back(row);
    }
}

// Makes one station and files it in _karten under its stage key. That entry is how refresh_league
// finds the widgets again, how wire attaches the callbacks, and how _auswaehlen decides whether a
// stage exists.
Station* MapWindow::_knoten(Kartenpfad* path, const QString& text, bool boss, int64_t liga, int64_t welle) {
    const int side = boss ? 60 : 48;
    auto* box = new Station(side);
    box->setObjectName(QString("Station%1_%2").arg(liga).arg(welle));
    MapStationEntry entry;
    entry.wurzel = box;
    entry.boss = boss;
    entry.symbol = boss ? "guard" : "blade";
    // The artwork is a child covering the whole box, so it paints over the look of the station and
    // leaves the mouse to it.
    entry.bild = new Stationsbild(MenuStyle::icon(entry.symbol), box);
    entry.bild->setGeometry(0, 0, side, side);
    auto* label = new OutlinedLabel(text, 14, colour("0b0a08"), 5);
    label->setAlignment(Qt::AlignCenter);
    entry.label = label;
    // Stations start locked and unmarked; the first refresh sets the real state.
    box->set_look(station_look(StationState::LOCKED, boss, false));
    // The track becomes parent and owner of both widgets here. The order of these calls is the
    // order of the stations along the path.
    path->add_station(box, label);
    _karten[stage_key(liga, welle)] = entry;
    return box;
}

void MapWindow::build_league_buttons() {
    _liga_gruppe = new QButtonGroup(this);
    // Exclusive means that checking one button unchecks the previous one. Unchecking the checked
    // button directly has no effect, so refresh_league can call setChecked on the buttons in any
    // order.
    _liga_gruppe->setExclusive(true);
    for (int64_t l = 0; l < _ligen; ++l) {
        QPushButton* b = _knopf(QString::number(l + 1), QString("MapLeague%1").arg(l));
        b->setCheckable(true);
        const std::string name = sim_.league_at(l).name;
        // The button text is rewritten by refresh_league, but the tooltip is set here alone, with
        // a numbered fallback for a league without a name.
        b->setToolTip(name.empty() ? Texts::qtr_fill("League %d", {l + 1}) : qv::ui::tr(name));
        _liga_gruppe->addButton(b);
        _liga_layout->addWidget(b);
        _liga_knoepfe.push_back(b);
    }
    _liga_layout->addStretch(1);
}

// Brings button, progress, reward, titles and stations of one league up to date from the given
// snapshot. An index outside the built rows is ignored.
void MapWindow::refresh_league(int64_t l, const sim::WorldSnapshot& world) {
    if (l < 0 || l >= int64_t(_zeilen.size())) return;
    const MapLayout lay = decide(width(), height());
    const view::LeagueInfo league = sim_.league_at(l);
    if (l < int64_t(_liga_knoepfe.size())) {
        QPushButton* b = _liga_knoepfe[size_t(l)];
        const std::string name = league.name.empty() ? "League" : league.name;
        b->setText(lay.long_league_text ? Texts::qtr_fill("%d. %s", {l + 1, name}) : QString::number(l + 1));
        b->setFixedSize(lay.league_button_w, lay.league_button_h);
        b->setChecked(l == sel_.liga_wahl);
    }
    ProvinceRow& row = _zeilen[size_t(l)];
    // A changed height resizes the track, and its resize handler then places the stations anew.
    row.path->setFixedHeight(lay.track_height);
    // One province row shows at a time, the one of the chosen league; hidden rows are still
    // refreshed, so switching needs no rebuild.
    row.wurzel->setVisible(l == sel_.liga_wahl);
    const int64_t b = world.best_stage;
    // Progress comes from the best stage, not from where the party stands, so travelling back does
    // not lower the bar.
    const int64_t k = reached_in_league(l, b, _wellen);
    row.progress->setValue(int(k));
    row.progress_text->setText(Texts::qtr_fill("Stages reached: %d / %d", {k, _wellen + 1}));
    row.progress->setToolTip(qv::ui::tr("Highest reached station; travelling back preserves progress."));
    _refresh_chapter_reward(row.reward_status, row.reward_claim, l);
    // For the league the party is in, name and kanji come from the world snapshot; other leagues
    // use their own record.
    const bool party_league = l == world.league_index;
    const std::string name = party_league ? world.league_name : league.name;
    const std::string kanji = party_league ? world.kanji : league.kanji;
    row.name->setText(Texts::qtr_fill("%d. %s", {l + 1, or_dash(name).toStdString()}));
    row.kanji->setText(kanji.empty() ? QStringLiteral("—") : QString::fromStdString(kanji));

    const Stage party{world.league_index, world.wave};
    QWidget* focused = QApplication::focusWidget();
    for (int64_t w = 1; w <= _wellen + 1; ++w) {
        auto it = _karten.find(stage_key(l, w));
        if (it == _karten.end()) continue;
        MapStationEntry& e = it->second;
        const StationState state = station_state({l, w}, party, b, _wellen);
        const bool here = state == StationState::HERE;
        const bool available = state != StationState::LOCKED;
        // A station is marked by keyboard focus or by being the chosen target, so two stations can
        // carry the light edge at once.
        const bool marked = e.wurzel == focused || sel_.ziel == Stage{l, w};
        e.wurzel->set_look(station_look(state, e.boss, marked));
        // The track reads this property when it paints, to choose between a solid and a broken
        // link. Setting it repaints nothing, hence the update of the path after the loop.
        e.wurzel->setProperty("available", available);
        e.bild->locked = !available;
        e.bild->active = here;
        // locked and active are plain fields, so the repaint must be requested by hand.
        e.bild->update();
        QStringList tip;
        tip << qv::ui::tr(here ? "Current" : available ? "Reached · available to revisit" : "Not yet");
        // The battle line is left out on a boss and when a wave has a single encounter, where
        // "1/1" would tell nothing.
        if (here && !world.is_boss && world.encounters_per_wave > 1)
            tip << Texts::qtr_fill("Battle %d/%d", {world.encounter, world.encounters_per_wave});
        // A time of 0 or less counts as no record and adds no line.
        if (const double t = sim_.best_time(l, w); t > 0) tip << Texts::qtr_fill("Best: %d s", {whole_seconds(t)});
        e.wurzel->setToolTip(tip.join("\n"));
    }
    row.path->update();
}

QString MapWindow::_chapter_reward_text(int64_t liga) const {
    const view::ChapterReward r = sim_.chapter_reward(liga);
    const std::string gold = Texts::tausender(r.value);
    // Claimed is tested first, so it wins should both flags be set.
    if (r.claimed) return Texts::qtr_fill("Chapter reward · Claimed · %s Gold", {gold});
    if (r.claimable) return Texts::qtr_fill("Chapter reward · Ready · %s Gold", {gold});
    return Texts::qtr_fill("Chapter reward · Locked · %s Gold", {gold});
}

void MapWindow::_refresh_chapter_reward(QLabel* status, QPushButton* claim, int64_t liga) {
    const view::ChapterReward r = sim_.chapter_reward(liga);
    const QString text = _chapter_reward_text(liga);
    // Either widget may be null and is then skipped.
    if (status) {
        status->setText(text);
        status->setToolTip(text);
        MenuStyle::set_text_colour(status, colour(r.claimable ? C_HERE : C_DIM));
    }
    if (claim) {
        claim->setText(qv::ui::tr(r.claimed ? "Claimed" : "Claim"));
        // Only a claimable reward enables the button; locked and claimed ones both disable it, and
        // the text tells them apart.
        claim->setEnabled(r.claimable);
        claim->setToolTip(text);
    }
}

void MapWindow::_claim_chapter_reward(int64_t liga) {
    sim_.claim_chapter_reward(liga);
    // Nothing is assumed about the outcome of the claim: the refresh reads the reward again, and
    // the button shows what the port then reports.
    _auffrischen();
}

}  // namespace qv::ui
