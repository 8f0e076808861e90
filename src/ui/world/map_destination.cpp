// The destination panel: the selected stage's heading, state and best
// time, the battle and the foes standing while it is the party's stage,
// what it can drop (with its dialog), the boss hold and challenge, the
// first-clear rule, and "Enter".
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

#include <cmath>

#include "ui/frame/aux_window_layout.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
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

// C_HERE holds bare hex digits, so the "#" has to stand in the pattern.
QString bar_style() {
    return QString("QProgressBar{background:#1a1712;border:none;border-radius:3px;}"
                   "QProgressBar::chunk{background:#%1;border-radius:3px;}")
        .arg(C_HERE);
}

// takeAt hands the item to the caller, so it is deleted here, which does not delete its widget.
// deleteLater waits for the event loop; until then the widget is hidden, or it would stay on
// screen beside its replacement, and "gone" tells it apart from live children. A stretch has no
// widget and only loses its item. Widgets inside a nested layout would not be reached; the three
// layouts cleared here hold none.
void clear_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setProperty("gone", true);
            w->deleteLater();
        }
        delete item;
    }
}

// Without an icon the label keeps its size, so a row of them stays even. The image is fitted
// inside the square: 64 x 32 at side 48 becomes 48 x 24.
QLabel* icon_label(const std::string& kind, int side) {
    auto* l = new QLabel;
    l->setFixedSize(side, side);
    if (const view::Texture t = MenuStyle::icon(kind))
        l->setPixmap(QPixmap::fromImage(t->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return l;
}

}  // namespace

// Builds the panel once and leaves the changing labels empty for _ziel_auffrischen to fill. The
// details sit in the scroll area, while _ziel_reihe_w lies below it and does not scroll.
void MapWindow::build_destination() {
    _ziel_panel = new BoxPanel(MenuStyle::box(colour(C_CARD), colour(C_EDGE)));
    _ziel_panel->setObjectName("DestinationPanel");
    _ziel_panel_layout = new QVBoxLayout(_ziel_panel);
    _ziel_panel_layout->setContentsMargins(0, 0, 0, 0);

    _ziel_scroll = new QScrollArea;
    _ziel_scroll->setObjectName("DestinationDetailsScroll");
    // The column takes the width of the viewport, so long labels wrap. This matters because the
    // horizontal scroll bar is off and could not bring a cut-off end into view.
    _ziel_scroll->setWidgetResizable(true);
    _ziel_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _ziel_scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    _ziel_spalte = new QVBoxLayout(column);
    _ziel_spalte->setContentsMargins(0, 0, 6, 0);
    _ziel_spalte->setSpacing(8);
    _ziel_titel = _text(QString(), colour(C_HERE), 18);
    _ziel_titel->setObjectName("DestinationStageHeading");
    _ziel_titel->setWordWrap(true);
    _ziel_spalte->addWidget(_ziel_titel);
    auto* picture = new MapPicture(view::Assets::load(BACKDROP), false);
    picture->setObjectName("DestinationPicture");
    picture->setMinimumHeight(100);
    _ziel_spalte->addWidget(picture);
    _ziel_kampf = _text(QString(), colour(C_HERE), 14);
    _ziel_kampf->setObjectName("DestinationBattle");
    _ziel_gegner = _text(QString(), colour(C_TEXT), 14);
    _ziel_gegner->setObjectName("DestinationEnemies");
    _ziel_balken = new QProgressBar;
    _ziel_balken->setObjectName("DestinationBattleProgress");
    _ziel_balken->setMinimumHeight(18);
    _ziel_balken->setTextVisible(false);
    _ziel_balken->setStyleSheet(bar_style());
    _ziel_balken->setAttribute(Qt::WA_TransparentForMouseEvents);
    _loot_titel = _text(QString(), colour(C_DIM), 14);
    _loot_titel->setObjectName("DestinationInlineLootTitle");
    _loot_titel->setWordWrap(true);
    _loot_icons = new QWidget;
    _loot_icons->setObjectName("DestinationInlineLoot");
    _loot_icons_row = new QHBoxLayout(_loot_icons);
    _loot_icons_row->setContentsMargins(0, 0, 0, 0);
    _loot_icons_row->setSpacing(6);
    // The order here is the order on screen. The casts give the braced list a single element type,
    // which cannot be deduced from a mix of QLabel, QProgressBar and QWidget pointers.
    for (QWidget* w : {static_cast<QWidget*>(_ziel_kampf), static_cast<QWidget*>(_ziel_gegner),
                       static_cast<QWidget*>(_ziel_balken), static_cast<QWidget*>(_loot_titel), _loot_icons})
        _ziel_spalte->addWidget(w);

    auto* boss = new QWidget;
    boss->setObjectName("DestinationBossPanel");
    auto* boss_column = new QVBoxLayout(boss);
    boss_column->setContentsMargins(0, 4, 0, 4);
    _boss_titel = _text(qv::ui::tr("Boss challenge"), colour(C_HERE), 14);
    _boss_titel->setToolTip(qv::ui::tr("Choose whether the party challenges the boss on its own."));
    boss_column->addWidget(_boss_titel);
    auto* boss_row_w = new QWidget;
    auto* boss_row = new FlowLayout(boss_row_w, 8, 6);
    boss_row->setContentsMargins(0, 0, 0, 0);
    _boss_halten = new QCheckBox(qv::ui::tr("Hold at boss"));
    _boss_halten->setObjectName("DestinationBossHold");
    _boss_halten->setFont(MenuStyle::font(14));
    _boss_halten->setToolTip(qv::ui::tr("On: the party repeats the last wave instead of challenging the boss."));
    // The theme draws no box of its own on this dark panel: a gold-edged one.
    _boss_halten->setStyleSheet(QString("QCheckBox{color:#%1;spacing:8px;}"
                                        "QCheckBox::indicator{width:16px;height:16px;border:1px solid #%2;"
                                        "border-radius:3px;background:#19160f;}"
                                        "QCheckBox::indicator:checked{background:#%2;}")
                                    .arg(QString::fromLatin1(C_TEXT), QString::fromLatin1(C_HERE)));
    _boss_fordern = _knopf(qv::ui::tr("Challenge boss"), "DestinationBossChallenge");
    _boss_fordern->setMinimumWidth(130);
    boss_row->addWidget(_boss_halten);
    boss_row->addWidget(_boss_fordern);
    boss_column->addWidget(boss_row_w);
    _ziel_spalte->addWidget(boss);

    auto* rewards = new QWidget;
    rewards->setObjectName("DestinationRewards");
    auto* rewards_column = new QVBoxLayout(rewards);
    rewards_column->setContentsMargins(0, 4, 0, 4);
    // The rate is asked for once, while building; the refresh methods below leave this label
    // alone.
    _erstsieg = _text(_erstsieg_text(), colour(C_HERE), 14);
    _erstsieg->setObjectName("DestinationInlineRewards");
    _erstsieg->setWordWrap(true);
    _erstsieg->setToolTip(
        qv::ui::tr("Paid once, the first time you beat a stage. Guardian equipment is a separate random drop."));
    _erstsieg_note = _text(qv::ui::tr("Paid once per new stage record."), colour(C_DIM), 14);
    _erstsieg_note->setWordWrap(true);
    rewards_column->addWidget(_erstsieg);
    rewards_column->addWidget(_erstsieg_note);
    _ziel_spalte->addWidget(rewards);
    _ziel_spalte->addStretch(1);
    // The scroll area takes ownership of column. The layout of column has to be set by now, or it
    // would not become visible; widgets can still join that layout later, as the three controls
    // below do.
    _ziel_scroll->setWidget(column);
    _ziel_panel_layout->addWidget(_ziel_scroll);

    _ziel_reihe_w = new QWidget;
    _ziel_reihe_w->setObjectName("DestinationRow");
    _ziel_reihe = new QHBoxLayout(_ziel_reihe_w);
    _ziel_reihe->setContentsMargins(8, 4, 8, 4);
    _ziel_reihe->setSpacing(10);
    _ziel_text = _text(QString(), colour(C_TEXT), 14);
    _ziel_text->setObjectName("DestinationState");
    _ziel_text->setWordWrap(true);
    _loot_knopf = _knopf(qv::ui::tr("Possible equipment"), "DestinationLoot");
    _loot_knopf->setMinimumSize(120, 48);
    _reisen_knopf = _knopf(qv::ui::tr("Enter"), "EnterDestination");
    _reisen_knopf->setMinimumSize(140, 48);
    // The wide layout is the first: the three movable controls in the column.
    _ziel_spalte->insertWidget(1, _ziel_text);
    // Both buttons come after the stretch and so sit at the bottom of the column, while the insert
    // at index 1 puts the state text between the heading and the picture.
    _ziel_spalte->addWidget(_loot_knopf);
    _ziel_spalte->addWidget(_reisen_knopf);
    _ziel_panel_layout->addWidget(_ziel_reihe_w);
    // The row is empty while the controls are in the column, and shown it would still take up the
    // space of its margins.
    _ziel_reihe_w->hide();
    _ziel_panel->setMinimumWidth(260);

    // As a child of the window the dialog is deleted with it. It is not modal, so the map stays
    // usable while it is open, and _loot_auffrischen may replace its contents at that time.
    _loot_dialog = new QDialog(this);
    _loot_dialog->setObjectName("DestinationLootDialog");
    _loot_dialog->setWindowTitle(qv::ui::tr("Destination equipment"));
    _loot_dialog->setMinimumSize(360, 280);
    _loot_dialog->setModal(false);
    MenuStyle::apply_to(_loot_dialog);
    auto* dialog_column = new QVBoxLayout(_loot_dialog);
    _loot_hint = _text(QString(), colour(C_TEXT), 14);
    _loot_hint->setWordWrap(true);
    _loot_hint->setMinimumWidth(390);
    // This layout and the next start empty and hold their places between the hint and the button;
    // _loot_auffrischen clears and refills them.
    _loot_dialog_kinds = new QHBoxLayout;
    _loot_dialog_grades = new QVBoxLayout;
    auto* confirm = _knopf(qv::ui::tr("OK"), "DestinationLootConfirm");
    _loot_confirm = confirm;
    dialog_column->addWidget(_loot_hint);
    dialog_column->addLayout(_loot_dialog_kinds);
    dialog_column->addLayout(_loot_dialog_grades);
    dialog_column->addStretch(1);
    dialog_column->addWidget(confirm, 0, Qt::AlignRight);
}

// Fills the panel for the selected stage, which need not be the party's own, and does nothing
// before build_destination has made the panel. The foes and the loot have their own methods,
// called from here.
void MapWindow::_ziel_auffrischen(const sim::WorldSnapshot& world) {
    if (!_ziel_panel) return;
    const int64_t l = sel_.ziel.liga, w = sel_.ziel.welle;
    const int64_t W = _wellen;
    const int64_t b = world.best_stage;
    const view::LeagueInfo league = sim_.league_at(l);
    const bool here = l == world.league_index && w == world.wave;
    // The party's own stage counts as open even when best_stage is lower, so the texts below do
    // not call it locked.
    const bool open = here || stage_number(l, w, W) <= b;
    const QString league_name = league.name.empty() ? QStringLiteral("—") : qv::ui::tr(league.name);
    const QString stage_name = w == W + 1 ? Texts::qtr_fill("Guardian · %s", {league.boss_name.empty() ? std::string("Boss")
                                                                                                      : league.boss_name})
                                          : Texts::qtr_fill("Wave %d", {w});
    _gegner_auffrischen();
    _loot_auffrischen(league_name, stage_name);

    _ziel_titel->setText(Texts::qtr_fill("%d-%d  %s", {l + 1, w, league_name.toStdString()}));
    const QString state = qv::ui::tr(here   ? "Current destination"
                                     : open ? "Available to revisit"
                                            : "Locked — advance through the preceding stages");
    // The label and the bar show only for an ordinary wave at the party's stage; a boss fight
    // hides them.
    const bool battle = here && !world.is_boss;
    _ziel_kampf->setVisible(battle);
    _ziel_balken->setVisible(battle);
    // At least 1, because a QProgressBar with minimum and maximum both 0 shows a busy animation.
    // An encounter of 0 or less reads as the first: 0 with 5 per wave shows "Battle 1 / 5".
    const int64_t n = std::max<int64_t>(world.encounters_per_wave, 1);
    const int64_t at = world.encounter > 0 ? world.encounter : 1;
    _ziel_kampf->setText(Texts::qtr_fill("Battle %d / %d", {at, n}));
    _ziel_balken->setMaximum(int(n));
    // QProgressBar ignores a value above its maximum, so without std::min a position past the end
    // would leave the old bar standing instead of a full one.
    _ziel_balken->setValue(int(std::min(at, n)));
    _ziel_balken->setToolTip(qv::ui::tr("Current battle position within this wave; not a count of completed battles."));

    // A best time of 0 or less stands for no recorded time.
    const double best = sim_.best_time(l, w);
    const QString best_line = best > 0 ? Texts::qtr_fill("Best: %d s", {whole_seconds(best)})
                                       : qv::ui::tr("No completion time recorded");
    const QString full = league_name + " / " + stage_name + "\n" + state + "\n" + best_line;
    // Below a window height of 600 the line with league and stage is left out to save room; the
    // tooltip still has it.
    _ziel_text->setText(height() < 600 ? state + "\n" + best_line : full);
    _ziel_text->setToolTip(full);

    // Off for locked stages and for the party's own stage. _reisen relies on this and tests
    // nothing itself.
    _reisen_knopf->setEnabled(open && !here);
    _reisen_knopf->setText(qv::ui::tr(here ? "Current" : open ? "Enter" : "Locked"));
    _reisen_knopf->setToolTip(qv::ui::tr(here   ? "You are already fighting here."
                                         : open ? "Travel to this stage."
                                                : "Reach this stage first to unlock it."));
    {
        // Mirrors the game's flag; no command goes out from a refresh.
        const QSignalBlocker quiet(_boss_halten);
        _boss_halten->setChecked(sim_.boss_hold());
    }
    // The boss button goes by the party's league, not by the selected stage. It needs best_stage
    // to have come as far as this league's guardian, and is off while the boss is already there;
    // the tooltip below tests the same two conditions in the same order.
    const int64_t boss_stage = stage_number(world.league_index, W + 1, W);
    _boss_fordern->setEnabled(!world.is_boss && b >= boss_stage);
    _boss_fordern->setToolTip(qv::ui::tr(world.is_boss      ? "The boss is already here."
                                         : b < boss_stage   ? "Reach this league's boss first."
                                                            : "Fight the boss now."));
}

// Reads the world itself instead of taking a snapshot from the caller, so it can run without a
// refresh of the whole panel.
void MapWindow::_gegner_auffrischen() {
    if (!_ziel_gegner) return;
    const sim::WorldSnapshot world = sim_.world();
    const bool here = sel_.ziel == Stage{world.league_index, world.wave};
    _ziel_gegner->setVisible(here);
    if (!here) return;
    int64_t standing = 0;
    // Foes with no hp left may still be in the list and are not counted: hp of 12, 0 and 5 gives
    // 2.
    for (const sim::FoeRecord& f : sim_.foes())
        if (f.hp > 0) ++standing;
    _ziel_gegner->setText(Texts::qtr_fill("Enemies remaining: %d", {standing}));
}

// Builds the icons and the dialog entries anew on each call, so the clearing has to come first, or
// every refresh would add another set.
void MapWindow::_loot_auffrischen(const QString& league_name, const QString& stage_name) {
    clear_layout(_loot_icons_row);
    clear_layout(_loot_dialog_kinds);
    clear_layout(_loot_dialog_grades);
    const view::DestinationLoot offer = sim_.destination_loot(sel_.ziel.liga, sel_.ziel.welle);
    const bool kinds = !offer.kinds.empty();
    // chance is a fraction. The rounding matters: 0.29 * 100 is 28.999999999999996 as a double,
    // which a plain cast would show as 28.
    const QString chance =
        Texts::qtr_fill("Occasional equipment drop (%d %%).", {int64_t(std::llround(offer.chance * 100))});
    // Three cases, in the same order as in the dialog's hint: named kinds win over a bare chance,
    // and only without either does the text say that nothing drops.
    _loot_titel->setText(kinds              ? qv::ui::tr("Possible equipment · one random drop")
                         : offer.chance > 0 ? chance
                                            : qv::ui::tr("No equipment drops at this stage"));
    _loot_icons->setVisible(kinds);
    const QString destination = league_name + " / " + stage_name;
    _loot_dialog->setWindowTitle(destination + " · " + qv::ui::tr("Equipment"));
    _loot_knopf->setText(qv::ui::tr(kinds ? "Possible equipment" : "Equipment info"));
    _loot_hint->setText(
        destination + "\n" +
        (kinds ? qv::ui::tr("One random equipment drop from the guardian. Type and rarity are rolled on defeat; this "
                            "is not a first-clear reward. Full inventory may convert unassigned equipment to gold.")
         : offer.chance > 0
             ? chance
             : qv::ui::tr("No equipment drops at this destination. Gold and experience are separate combat rewards.")));
    // Each kind gets two icon labels, since a widget can sit in only one layout: one in the panel
    // with the name as tooltip, one in the dialog with the name below it.
    for (const std::string& kind : offer.kinds) {
        const QString name = qv::ui::tr(kind_name(kind, true));
        QLabel* icon = icon_label(kind, 48);
        icon->setToolTip(name);
        _loot_icons_row->addWidget(icon);
        auto* cell = new QWidget;
        auto* cell_column = new QVBoxLayout(cell);
        cell_column->addWidget(icon_label(kind, 48), 0, Qt::AlignHCenter);
        cell_column->addWidget(_text(name, colour(C_TEXT), 14), 0, Qt::AlignHCenter);
        _loot_dialog_kinds->addWidget(cell);
    }
    // Keeps the icons to the left. The stretch is an item of the row, so clear_layout removes it
    // and it has to be added again after the new icons.
    if (kinds) _loot_icons_row->addStretch(1);
    // bonus is a fraction as well: 0.25 reads "+25%".
    for (const view::DestinationGrade& g : offer.grades)
        _loot_dialog_grades->addWidget(_text(
            Texts::qtr_fill("%s · +%.0f%% equipment bonus", {g.name, g.bonus * 100.0}), colour(C_HERE), 14));
}

// A rate of 0.5 reads "+50%"; zero or less gives the unavailable text.
QString MapWindow::_erstsieg_text() const {
    const double rate = sim_.first_clear_gold_rate();
    if (rate > 0) return Texts::qtr_fill("First clear: +%d%% of the stage's gold", {int64_t(std::llround(rate * 100))});
    return qv::ui::tr("First-clear rewards: unavailable");
}

// The refresh reads the simulation again, so the panel shows where the party is after the command,
// whether or not it moved.
void MapWindow::_reisen() {
    sim_.travel_to(sel_.ziel.liga, sel_.ziel.welle);
    _auffrischen();
}

// Only sends the command. The box is set from sim_.boss_hold() at the next _ziel_auffrischen, so
// the simulation has the last word on its state.
void MapWindow::boss_hold_toggled(bool on) { sim_.set_boss_hold(on); }

// Refreshes at once, as _reisen does, so the button and its tooltip follow the new state.
void MapWindow::challenge_boss() {
    sim_.challenge_boss();
    _auffrischen();
}

// Size and place are set on each opening, so an earlier resize is dropped. 215 and 170 are half of
// 430 and 340 and centre the dialog on the map; the two pairs have to change together. Nothing is
// filled in here: the contents are those of the last _loot_auffrischen.
void MapWindow::open_loot_dialog() {
    _loot_dialog->resize(430, 340);
    const QRect frame = geometry();
    _loot_dialog->move(frame.center() - QPoint(215, 170));
    _loot_dialog->show();
    _loot_dialog->raise();
    // The game's windows stay above others; the dialog joins them, or a
    // window manager stacks it behind the map.
    AuxWindowLayout::vorne_solange_fokus(_loot_dialog);
}

}  // namespace qv::ui
