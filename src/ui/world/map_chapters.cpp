// The chapter view: per league a section with its stage list (markers and
// stage buttons), its scenery, progress and chapter reward; the progress
// band under the world area; the toggle between the two views.
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/frame/box_panel.h"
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

// A stage button's look: the card box, "20170d" for the party's stage and
// a gold edge for the selection.
QString stage_button_style(bool current, bool selected) {
    // The two flags work apart: the party's stage sets the fill and the selection sets the edge,
    // so one button can show both. The edge is written as #AARRGGBB to keep its alpha, while
    // fill.name() writes #RRGGBB and drops it.
    const QColor fill = current ? colour("20170d") : colour(C_CARD);
    const QColor edge = selected ? colour(C_HERE) : colour(C_EDGE);
    return QString("QPushButton{background:%1;border:1px solid %2;border-radius:4px;color:#%3;"
                   "text-align:left;padding:0 12px;}")
        .arg(fill.name(), edge.name(QColor::HexArgb), C_TEXT);
}

}  // namespace

// League indices count from 0 and shown chapters from 1, so liga 0 reads "CHAPTER 1". A league
// without a name gets a dash.
QString MapWindow::chapter_title(int64_t liga) const {
    const std::string name = sim_.league_at(liga).name;
    return Texts::qtr_fill("CHAPTER %d  /  %s", {liga + 1, name.empty() ? std::string("—") : name});
}

// Creates the widgets of all leagues once. refresh_chapter later finds them through
// _chapter_sections and _chapter_rows, fills in texts and states, and shows only the chosen
// league.
void MapWindow::_build_chapters(QVBoxLayout* column) {
    const view::Texture scenery = view::Assets::load(SCENERY);
    for (int64_t l = 0; l < _ligen; ++l) {
        ChapterSection s;
        s.root = new BoxPanel(MenuStyle::box(colour(C_CARD), colour(C_EDGE)));
        s.root->setObjectName(QString("ChapterSection%1").arg(l));
        auto* inner = new QVBoxLayout(s.root);
        inner->setSpacing(8);
        s.title = _text(chapter_title(l), colour(C_HERE), 20);
        inner->addWidget(s.title);
        inner->addWidget(_text(qv::ui::tr("Select a stage to inspect or revisit it."), colour(C_DIM), 14));
        auto* row = new QHBoxLayout;
        auto* list = new QWidget;
        list->setObjectName(QString("ChapterVerticalStages%1").arg(l));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // Stages count from 1, and the row after the last wave is the guardian's: with _wellen at
        // 10, w runs to 11 and only row 11 passes true to ChapterNode.
        for (int64_t w = 1; w <= _wellen + 1; ++w) {
            ChapterRow r;
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            r.marker = new ChapterNode(w == _wellen + 1);
            r.marker->setObjectName(QString("ChapterNode%1_%2").arg(l).arg(w));
            r.button = _knopf(QString(), QString("ChapterStage%1_%2").arg(l).arg(w));
            r.button->setFixedHeight(54);
            r.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            line->addWidget(r.marker);
            line->addWidget(r.button, 1);
            // This makes list the Qt parent of the marker, which was created without one, so it is
            // deleted along with the section.
            rows->addLayout(line);
            _chapter_rows[stage_key(l, w)] = r;
        }
        row->addWidget(list, 1);
        s.scenery = new MapPicture(scenery, false);
        s.scenery->setObjectName(QString("ChapterScenery%1").arg(l));
        s.scenery->setMinimumWidth(350);
        // Mouse events pass through the picture to the widget beneath it.
        s.scenery->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(s.scenery);
        inner->addLayout(row);
        s.progress = _text(QString(), colour(C_TEXT), 14);
        s.progress->setObjectName(QString("ChapterProgress%1").arg(l));
        inner->addWidget(s.progress);
        auto* reward = new QHBoxLayout;
        s.reward = _text(QString(), colour(C_DIM), 14);
        s.reward->setObjectName(QString("ChapterRewards%1").arg(l));
        s.claim = _knopf(qv::ui::tr("Claim"), QString("ChapterClaim%1").arg(l));
        reward->addWidget(s.reward, 1);
        reward->addWidget(s.claim);
        inner->addLayout(reward);
        column->addWidget(s.root);
        // The map gets a copy of s, so this has to follow the last field that is set; a later
        // change to s would be lost. The same holds for r above.
        _chapter_sections[l] = s;
    }
}

// A left release over a marker selects its stage; there is no drag test here.
void MapWindow::_stage_marker_input(QMouseEvent* event, int64_t liga, int64_t welle) {
    // Presses, moves, other buttons and a null event are ignored, so a caller can hand over mouse
    // events without sorting them first.
    if (event && event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton)
        _auswaehlen(liga, welle);
}

// Builds the band without texts and hidden. refresh_band_state decides when it shows and may move
// _zurueck into _band_row; refresh_chapter writes the texts and the bar.
void MapWindow::build_band() {
    _band = new BoxPanel(MenuStyle::box(colour(C_CARD), colour(C_EDGE)));
    _band->setObjectName("ChapterProgressBand");
    _band_row = new QHBoxLayout(_band);
    _band_row->setSpacing(12);
    _band_summary = _text(QString(), colour(C_HERE), 14);
    _band_summary->setObjectName("ChapterProgressSummary");
    _band_fill = new QProgressBar;
    _band_fill->setObjectName("ChapterProgressFill");
    _band_fill->setTextVisible(false);
    _band_fill->setMinimumSize(80, 12);
    _band_fill->setStyleSheet(QString("QProgressBar{background:#1a1712;border:none;border-radius:3px;}"
                                      "QProgressBar::chunk{background:#%1;border-radius:3px;}")
                                  .arg(C_HERE));
    _band_reward = _text(QString(), colour(C_DIM), 14);
    _band_reward->setObjectName("ChapterRewardSummary");
    _band_row->addWidget(_band_summary);
    _band_row->addWidget(_band_fill, 1);
    _band_row->addWidget(_band_reward);
    _band->hide();
}

void MapWindow::_toggle_chapter() {
    // Flipped first, because the lines below and the refresh at the end need the new value. The
    // button names the view it leads to, so it reads "Province Map" while the chapters are shown.
    _chapter_mode = !_chapter_mode;
    _chapter_toggle->setText(qv::ui::tr(_chapter_mode ? "Province Map" : "Chapter View"));
    _chapter_column->setVisible(_chapter_mode);
    _province_column->setVisible(!_chapter_mode);
    _track_scroll->verticalScrollBar()->setValue(0);
    _auffrischen();
}

// Before the count guard: the band follows the view and the height.
void MapWindow::refresh_band_state() {
    if (!_band) return;
    _band->setVisible(_chapter_mode);
    const bool compact = compact_band(_chapter_mode, height());
    const QMargins m = _band->contentsMargins();
    // Only top and bottom change, to 2 when compact and 10 otherwise; left and right are read back
    // to keep their values.
    _band->setContentsMargins(m.left(), compact ? 2 : 10, m.right(), compact ? 2 : 10);
    _band_reward->setVisible(!compact);
    // The parent tells where _zurueck sits now, so repeated calls in the same state move nothing.
    // The move has to go with the hiding of the footer below: a child of a hidden widget is hidden
    // too.
    if (compact && _zurueck->parentWidget() != _band) {
        _footer_row->removeWidget(_zurueck);
        _band_row->addWidget(_zurueck);
    } else if (!compact && _zurueck->parentWidget() != _footer) {
        _band_row->removeWidget(_zurueck);
        _footer_row->addWidget(_zurueck);
    }
    _footer->setVisible(!compact);
}

void MapWindow::refresh_chapter(int64_t l, const sim::WorldSnapshot& world) {
    const auto section = _chapter_sections.find(l);
    if (section == _chapter_sections.end()) return;
    ChapterSection& s = section->second;
    const bool shown = l == sel_.liga_wahl;
    s.root->setVisible(shown);
    s.scenery->setVisible(decide(width(), height()).scenery);
    const int64_t k = reached_in_league(l, world.best_stage, _wellen);
    s.progress->setText(Texts::qtr_fill("Stages reached: %d / %d", {k, _wellen + 1}));
    _refresh_chapter_reward(s.reward, s.claim, l);
    // The band shows one league at a time, so only the one on display may write it; a call for
    // another league would replace its numbers.
    if (shown) {
        _band_summary->setText(Texts::qtr_fill("Chapter %d  ·  Stages reached: %d / %d", {l + 1, k, _wellen + 1}));
        // The maximum goes first because QProgressBar ignores a value outside its range. It
        // includes the guardian: 10 waves give a maximum of 11.
        _band_fill->setMaximum(int(_wellen + 1));
        _band_fill->setValue(int(k));
        const QString reward = _chapter_reward_text(l);
        _band_reward->setText(reward);
        _band_reward->setToolTip(reward);
    }
    const view::LeagueInfo league = sim_.league_at(l);
    for (int64_t w = 1; w <= _wellen + 1; ++w) {
        const auto it = _chapter_rows.find(stage_key(l, w));
        if (it == _chapter_rows.end()) continue;
        const bool current = l == world.league_index && w == world.wave;
        // stage_number puts the stages of different leagues on one scale. The wave alone would not
        // do: having reached wave 3 in one league says nothing about wave 3 in the next.
        const bool reached = stage_number(l, w, _wellen) <= world.best_stage;
        const bool selected = sel_.ziel == Stage{l, w};
        const QString stage_name =
            w == _wellen + 1
                ? Texts::qtr_fill("Guardian · %s", {league.boss_name.empty() ? std::string("Boss") : league.boss_name})
                : Texts::qtr_fill("Wave %d", {w});
        // The order matters: the party's stage reads "Current" even when it also counts as
        // reached.
        const QString state = qv::ui::tr(current ? "Current" : reached ? "Reached · revisit" : "Locked");
        ChapterRow& r = it->second;
        // The name and the state go into one arg call, so a "%4" inside a boss name would stay as
        // text instead of being replaced. For l = 0 and w = 3 the label starts with "1-3".
        r.button->setText(QString("%1-%2  /  %3     %4").arg(l + 1).arg(w).arg(stage_name, state));
        r.button->setToolTip(qv::ui::tr("Select to inspect; travel is checked separately."));
        r.button->setStyleSheet(stage_button_style(current, selected));
        r.marker->current = current;
        r.marker->reached = reached;
        r.marker->selected = selected;
        r.marker->setToolTip(state);
        // Writing the plain fields above does not repaint the marker; update asks for it.
        r.marker->update();
    }
}

}  // namespace qv::ui
