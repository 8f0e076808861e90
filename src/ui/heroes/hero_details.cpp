// The clan window's hero details overlay: its structure and wiring, opening
// and closing, browsing, views, the layout by window size, the item card and
// its actions, the party slot buttons, the hero panel's requests, the focus
// trap and the keys.
#include "ui/heroes/hero_details.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
#include "ui/heroes/hero_panel.h"
#include "ui/heroes/hero_windows.h"
#include "ui/items/item_card.h"
#include "ui/frame/menu_style.h"
#include "ui/heroes/roster_window.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// Name of the property in which a control with a fixed caption keeps its untranslated text.
constexpr const char* TR_KEY = "roster_tr_key";
constexpr const char* SCENERY = "assets/ui/skills_original.png";
// Source rectangle in the sheet's own pixels: x, y, width, height.
constexpr QRect SCENERY_REGION{530, 145, 618, 337};
constexpr const char* PARCHMENT = "assets/ui/market_blank_original.png";
constexpr QRect PARCHMENT_REGION{780, 150, 220, 130};
constexpr QRect PANEL_BOX{1184, 146, 208, 48};
constexpr QRect EQUIPMENT_BOX{974, 146, 208, 48};

// A picture cut from a sheet, scaled to cover its rectangle and cropped.
class CoverPicture : public QWidget {
public:
    // A null image leaves the widget unpainted, so whatever lies behind it shows.
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override {
        if (image.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Expanding scales until both sides are covered, and the excess hangs over equally on
        // either side. A 618 x 337 picture in a 330 x 330 widget becomes 605 x 330 and is drawn
        // from x = -137.
        const QSize s = image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRect((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()), image);
    }
};

// The portrait with the scenery behind it and the equipment button at its
// bottom-left corner.
class PortraitHost : public QWidget {
public:
    // Both pictures must be set before the first resize event, since that handler uses them
    // directly. The button may be null.
    CoverPicture* scenery = nullptr;
    PictureLabel* picture = nullptr;
    QPushButton* equipment = nullptr;

protected:
    // The children overlap, so they are placed by hand instead of by a layout. At a height of 330
    // the 64 px button sits at y = 330 - 8 - 64 = 258.
    void resizeEvent(QResizeEvent*) override {
        scenery->setGeometry(rect());
        picture->setGeometry(rect());
        if (equipment) equipment->move(8, height() - 8 - equipment->height());
    }
};

// A 24 px bar without percentage text, drawn with a centred outlined caption;
// mouse events go to the parent.
class DetailsBar : public QProgressBar {
public:
    // The caption is kept as a key and translated on each paint, so a repaint is enough after a
    // language change.
    DetailsBar(const QString& caption_key, const QColor& fill) : caption_key_(caption_key), fill_(fill) {
        setFixedHeight(24);
        setTextVisible(false);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.fillRect(rect(), QColor("#24211b"));
        // The minimum of 1 avoids a division by zero when the range is empty. A value of 30 in 0
        // to 120 gives 0.25, which fills 50 px of a bar 202 px wide.
        const double span = std::max(1, maximum() - minimum());
        const double share = std::clamp((value() - minimum()) / span, 0.0, 1.0);
        p.fillRect(QRectF(1, 1, (width() - 2) * share, height() - 2), fill_);
        p.setPen(QPen(QColor("#756044"), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        QPainterPath path;
        const QFont f = MenuStyle::font(14);
        const QFontMetrics fm(f);
        const QString caption = qv::ui::tr(caption_key_.toStdString());
        // addText() places the baseline, not the top edge. Half of height plus ascent minus
        // descent centres the letters: 24, 14 and 4 put the baseline at 17.
        path.addText((width() - fm.horizontalAdvance(caption)) / 2.0, (height() + fm.ascent() - fm.descent()) / 2.0, f,
                     caption);
        // The outline is stroked first and the white letters filled over it, so only its outer
        // half remains visible.
        p.strokePath(path, QPen(Qt::black, 2));
        p.fillPath(path, Qt::white);
    }

private:
    QString caption_key_;
    QColor fill_;
};

// Removes the widget from its parent's layout but leaves its parent as it is; inserting it
// elsewhere gives it the new one. Does nothing for a null widget or one whose parent has no
// layout.
void take_out(QWidget* w) {
    if (w && w->parentWidget() && w->parentWidget()->layout()) w->parentWidget()->layout()->removeWidget(w);
}

// Decides which controls the focus trap and the Tab key may use. The policy must include both Tab
// and click focus, so a control that accepts only one of them is skipped.
bool focusable(const QWidget* w) {
    if (!w->isVisible() || !w->isEnabled()) return false;
    if ((w->focusPolicy() & Qt::StrongFocus) != Qt::StrongFocus) return false;
    return true;
}

}  // namespace

// ---- Build

HeroDetails::HeroDetails(RosterWindow& roster, view::SimPort& sim) : QWidget(&roster), roster_(roster), sim_(sim) {
    setObjectName("RosterDetailsOverlay");
    setGeometry(roster_.rect());
    // wire() connects the pointers build_widgets() creates, and refresh() sets their first state,
    // so this order must stay.
    build_widgets();
    wire();
    refresh();
}

// The veil is 94 percent opaque, so the roster still shows faintly behind the panel.
void HeroDetails::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0.015f, 0.015f, 0.02f, 0.94f));
}

// The veil takes every mouse event, so nothing of the roster below can be clicked.
void HeroDetails::mousePressEvent(QMouseEvent* e) { e->accept(); }
void HeroDetails::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void HeroDetails::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void HeroDetails::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
void HeroDetails::wheelEvent(QWheelEvent* e) { e->accept(); }

QPushButton* HeroDetails::choose_button() const { return _details_waehlen; }

// Gives null for a name that is not one of the registered views.
QPushButton* HeroDetails::view_button(const std::string& name) const {
    const auto it = _details_views.find(name);
    return it == _details_views.end() ? nullptr : it->second;
}

void HeroDetails::build_widgets() {
    auto* centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    _details_panel = new SkinPanel;
    _details_panel->setObjectName("RosterDetailsPanel");
    _details_panel->set_box(MenuStyle::original_box(PANEL_BOX));
    centre->addWidget(_details_panel, 0, Qt::AlignCenter);
    _details_panel_column = new QVBoxLayout(_details_panel);
    _details_panel_column->setContentsMargins(18, 18, 18, 18);
    _details_panel_column->setSpacing(10);
    // The call order is the order from top to bottom in the panel's column. Each part appends to
    // _details_panel_column, which therefore has to exist first.
    build_head();
    build_views();
    build_body();
    build_bottom_row();
    _details_timer = new QTimer(this);
    // Sets the pace of the preview only. The timer is not running yet.
    _details_timer->setInterval(140);
}

// "< Previous", the title, the revive button, "Next >" and "Close".
void HeroDetails::build_head() {
    // The title carries the stretch of this row, so the buttons keep their size and it takes the
    // remaining width.
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    _details_prev = roster_._knopf(qv::ui::tr("< Previous"));
    _details_prev->setObjectName("RosterDetailsPrevious");
    _details_prev->setProperty(TR_KEY, "< Previous");
    _details_prev->setMinimumWidth(94);
    head->addWidget(_details_prev);
    _details_title = roster_._text(qv::ui::tr("Fighter"), RosterWindow::C_TEXT, 20);
    _details_title->setObjectName("RosterDetailsTitle");
    _details_title->setAlignment(Qt::AlignCenter);
    _details_title->setMinimumSize(190, 28);
    head->addWidget(_details_title, 1);
    _details_revive = roster_._knopf("");
    _details_revive->setObjectName("RosterDetailsRevive");
    _details_revive->setMinimumWidth(150);
    _details_revive->setFont(MenuStyle::font(12));
    // Without a hero there is nothing to revive; while hidden, the button takes no room in the
    // row.
    _details_revive->hide();
    head->addWidget(_details_revive);
    _details_next = roster_._knopf(qv::ui::tr("Next >"));
    _details_next->setObjectName("RosterDetailsNext");
    _details_next->setProperty(TR_KEY, "Next >");
    head->addWidget(_details_next);
    _details_close = roster_._knopf(qv::ui::tr("Close"));
    _details_close->setObjectName("RosterDetailsClose");
    _details_close->setProperty(TR_KEY, "Close");
    head->addWidget(_details_close);
    _details_panel_column->addLayout(head);
}

// The view toggles, "Skill Points", the descriptions toggle and the progress line.
void HeroDetails::build_views() {
    auto* views = new QWidget;
    views->setObjectName("RosterDetailsViews");
    auto* vf = new FlowLayout(views, 8, 6);
    vf->setContentsMargins(0, 0, 0, 0);
    // Registers each toggle under its English name, which is also the name _details_view()
    // expects. The object name drops the spaces: "Detailed Stats" becomes
    // RosterDetailsView_DetailedStats.
    const auto view_toggle = [this, vf](const char* name) {
        auto* b = roster_._knopf(qv::ui::tr(name));
        b->setObjectName(QString("RosterDetailsView_") + QString(name).remove(' '));
        b->setProperty(TR_KEY, name);
        b->setCheckable(true);
        b->setMinimumWidth(116);
        vf->addWidget(b);
        _details_views[name] = b;
    };
    view_toggle("Overview");
    view_toggle("Detailed Stats");
    // Stands among the view toggles but is not checkable and not in _details_views, because it
    // opens something instead of switching the view.
    _details_skill_points = roster_._knopf(qv::ui::tr("Skill Points"));
    _details_skill_points->setObjectName("HeroSkillPointsNavigation");
    _details_skill_points->setProperty(TR_KEY, "Skill Points");
    vf->addWidget(_details_skill_points);
    view_toggle("Title");
    // Gets no fixed translation key, since its caption changes between "Show descriptions" and
    // "Hide descriptions".
    _details_desc_toggle = roster_._knopf(qv::ui::tr("Show descriptions"));
    _details_desc_toggle->setObjectName("HeroStatDescriptionsToggle");
    _details_desc_toggle->setToolTip(qv::ui::tr("F · Show or hide stat descriptions"));
    vf->addWidget(_details_desc_toggle);
    _details_panel_column->addWidget(views);

    _details_progress = roster_._text("", RosterWindow::C_TEXT, 14);
    _details_progress->setObjectName("HeroDetailsProgress");
    _details_progress->setWordWrap(true);
    _details_progress->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    _details_panel_column->addWidget(_details_progress);
}

// The body row: the scroll area with the data column, and the hero frame
// with the hero panel, its portrait and its party slot buttons.
void HeroDetails::build_body() {
    _details_body = new QWidget;
    _details_body->setObjectName("HeroDetailsBody");
    _details_body_row = new QHBoxLayout(_details_body);
    _details_body_row->setContentsMargins(0, 0, 0, 0);
    _details_body_row->setSpacing(18);
    _details_scroll = new QScrollArea;
    _details_scroll->setObjectName("HeroDetailsScroll");
    _details_scroll->setWidgetResizable(true);
    _details_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _details_scroll->setFrameShape(QFrame::NoFrame);
    auto* scroll_host = new QWidget;
    auto* scroll_row = new QHBoxLayout(scroll_host);
    scroll_row->setContentsMargins(0, 0, 0, 0);
    scroll_row->setSpacing(18);
    auto* data = new QWidget;
    data->setObjectName("HeroDetailsData");
    // With the horizontal scroll bar off, this minimum keeps the texts from being squeezed to
    // nothing.
    data->setMinimumWidth(210);
    _details_column = new QVBoxLayout(data);
    _details_column->setContentsMargins(0, 0, 0, 0);
    _details_column->setSpacing(7);
    scroll_row->addWidget(data, 1);
    _details_scroll->setWidget(scroll_host);
    _details_body_row->addWidget(_details_scroll, 1);

    // Hero frame with the panel
    auto* frame = new BoxPanel(MenuStyle::box(QColor("#120d0c"), QColor("#8c6f3f")).with_content(QMargins(10, 10, 10, 10)));
    frame->setObjectName("HeroPanel");
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* fl = new QVBoxLayout(frame);
    fl->setContentsMargins(10, 10, 10, 10);
    _hero_panel = new HeroPanel(sim_);
    fl->addWidget(_hero_panel);
    _details_hero_frame = frame;
    _details_body_row->addWidget(frame, 15);
    // The scroll area gets 10 parts and the hero frame 15, which matches the ratio of 1.5 in the
    // views other than the stats. _details_layout() sets both again.
    _details_body_row->setStretch(0, 10);

    // These builders put their widgets into the hero panel and into _details_column, so both have
    // to be in place before this point.
    build_portrait();
    build_party_slots();
    build_data_column();
    _details_panel_column->addWidget(_details_body, 1);
}

// The portrait in the figure row, between the ring columns, over its
// scenery and with the equipment button at its corner.
void HeroDetails::build_portrait() {
    auto* portrait = new PortraitHost;
    portrait->setObjectName("HeroDetailsPortrait");
    portrait->setMinimumWidth(330);
    portrait->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    portrait->scenery = new CoverPicture;
    // The scenery is in no layout, so it needs its parent set by hand. It is the first child,
    // which puts it beneath the picture and the button created after it.
    portrait->scenery->setParent(portrait);
    portrait->scenery->setObjectName("HeroDetailsScenery");
    portrait->scenery->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only the needed region is copied from the sheet. If the sheet cannot be loaded, the image
    // stays null and no scenery is drawn.
    if (const view::Texture sheet = view::Assets::load(SCENERY)) portrait->scenery->image = sheet->copy(SCENERY_REGION);
    portrait->picture = new PictureLabel(portrait);
    portrait->picture->setObjectName("HeroDetailsImage");
    portrait->picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* equip = new QPushButton(portrait);
    equip->setObjectName("HeroPortraitEquipment");
    equip->setFixedSize(64, 64);
    equip->setIconSize(QSize(48, 48));
    equip->setFont(MenuStyle::font(12));
    {
        ButtonLooks looks;
        // All five states share one look, so hovering, pressing or disabling the button does not
        // change its frame.
        looks.normal = looks.hover = looks.pressed = looks.hover_pressed = looks.disabled = MenuStyle::original_box(EQUIPMENT_BOX);
        // The look is added to the roster's theme under the same name that the SKIN property then
        // gives the button.
        if (const Theme* theme = MenuStyle::theme_of(&roster_)) const_cast<Theme*>(theme)->skins.emplace_back("details_equipment", looks);
        equip->setProperty(MenuStyle::SKIN, "details_equipment");
    }
    portrait->equipment = equip;
    _details_portrait = portrait;
    _details_picture = portrait->picture;
    _details_portrait_equipment = equip;
    _hero_panel->figure_layout->insertWidget(1, portrait, 1);
    // The portrait has moved the item that stood at index 1 to index 2. If that is a spacer, it is
    // removed, because the portrait now fills the space; removeItem() does not free it, so it is
    // deleted here.
    if (QLayoutItem* gap = _hero_panel->figure_layout->itemAt(2); gap && gap->spacerItem()) {
        _hero_panel->figure_layout->removeItem(gap);
        delete gap;
    }
}

// The party slot buttons, then the hero panel's emblems.
void HeroDetails::build_party_slots() {
    // Four buttons are created whatever the party limit is; _details_party_auffrischen() hides
    // those beyond it.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(qv::ui::tr("Empty"));
        b->setObjectName(QString("HeroDetailsPartySlot_%1").arg(i));
        b->setCheckable(true);
        b->setMinimumSize(116, 72);
        b->setIconSize(QSize(42, 42));
        b->setFont(MenuStyle::font(14));
        _hero_panel->party_layout->addWidget(b);
        _details_party_slots.push_back(b);
    }
    _hero_panel->emblems_bauen();
}

// The data column: item card, slot buttons, texts, stats, bars, summary,
// preview actions, frame label and the choose button.
void HeroDetails::build_data_column() {
    _details_card = new ItemCard(nullptr, &sim_);
    _details_column->addWidget(_details_card);
    _details_slots_host = new QWidget;
    // Returns the slot buttons by name. The entries "training" and "sets" are later pressed on
    // behalf of other controls.
    _details_slots = roster_._ausruestungsplaetze(_details_slots_host, true);
    _details_column->addWidget(_details_slots_host);
    _details_info = roster_._text("", RosterWindow::C_TEXT, 14);
    _details_info->setObjectName("HeroDetailsInfo");
    _details_info->setWordWrap(true);
    _details_info->setMinimumSize(210, 152);
    _details_info->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    _details_column->addWidget(_details_info);
    _details_party_block = roster_._text("", RosterWindow::C_GOLD, 14);
    _details_party_block->setObjectName("HeroDetailsPartyBlock");
    _details_party_block->setWordWrap(true);
    _details_party_block->setMinimumSize(210, 54);
    _details_party_block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    _details_column->addWidget(_details_party_block);
    _details_title_text = roster_._text("", RosterWindow::C_GOLD, 14);
    _details_title_text->setObjectName("HeroProfileStatus");
    _details_title_text->setWordWrap(true);
    _details_title_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    _details_column->addWidget(_details_title_text);
    build_stats_panel();
    _details_health = new DetailsBar("Health", QColor("#b8524a"));
    _details_health->setObjectName("HeroDetailsHealth");
    _details_health->hide();
    _details_column->addWidget(_details_health);
    _details_xp = new DetailsBar("XP", QColor("#e0bb78"));
    _details_xp->setObjectName("HeroDetailsExperience");
    _details_xp->hide();
    _details_column->addWidget(_details_xp);
    _details_summary = roster_._knopf(qv::ui::tr("Inspect equipment"));
    _details_summary->setObjectName("HeroDetailsEquipment");
    _details_summary->setIconSize(QSize(32, 32));
    _details_summary->setMinimumHeight(40);
    _details_column->addWidget(_details_summary);
    _details_action_row = new QWidget;
    _details_action_row->setObjectName("HeroDetailsActions");
    auto* af = new FlowLayout(_details_action_row, 6, 6);
    af->setContentsMargins(0, 0, 0, 0);
    // The buttons appear in the table's order, which is also the order in which
    // _details_anzeigen() looks for the first action with pictures.
    for (const auto& [action, label] : details::PREVIEW_ACTIONS) {
        auto* b = roster_._knopf(qv::ui::tr(label));
        b->setObjectName(QString("HeroDetailsAction_") + action);
        b->setProperty(TR_KEY, label);
        b->setMinimumWidth(72);
        af->addWidget(b);
        _details_action_buttons[action] = b;
    }
    _details_column->addWidget(_details_action_row);
    _details_frame_label = roster_._text("", RosterWindow::C_DIM, 14);
    _details_frame_label->setObjectName("HeroDetailsFrame");
    _details_frame_label->setMinimumSize(210, 22);
    _details_column->addWidget(_details_frame_label);
    _details_waehlen = roster_._knopf("");
    _details_waehlen->setObjectName("RosterDetailsChoose");
    _details_waehlen->setMinimumSize(210, 38);
    _details_column->addWidget(_details_waehlen);
    // Must remain the last item of the column: the compact layout inserts the hero panel's lower
    // part just before it.
    _details_column->addStretch(1);
}

// The stats panel on parchment: the four groups and the description text.
void HeroDetails::build_stats_panel() {
    StyleBox parchment;
    // The parchment is drawn as a sliced texture with 12 px borders. Without the sheet, a plain
    // box in similar colours takes its place.
    if (const view::Texture sheet = view::Assets::load(PARCHMENT)) {
        parchment.kind = StyleBox::Kind::TEXTURE;
        parchment.texture = std::make_shared<const QImage>(sheet->copy(PARCHMENT_REGION));
        parchment.slice = QMargins(12, 12, 12, 12);
        parchment.region = PARCHMENT_REGION;
    } else {
        parchment = MenuStyle::box(QColor("#d9c7a0"), QColor("#8c6f3f"));
    }
    auto* stats = new BoxPanel(parchment.with_content(QMargins(12, 12, 12, 12)));
    stats->setObjectName("HeroDetailsStatsPanel");
    auto* sc = new QVBoxLayout(stats);
    sc->setContentsMargins(12, 12, 12, 12);
    sc->setSpacing(10);
    _details_stats_grid_host = new QWidget;
    _details_stats_grid_host->setObjectName("HeroDetailedStats");
    _details_stats_grid = new QGridLayout(_details_stats_grid_host);
    _details_stats_grid->setContentsMargins(0, 0, 0, 0);
    _details_stats_grid->setSpacing(16);
    int i = 0;
    for (const char* group : {"Offense", "Defense", "Elemental", "Utility"}) {
        auto* box = new QWidget;
        box->setObjectName(QString("HeroStatGroup_") + group);
        auto* bc = new QVBoxLayout(box);
        bc->setContentsMargins(0, 0, 0, 0);
        bc->setSpacing(4);
        auto* heading = roster_._text(qv::ui::tr(group).toUpper(), "#4c2919", 14);
        bc->addWidget(heading);
        // A placeholder until the stats of a hero are filled in.
        auto* value = roster_._text(qv::ui::tr("Unavailable"), "#241c15", 14);
        value->setWordWrap(true);
        value->setMinimumWidth(210);
        value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        bc->addWidget(value);
        // Two columns to begin with: "Elemental" is number 2 and lands in row 1, column 0.
        // _details_layout() places the boxes anew for the column count it works out.
        _details_stats_grid->addWidget(box, i / 2, i % 2);
        // Stored under the untranslated group name, so lookups do not depend on the language.
        _details_stat_groups[group] = value;
        ++i;
    }
    sc->addWidget(_details_stats_grid_host);
    _details_descriptions = roster_._text("", "#241c15", 14);
    _details_descriptions->setObjectName("HeroStatDescriptions");
    _details_descriptions->setWordWrap(true);
    _details_descriptions->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    _details_descriptions->hide();
    sc->addWidget(_details_descriptions);
    _details_stats_panel = stats;
    _details_column->addWidget(stats);
}

// "< Previous fighter" and "Next fighter >" (compact layout only).
void HeroDetails::build_bottom_row() {
    // The buttons lead to the same slots as "< Previous" and "Next >" in the head row.
    _details_bottom_row = new QWidget;
    _details_bottom_row->setObjectName("RosterDetailsBottom");
    auto* br = new QHBoxLayout(_details_bottom_row);
    br->setContentsMargins(0, 0, 0, 0);
    br->setSpacing(10);
    br->addStretch(1);
    _details_prev_fighter = roster_._knopf(qv::ui::tr("< Previous fighter"));
    _details_prev_fighter->setObjectName("RosterDetailsPreviousFighter");
    _details_prev_fighter->setProperty(TR_KEY, "< Previous fighter");
    br->addWidget(_details_prev_fighter);
    _details_next_fighter = roster_._knopf(qv::ui::tr("Next fighter >"));
    _details_next_fighter->setObjectName("RosterDetailsNextFighter");
    _details_next_fighter->setProperty(TR_KEY, "Next fighter >");
    br->addWidget(_details_next_fighter);
    br->addStretch(1);
    _details_panel_column->addWidget(_details_bottom_row);
}

void HeroDetails::wire() {
    // Head row, views and the bottom row
    connect(_details_prev, &QPushButton::clicked, this, &HeroDetails::_previous_pressed);
    connect(_details_next, &QPushButton::clicked, this, &HeroDetails::_next_pressed);
    connect(_details_revive, &QPushButton::clicked, this, &HeroDetails::_revive_pressed);
    connect(_details_close, &QPushButton::clicked, this, &HeroDetails::_details_schliessen);
    // The name is copied into the lambda because the loop's binding does not live until the click.
    for (const auto& [name, b] : _details_views)
        connect(b, &QPushButton::clicked, this, [this, v = name] { _details_view(v); });
    connect(_details_skill_points, &QPushButton::clicked, this, &HeroDetails::_skill_points_pressed);
    connect(_details_desc_toggle, &QPushButton::clicked, this, &HeroDetails::_details_descriptions_toggle);
    connect(_details_prev_fighter, &QPushButton::clicked, this, &HeroDetails::_previous_pressed);
    connect(_details_next_fighter, &QPushButton::clicked, this, &HeroDetails::_next_pressed);
    // Portrait, party slots and the data column
    connect(_details_portrait_equipment, &QPushButton::clicked, this, &HeroDetails::_equipment_pressed);
    // Only the index is bound. The hero is looked up at the click, since another one may stand in
    // the slot by then.
    for (size_t i = 0; i < _details_party_slots.size(); ++i)
        connect(_details_party_slots[i], &QPushButton::clicked, this, [this, i] { _details_party_waehlen(int(i)); });
    connect(_details_card, &ItemCard::action_requested, this, &HeroDetails::_details_karte_aktion);
    connect(_details_summary, &QPushButton::clicked, this, &HeroDetails::_equipment_pressed);
    for (const auto& [action, b] : _details_action_buttons)
        connect(b, &QPushButton::clicked, this, [this, a = action] { _details_art_waehlen(a); });
    connect(_details_waehlen, &QPushButton::clicked, this, &HeroDetails::_choose_pressed);
    // The hero panel's requests
    connect(_hero_panel, &HeroPanel::slot_pressed, this, &HeroDetails::_hero_slot_pressed);
    connect(_hero_panel, &HeroPanel::item_pressed, this, &HeroDetails::_hero_item_pressed);
    connect(_hero_panel, &HeroPanel::workshop_pressed, this, &HeroDetails::_hero_workshop_pressed);
    connect(_hero_panel, &HeroPanel::sets_pressed, this, &HeroDetails::_sets_pressed);
    connect(_hero_panel, &HeroPanel::skills_pressed, this, &HeroDetails::_skill_points_pressed);
    connect(_hero_panel, &HeroPanel::runes_pressed, this, &HeroDetails::_details_runen);
    connect(_hero_panel, &HeroPanel::formation_pressed, this, &HeroDetails::_formation_pressed);
    connect(_hero_panel, &HeroPanel::presets_pressed, this, &HeroDetails::_presets_pressed);
    connect(_hero_panel, &HeroPanel::cosmetics_pressed, this, &HeroDetails::_cosmetics_pressed);
    // Animation preview and the focus trap
    connect(_details_timer, &QTimer::timeout, this, &HeroDetails::_details_naechstes_bild);
    // This signal reports focus changes of the whole application, so the handler has to sort out
    // which of them concern the overlay.
    connect(qApp, &QApplication::focusChanged, this, &HeroDetails::_focus_changed);
}

void HeroDetails::refresh() {
    // Runs while _details_built is still false, which makes it skip its own layout call. The
    // layout is then done once below, and the overlay stays hidden until a hero is opened.
    _details_view("Overview");
    _details_built = true;
    _details_layout();
    hide();
}

// ---- Slots

void HeroDetails::_previous_pressed() { _details_blaettern(-1); }

void HeroDetails::_next_pressed() { _details_blaettern(1); }

void HeroDetails::_revive_pressed() {
    // The id is empty until a hero has been shown.
    if (!_details_id.empty()) roster_._revive_hero(_details_id, _details_revive);
}

void HeroDetails::_choose_pressed() {
    if (!_details_id.empty()) roster_._waehlen(_details_id);
}

// "Skill Points" and the hero panel's skills request press the "Training" slot button.
void HeroDetails::_skill_points_pressed() {
    // click() does nothing on a disabled button, so the slot's own lock also holds for these two
    // ways in.
    if (const auto it = _details_slots.find("training"); it != _details_slots.end()) it->second->click();
}

void HeroDetails::_sets_pressed() {
    if (const auto it = _details_slots.find("sets"); it != _details_slots.end()) it->second->click();
}

void HeroDetails::_equipment_pressed() { roster_._ausruestung_oeffnen(_details_id); }

void HeroDetails::_presets_pressed() { roster_._formation_presets_open(); }

void HeroDetails::_formation_pressed() { roster_.show_formation(); }

void HeroDetails::_cosmetics_pressed() { HeroWindows::cosmetics_open(&roster_, _details_id); }

void HeroDetails::_hero_slot_pressed(const QString& kind) { _details_slot_gewaehlt(kind.toStdString()); }

// The empty kind drops an earlier slot choice, so the card follows the piece alone.
void HeroDetails::_hero_item_pressed(const QString& key) { _details_item_waehlen(key.toStdString(), ""); }

void HeroDetails::_hero_workshop_pressed(const QString& mode) { _details_werkstatt(mode.toStdString()); }

// The focus trap: a control inside the overlay is remembered; a change to
// one outside it (or to none) is undone at the end of the frame.
void HeroDetails::_focus_changed(QWidget*, QWidget* now) {
    // The trap works only while the details are shown, so closing them can give the focus back to
    // the roster.
    if (!details_shown()) return;
    // Focus in another top-level window is left alone, so windows opened from here can be used.
    if (now && now->window() != window()) return;
    if (now && isAncestorOf(now)) {
        _details_focus = now;
        return;
    }
    // Several focus changes in one turn lead to a single restore.
    if (_details_focus_pending) return;
    _details_focus_pending = true;
    // Waits until Qt has finished the current focus change instead of setting a new focus in the
    // middle of it.
    QTimer::singleShot(0, this, [this] { _details_focus_restore(); });
}

// ---- Opening, closing, browsing

void HeroDetails::_details_oeffnen(const std::string& hero_id) {
    // The roster's own preview follows even if the id is then not found in the roster. In that
    // case the index becomes -1 and the overlay is not opened.
    roster_._vorschau_zeigen(hero_id);
    const std::vector<sim::RosterEntry> roster = sim_.roster();
    int index = -1;
    for (size_t i = 0; i < roster.size(); ++i)
        if (roster[i].hero_id == hero_id) index = int(i);
    if (index < 0) {
        _details_index = -1;
        return;
    }
    // Recorded only when the overlay opens. A switch to another hero while it is shown would
    // otherwise store one of the overlay's own controls as the place to return to.
    if (!details_shown()) _details_return_focus = QApplication::focusWidget();
    _details_index = index;
    // The roster may have changed its size since the overlay was last shown.
    setGeometry(roster_.rect());
    show();
    raise();
    // The layout comes before the hero is filled in, because the preselection of a piece reads the
    // layout mode set here.
    _details_layout();
    _details_anzeigen();
    if (const auto it = _details_views.find(_details_view_name); it != _details_views.end())
        it->second->setFocus(Qt::OtherFocusReason);
}

void HeroDetails::_details_schliessen() {
    // Hidden first, so that the focus trap no longer holds on when the focus goes back below.
    hide();
    roster_._spalten_anpassen();
    _details_layout();
    if (_details_timer) _details_timer->stop();
    // The control that had the focus at opening gets it back, unless it has been hidden meanwhile.
    if (_details_return_focus && _details_return_focus->isVisible()) _details_return_focus->setFocus(Qt::OtherFocusReason);
    _details_return_focus = nullptr;
}

void HeroDetails::_details_blaettern(int step) {
    const int size = int(sim_.roster().size());
    // An empty roster has nothing to browse, so the index stays as it is.
    if (size == 0) return;
    _details_index = details::browse_index(_details_index, step, size);
    _details_anzeigen();
}

void HeroDetails::_details_anzeigen() {
    // A local copy of the roster, so the entry reference below stays valid while the steps ask the
    // game for more.
    const std::vector<sim::RosterEntry> roster = sim_.roster();
    // 1. The hero at the index
    if (_details_index < 0 || _details_index >= int(roster.size())) return;
    const sim::RosterEntry& entry = roster[size_t(_details_index)];
    // Set before all other steps, since the party buttons, the gear, the texts and the preview
    // read the hero from this field.
    _details_id = entry.hero_id;
    // 2. Party block, scrolled to the top
    _details_party_auffrischen();
    // The scroll area may still stand where the previous hero was left.
    _details_scroll->verticalScrollBar()->setValue(0);
    // 3. Piece preselection
    _details_item_vorwahl();
    // 4. Gear
    _details_gear_auffrischen();
    // 5. Title, info and party lines
    _details_title->setText(qv::ui::tr(entry.name));
    _details_build_info(entry);
    _details_party_block->setText(roster_._details_truppeninfo(_details_id));
    _details_knopf_auffrischen();
    // 6. Preview strips by action
    _details_frames.clear();
    bool any = false;
    for (const auto& [action, label] : details::PREVIEW_ACTIONS) {
        // Takes the first action in the table that has pictures for this hero and leaves the rest
        // to the action buttons.
        if (!_bilder_bogen(_details_id, action).empty()) {
            _details_art_waehlen(action);
            any = true;
            break;
        }
    }
    // Without any strip, the picture, frame number, buttons and timer are all reset, so that
    // nothing of the previous hero remains or goes on running.
    if (!any) {
        _details_art = "idle";
        _details_frame_index = 0;
        _details_picture->set_image(QImage());
        _details_frame_label->setText(qv::ui::tr("No sprite available"));
        for (auto& [action, b] : _details_action_buttons) {
            b->setEnabled(false);
            b->setToolTip(qv::ui::tr("No animation available for this fighter."));
        }
        _details_timer->stop();
    }
}

// ---- Live refresh, card and selection

void HeroDetails::_details_item_vorwahl() {
    _card_uid.clear();
    _card_kind.clear();
    // The choice depends on the layout mode and on whether the hero has details, so
    // _details_layout() must have run for the present size.
    _card_uid = details::preselect(sim_.loot(), _details_id, _details_new_layout, sim_.hero_details(_details_id).has_value());
}

// The live refresh after a change of gear. It leaves the chosen piece, the scroll position and the
// preview animation to _details_anzeigen(), and does nothing before a hero has been shown.
void HeroDetails::_details_gear_auffrischen() {
    if (_details_id.empty() || !_details_built) return;
    const std::optional<sim::PartySnapshot> hero = sim_.hero_details(_details_id);
    // 1. Title text
    if (_details_view_name == "Title") _details_title_text->setText(_title_text());
    // 2. Stats and slots
    _details_stats_refresh();
    // Runs before the lines below, which copy the fresh state of the "training" slot to the "Skill
    // Points" button.
    roster_._plaetze_auffrischen(_details_slots, _details_id);
    if (const auto it = _details_slots.find("training"); it != _details_slots.end()) {
        _details_skill_points->setEnabled(it->second->isEnabled());
        _details_skill_points->setToolTip(it->second->toolTip());
    }
    // 3.-4. Gear summary and its slot
    const std::vector<sim::LootView> loot = sim_.loot();
    const details::GearSummary gear = details::gear_summary(loot, _details_id);
    // Without worn gear there is no first kind, and both equipment buttons get an empty icon.
    const view::Texture icon = gear.first_kind.empty() ? view::Texture() : MenuStyle::icon(gear.first_kind);
    const QIcon qicon = icon ? QIcon(QPixmap::fromImage(*icon)) : QIcon();
    const QString hint = gear.hint();
    _details_summary->setIcon(qicon);
    _details_summary->setEnabled(hero.has_value());
    _details_summary->setText(qv::ui::tr(gear.lines.isEmpty() ? "Choose equipment" : "Inspect equipment"));
    _details_summary->setToolTip(hint);
    _details_portrait_equipment->setIcon(qicon);
    // With gear worn, the portrait's button shows the icon alone.
    _details_portrait_equipment->setText(gear.lines.isEmpty() ? qv::ui::tr("Empty") : QString());
    _details_portrait_equipment->setEnabled(hero.has_value());
    _details_portrait_equipment->setToolTip(Texts::qtr_fill("Equipment: %s", {hint.toStdString()}));
    // 5. Party block, and the status line of a recruited hero
    _details_party_block->setText(roster_._details_truppeninfo(_details_id));
    if (hero) {
        // Only the status part is replaced; the other parts of the info text are kept as
        // _details_build_info() left them.
        _details_info_parts.renew_status(hero->slot >= 0);
        _details_info->setText(_details_info_parts.text());
    }
    // 6. Panel
    _details_panel_auffrischen();
    // 7. Bars
    _details_bars_refresh();
}

// The piece is looked up in the current loot on each call, so callers get its present index and
// holder. Empty if no piece has the key.
std::optional<sim::LootView> HeroDetails::_loot_nach_uid(const std::string& key) const {
    return details::loot_by_key(sim_.loot(), key);
}

void HeroDetails::_details_panel_auffrischen() {
    const bool recruited = sim_.hero_details(_details_id).has_value();
    std::optional<sim::LootView> piece = _loot_nach_uid(_card_uid);
    // A piece that has left the loot is deselected, so the card falls back to the chosen kind or
    // to its empty state.
    if (!piece) _card_uid.clear();
    QString hero_name;
    for (const sim::RosterEntry& e : sim_.roster())
        if (e.hero_id == _details_id) hero_name = qv::ui::tr(e.name);
    // Three cases: a piece is shown in full, a chosen slot without a piece shows the name of its
    // kind, and no choice leaves the card empty.
    if (piece) {
        _details_card->show_item(*piece, hero_name, recruited);
    }
    else if (!_card_kind.empty()) _details_card->clear(ItemCard::art_name(_card_kind), recruited);
    else _details_card->clear(QString());
    // Gets the same selection as the card, so both speak of the same piece or slot.
    _hero_panel->refresh(_details_id, _card_uid, _card_kind);
    _details_karte_zeigen();
}

// The card belongs to the overview. In the full layout it is visible even when empty; in the
// compact one it takes room only once a piece or a slot is chosen.
void HeroDetails::_details_karte_zeigen() {
    if (!_details_card) return;
    const bool overview = _details_view_name == "Overview";
    const bool picked = !_card_uid.empty() || !_card_kind.empty();
    _details_card->setVisible(overview && (_details_new_layout || picked));
}

// Key and kind are replaced together, so no half of an earlier choice survives. An empty key with
// a kind means an empty slot.
void HeroDetails::_details_item_waehlen(const std::string& key, const std::string& kind) {
    _card_uid = key;
    _card_kind = kind;
    _details_panel_auffrischen();
}

void HeroDetails::_details_slot_gewaehlt(const std::string& kind) {
    // A hero without details has no slots to choose from, so the click is ignored.
    if (!sim_.hero_details(_details_id)) return;
    if (const auto worn = details::worn_of(sim_.loot(), _details_id, kind)) _details_item_waehlen(ItemCard::key(*worn), kind);
    else _details_item_waehlen("", kind);
}

void HeroDetails::_details_karte_aktion(const QString& kind, int) {
    // Choosing a piece works for an empty slot too, so this case is handled before the card needs
    // a piece.
    if (kind == "choose") {
        roster_._ausruestung_oeffnen(_details_id, _card_kind);
        return;
    }
    // The piece may be gone since the card was drawn; the action is then dropped.
    const std::optional<sim::LootView> piece = _loot_nach_uid(_card_uid);
    if (!piece) return;
    if (kind == "equip") {
        // The same button puts on and takes off: a piece nobody holds goes to this hero, a held
        // one is released by its holder. The key stays, so the card goes on showing the piece.
        if (piece->held.empty()) sim_.equip_loot(piece->index, _details_id);
        else sim_.unequip_loot(piece->index);
        _card_kind.clear();
    } else if (kind == "lock") {
        sim_.set_loot_locked(piece->index, !piece->locked);
    } else if (kind == "stash") {
        sim_.store_loot(piece->index, piece->uid);
    } else if (kind == "inventory") {
        // Opens the gear of the hero who holds the piece, or of the hero shown here if nobody
        // does.
        HeroWindows::show_gear_of(sim_, &roster_, piece->held.empty() ? _details_id : piece->held, "", piece->index);
    } else {
        // An unknown action changes nothing and needs no refresh.
        return;
    }
    _details_gear_auffrischen();
}

void HeroDetails::_details_werkstatt(const std::string& mode) {
    const auto piece = _loot_nach_uid(_card_uid);
    // The index -1 stands for no chosen piece, so the workshop can be opened without one.
    HeroWindows::workshop_open(&roster_, mode, piece ? piece->index : -1);
}

void HeroDetails::_details_runen() {
    if (!sim_.hero_details(_details_id)) return;
    HeroWindows::progression_runes(&roster_, _details_id);
}

// ---- Views

void HeroDetails::_details_view(const std::string& name) {
    // Switches the data column between its views by showing and hiding parts that stay built. An
    // unknown name leaves the current view as it is.
    if (!_details_views.count(name)) return;
    _details_view_name = name;
    const bool overview = name == "Overview", stats = name == "Detailed Stats", title = name == "Title";
    // 1. Title view
    _details_title_text->setVisible(title);
    if (title) _details_title_text->setText(_title_text());
    // 2. Stats view
    _details_stats_panel->setVisible(stats);
    _details_stats_grid_host->setVisible(stats);
    _details_progress->setVisible(stats);
    _details_desc_toggle->setVisible(stats);
    // The descriptions come back with the stats view if the toggle was left on.
    _details_descriptions->setVisible(stats && _details_show_descriptions);
    // 3. Portrait ratio
    _details_ratio = stats ? 1.25 : 1.5;
    // The layout reads _details_ratio, so it has to follow the assignment above. During
    // construction refresh() does this step itself.
    if (_details_built) _details_layout();
    // 4. Overview
    _details_info->setVisible(overview);
    _details_party_block->setVisible(overview);
    // 5. View buttons checked
    for (auto& [n, b] : _details_views) {
        // A click has already toggled the button on its own, so the marks are set anew for all of
        // them; clicking the active view leaves it checked. The blocker keeps this from emitting
        // toggled.
        const QSignalBlocker block(b);
        b->setChecked(n == name);
    }
    _details_scroll->verticalScrollBar()->setValue(0);
    _details_karte_zeigen();
}

void HeroDetails::_details_descriptions_toggle() {
    _details_show_descriptions = !_details_show_descriptions;
    _details_desc_toggle->setText(qv::ui::tr(_details_show_descriptions ? "Hide descriptions" : "Show descriptions"));
    // isVisibleTo() asks whether the stats grid would show within the overlay, so the answer holds
    // even while the overlay itself is hidden.
    _details_descriptions->setVisible(_details_stats_grid_host->isVisibleTo(this) && _details_show_descriptions);
}

// ---- Party slot buttons

void HeroDetails::_details_party_auffrischen() {
    const std::vector<sim::PartySnapshot> party = sim_.party();
    const int pmax = roster_.party_max();
    // The name's room: the text starts 21 px in, beside the figure.
    const auto room_of = [](const QPushButton* b) { return std::max(24, std::max(b->width(), b->minimumWidth()) - 23); };
    const auto name_of = [&party](size_t i) {
        return i < party.size() ? party[i].name : std::string("Empty");
    };
    // One font for the row: the smaller one once any name would not fit.
    QFont font = MenuStyle::font(14);
    for (size_t i = 0; i < _details_party_slots.size(); ++i) {
        const QString full = Texts::qtr_fill("%s", {name_of(i)});
        // A 116 px button leaves 116 - 23 = 93 px for the name. One name of 100 px is enough to
        // put the whole row in the 12 font.
        if (QFontMetrics(font).horizontalAdvance(full) > room_of(_details_party_slots[i])) {
            font = MenuStyle::font(12);
            break;
        }
    }
    for (size_t i = 0; i < _details_party_slots.size(); ++i) {
        QPushButton* b = _details_party_slots[i];
        // Setting the checked state below would otherwise emit toggled.
        const QSignalBlocker block(b);
        b->setVisible(int(i) < pmax);
        const bool occupied = i < party.size();
        const std::string id = occupied ? party[i].hero_id : std::string();
        // _details_party_waehlen() reads the hero from this property. It is empty for a free slot,
        // which makes a click there do nothing.
        b->setProperty("hero_id", QString::fromStdString(id));
        const QImage img = occupied ? roster_.portrait_look(id, false) : QImage();
        b->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
        const std::string name = name_of(i);
        // Still too wide at the smaller font: an ellipsis; the tooltip keeps the whole name.
        b->setFont(font);
        const QString shown =
            QFontMetrics(font).elidedText(Texts::qtr_fill("%s", {name}), Qt::ElideRight, room_of(b));
        b->setText(QString::number(i + 1) + QLatin1Char('\n') + shown);
        b->setToolTip(Texts::qtr_fill("Party slot %d · %s", {int64_t(i + 1), name}));
        b->setEnabled(occupied);
        // Marks the slot of the hero on show. It also corrects the button's own toggling, because
        // opening a hero comes through here again.
        b->setChecked(occupied && id == _details_id);
    }
}

void HeroDetails::_details_party_waehlen(int index) {
    if (index < 0 || index >= int(_details_party_slots.size())) return;
    const std::string id = _details_party_slots[size_t(index)]->property("hero_id").toString().toStdString();
    if (id.empty()) return;
    // Opens the hero by the same path as the roster does, so the roster's preview follows as well.
    _details_oeffnen(id);
}

// ---- Layout

void HeroDetails::_details_layout() {
    // Fits the overlay to the roster's size and can be called again at any time: each part is
    // moved only if it is not yet in its place.
    if (!_details_built || !_details_panel) return;
    const details::Layout l = details::layout(roster_.width(), roster_.height(), _details_ratio);
    // Kept for the preselection and the card's visibility, which differ between the two modes.
    _details_new_layout = l.full;
    _details_panel->setFixedSize(l.panel_min);
    // Stats grid columns
    std::vector<QWidget*> groups;
    for (const char* g : {"Offense", "Defense", "Elemental", "Utility"})
        if (QWidget* w = _details_stats_grid_host->findChild<QWidget*>(QString("HeroStatGroup_") + g)) groups.push_back(w);
    // All boxes leave the grid before one is placed again, so that no cell holds two when the
    // column count changes.
    for (QWidget* w : groups) _details_stats_grid->removeWidget(w);
    // Row and column follow from the number of columns: "Utility" is number 3 and goes to row 1,
    // column 1 with two columns, or to row 3 with one.
    for (size_t i = 0; i < groups.size(); ++i)
        _details_stats_grid->addWidget(groups[i], int(i) / l.stats_columns, int(i) % l.stats_columns, Qt::AlignTop);
    _details_body_row->setSpacing(l.body_spacing);
    _details_panel_column->setContentsMargins(l.margin, l.margin, l.margin, l.margin);
    _details_scroll->setMinimumWidth(l.scroll_min_width);
    // The cast requires that the hero panel's top layout is a QVBoxLayout, which insertWidget()
    // with a position and a stretch needs.
    auto* panel_column = static_cast<QVBoxLayout*>(_hero_panel->layout());
    QWidget* figure = _hero_panel->figure_row;
    QWidget* lower = _hero_panel->lower;
    if (l.full) {
        // Figure row below the header, lower part after the party row, frame in the body row.
        if (panel_column->indexOf(figure) < 0) {
            // The old layout gives up the widget first, so it never belongs to two layouts at
            // once.
            take_out(figure);
            panel_column->insertWidget(1, figure, 1);
        }
        if (panel_column->indexOf(lower) < 0) {
            take_out(lower);
            // The party row's position is read at this moment, because inserting the figure above
            // may have shifted it.
            panel_column->insertWidget(panel_column->indexOf(_hero_panel->party_row) + 1, lower, 1);
        }
        if (_details_body_row->indexOf(_details_hero_frame) < 0) {
            take_out(_details_hero_frame);
            _details_body_row->insertWidget(_details_body_row->indexOf(_details_scroll) + 1, _details_hero_frame);
        }
        _details_portrait->setMinimumSize(l.portrait_min);
    } else {
        // Compact: the figure stands beside the scroll area, while the rest of the hero panel
        // moves into the scrolled data column.
        if (_details_body_row->indexOf(figure) < 0) {
            take_out(figure);
            _details_body_row->insertWidget(_details_body_row->indexOf(_details_scroll) + 1, figure);
        }
        // Compared with 0 rather than tested for presence, because the frame has to be the first
        // item of the column.
        if (_details_column->indexOf(_details_hero_frame) != 0) {
            take_out(_details_hero_frame);
            _details_column->insertWidget(0, _details_hero_frame);
        }
        if (_details_column->indexOf(lower) < 0) {
            take_out(lower);
            // At the end of the data column, before its closing stretch.
            _details_column->insertWidget(_details_column->count() - 1, lower);
        }
        _details_portrait->setMinimumSize(l.portrait_min.width(), l.portrait_min.height());
    }
    const double ratio = _details_ratio;
    // The widths share 10 to ratio times 10, cut to a whole number: 1.5 gives 15 and the stats
    // view's 1.25 gives 12. In the compact layout the frame is not in this row, so its part is
    // skipped.
    _details_body_row->setStretch(_details_body_row->indexOf(_details_scroll), 10);
    if (const int at = _details_body_row->indexOf(_details_hero_frame); at >= 0)
        _details_body_row->setStretch(at, int(ratio * 10));
    for (QPushButton* b : _details_party_slots) {
        // Compact: the four share what the data column has, rather than overlap.
        b->setMinimumWidth(l.full ? l.party_width : std::min(l.party_width, 60));
        b->setIconSize(QSize(l.party_icon, l.party_icon));
    }
    _hero_panel->set_compact(!l.full);
    _hero_panel->set_tab_width(l.tab_width);
    // Compact-only controls
    _details_slots_host->setVisible(!l.full);
    _details_summary->setVisible(!l.full);
    _details_bottom_row->setVisible(!l.full);
    _details_portrait_equipment->setVisible(!l.full);
    // The card's visibility depends on the mode that has just been set.
    _details_karte_zeigen();
}

// ---- Focus and keys

QWidget* HeroDetails::_details_first_focus(bool reversed) const {
    // findChildren() lists the controls in tree order, so the first usable one is returned
    // directly, or the last one after the whole list when reversed.
    const QList<QWidget*> all = findChildren<QWidget*>();
    QWidget* found = nullptr;
    for (QWidget* w : all) {
        if (!focusable(w)) continue;
        if (!reversed) return w;
        found = w;
    }
    return found;
}

void HeroDetails::_details_focus_restore() {
    // Cleared before anything else, so that a later focus change can queue a new restore even if
    // this one ends early.
    _details_focus_pending = false;
    if (!details_shown()) return;
    QWidget* target = nullptr;
    // The remembered control counts only if it is still inside the overlay, visible and enabled.
    // Otherwise the first usable control takes the focus.
    if (_details_focus && isAncestorOf(_details_focus) && focusable(_details_focus)) target = _details_focus;
    if (!target) target = _details_first_focus();
    if (!target) return;
    target->setFocus(Qt::OtherFocusReason);
    if (_details_scroll && _details_scroll->widget()->isAncestorOf(target)) {
        QPointer<QWidget> t = target;
        // Scrolling waits one turn so that pending layout work is done. The QPointer turns null if
        // the control is deleted in between.
        QTimer::singleShot(0, this, [this, t] {
            if (t && _details_scroll) _details_scroll->ensureWidgetVisible(t);
        });
    }
}

// Returns true when the key has been used up here, and false to leave it to the caller.
bool HeroDetails::_details_key(QKeyEvent* event) {
    if (!details_shown()) return false;
    // A held key acts once, so the heroes do not rush past while an arrow is kept down.
    if (event->isAutoRepeat()) return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            // Shift and Tab can arrive as Backtab or as Tab with the modifier, and both mean
            // backwards.
            const bool backwards = event->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
            // The overlay's controls in tree order (the order the panel reads
            // in, also for cells its grids rebuilt later), wrapping at the ends.
            std::vector<QWidget*> order;
            for (QWidget* w : findChildren<QWidget*>())
                if (focusable(w)) order.push_back(w);
            QWidget* target = nullptr;
            const auto at = std::find(order.begin(), order.end(), QApplication::focusWidget());
            if (!order.empty()) {
                // If the focus is on none of the listed controls, the walk begins at the first
                // one, or at the last one when going backwards.
                if (at == order.end()) target = backwards ? order.back() : order.front();
                else {
                    const long n = long(order.size()), i = long(at - order.begin());
                    // Adding n keeps the index positive: with five controls, a step back from 0
                    // gives ((0 - 1) % 5 + 5) % 5 = 4.
                    target = order[size_t(((i + (backwards ? -1 : 1)) % n + n) % n)];
                }
            }
            if (target) {
                target->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                if (_details_scroll->widget()->isAncestorOf(target)) {
                    QPointer<QWidget> t = target;
                    QTimer::singleShot(0, this, [this, t] {
                        if (t && _details_scroll) _details_scroll->ensureWidgetVisible(t);
                    });
                }
            }
            // Tab is used up even when there is no target; otherwise Qt would move the focus on by
            // its own order.
            return true;
        }
        case Qt::Key_F:
            // Combinations with Ctrl, Alt or Meta are passed on, so shortcuts built on F still
            // reach their owner.
            if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
            // The descriptions belong to the stats view, so F has no effect here in the other
            // views.
            if (!_details_stats_grid_host->isVisible()) return false;
            _details_desc_toggle->click();
            return true;
        case Qt::Key_Escape:
            _details_schliessen();
            return true;
        case Qt::Key_Left:
            _details_blaettern(-1);
            return true;
        case Qt::Key_Right:
            _details_blaettern(1);
            return true;
        default:
            return false;
    }
}

}  // namespace qv::ui
