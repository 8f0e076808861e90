// The HUD's bottom band: the control column with the hidden gold label, the
// heal row, the focus hint and the dock; the add-fighter slots on the left;
// the start prompt; the close controls of the Party & goals view; the dock's
// open step through the open guard and the badges of open windows.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "services/settings.h"
#include "services/settings_keys.h"
#include "services/window_manager.h"
#include "ui/frame/click_feel.h"
#include "ui/hud/canvas_steps.h"
#include "ui/hud/dock_button.h"
#include "ui/hud/dock_open_guard.h"
#include "ui/hud/heal_button.h"
#include "ui/hud/hud_script.h"
#include "ui/hud/kept_label.h"
#include "ui/frame/icons.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/outlined_glyph.h"
#include "ui/hud/resize_grip.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_scroll.h"
#include "ui/frame/window_openers.h"
#include "ui/frame/palette.h"
#include "view/arena_state.h"
#include "view/bundled_font.h"
#include "view/sim_port.h"

namespace qv::ui {

using K = services::SettingsKeys;
using view::Color;

namespace {

// The player's choice to see the add-fighter slots, read with true as its default.
// _hide_add_slots() turns it off; a rise in the number of unlocked fighters turns it on again.
constexpr std::string_view KEY_SHOW_ADD_SLOTS = services::SettingsKeys::UI_SHOW_ADD_SLOTS;

// A box that takes no mouse input of its own: presses on its empty area go
// on to the HUD below (the toolkit passes ignored events to the parent).
class PassBox : public QWidget {
public:
    explicit PassBox(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_NoSystemBackground);
        // With tracking on, the box also gets mouse moves while no button is held, and passes them
        // on to its parent like the presses.
        setMouseTracking(true);
    }
};

QFont px_font(int px) { return view::BundledFont::font(px); }

}  // namespace

// ---- lookup words ----------------------------------------------------------------

std::string HudScript::dock_search_word(const std::string& label) {
    // The labels compared here are the fixed English ones that the on_dock_ handlers pass, not
    // translated text. The words returned are lower case because _open_dock_window() looks for
    // them inside lower-case kinds and names.
    if (label == "Heroes") return "roster_window";
    if (label == "Inventory") return "inventory_window";
    if (label == "Skills") return "skills_window";
    if (label == "Settings") return "settings_window";
    if (label == "Menu") return "menu_panel";
    std::string s = label;
    // Any other label is just lower-cased. The lambda takes an unsigned char because std::tolower
    // is undefined for negative values, which bytes above 127 would be with a signed char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Leads from a button's icon back to its dock label, as _refresh_dock_open_state() knows a button
// by its icon property. An unlisted id comes back as it is: "world" stays "world".
std::string HudScript::dock_label_of_icon(const std::string& id) {
    if (id == "heroes") return "Heroes";
    if (id == "inventory") return "Inventory";
    if (id == "skills") return "Skills";
    if (id == "settings") return "Settings";
    if (id == "formation") return "Menu";
    return id;
}

// ---- building -------------------------------------------------------------------

DockButton* HudScript::make_icon_button(const std::string& key, const char* tooltip, const char* icon,
                                        QWidget* parent) {
    auto* b = new DockButton(icon, dock_btn, parent);
    b->setObjectName(QString::fromStdString("Dock" + key));
    b->setToolTip(tr(tooltip));
    // The untranslated text is kept beside the translated one, so retranslate_dock() can translate
    // it again after a change of language. A button without this property is passed over there.
    b->setProperty("hud_tooltip_key", QString::fromUtf8(tooltip));
    ClickFeel::knopf(b);
    b->installEventFilter(this);  // focus in and out drive the hint
    _buttons[key] = b;
    // The open badge: a "^" in a strip from 8 px above the button to 9 px below its top.
    GlyphLook look;
    look.size = 18;
    look.color = Color::hex(C_GOLD_HEX);
    look.outline = 3;
    look.outline_color = Color{0.05, 0.03, 0.01, 0.95};
    look.shadow = {0, 0};
    // The badge is a child of the HUD and not of the button, since a child would be clipped at the
    // button's edge and this one stands 8 px above it. The price is that it does not move with the
    // button: place_badges() has to carry it along.
    auto* badge = new OutlinedGlyph(QStringLiteral("^"), look, this);
    badge->setObjectName(QString::fromStdString("DockBadge" + key));
    badge->hide();
    _dock_badges[b] = badge;
    return b;
}

void HudScript::_build_bottom_bar() {
    // The band: full width at the bottom, 118 px (+20 with the mobile dock).
    _band = new PassBox(this);
    _band->setObjectName("BottomBand");
    // 1. The control column.
    _bar = new PassBox(_band);
    _bar->setObjectName("ControlColumn");
    auto* column = new QVBoxLayout(_bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // The stretch takes the spare height above the rows, so the column stays packed at the bottom
    // and a row that is shown or hidden moves the ones above it, not the dock.
    column->addStretch(1);
    _gold = new KeptLabel(QStringLiteral("0"), _bar);
    _gold->setObjectName("GoldLabel");
    _gold->setFont(px_font(14));
    _gold->setStyleSheet("color: " + palette::css(palette::GOLD) + ";");
    _gold->setMinimumWidth(52);
    _gold->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _gold->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _gold->setToolTip(tr("Gold earned from defeated enemies"));
    _gold->hide();
    column->addWidget(_gold);
    // The heal row.
    _heal_row = new PassBox(_bar);
    _heal_row->setObjectName("HealRow");
    auto* heal = new QHBoxLayout(_heal_row);
    heal->setContentsMargins(0, 0, 0, 0);
    heal->setSpacing(2);
    heal->addStretch(1);
    for (const char* key : {"_heal", "_heal1", "_revive"}) {
        // The text starts with an empty line that leaves room for the icon painted by
        // _draw_slot_icons(). _refresh_buttons() keeps that newline in front of the cost, and
        // fit_heal_widths() measures what follows it.
        auto* b = new HealButton(QStringLiteral("\n"), _heal_row);
        // The key loses its first character and gains a prefix: "_heal1" becomes the object name
        // "Heal_heal1".
        b->setObjectName(QString::fromLatin1(key).mid(1).prepend("Heal_"));
        b->setFlat(true);
        b->setFont(px_font(14));
        b->setFixedWidth(int(SLOT_W * 0.8));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet("QPushButton { color: " + palette::css(palette::GOLD) + "; background: rgba(20,14,10,170); border: 1px solid #7a5f35;"
                         " border-radius: 4px; padding: 0; } QPushButton:disabled { color: " + palette::css(palette::DIM) + "; }");
        // _on_danger() shows the first two of these buttons later; the revive button is hidden
        // again by each _refresh_buttons().
        b->hide();
        heal->addWidget(b, 0, Qt::AlignVCenter);
        _buttons[key] = b;
    }
    column->addWidget(_heal_row);
    // The focus hint.
    _dock_focus_hint = new KeptLabel(QString(), _bar);
    _dock_focus_hint->setObjectName("DockFocusHint");
    _dock_focus_hint->setFont(px_font(13));
    _dock_focus_hint->setStyleSheet("color: " + palette::css(palette::GOLD) + ";");
    _dock_focus_hint->setMinimumWidth(74);
    _dock_focus_hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _dock_focus_hint->hide();
    column->addWidget(_dock_focus_hint, 0, Qt::AlignRight);
    // The dock row.
    _dock_row = new PassBox(_bar);
    _dock_row->setObjectName("DockRow");
    auto* dock = new QHBoxLayout(_dock_row);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(3);
    dock->addStretch(1);
    _roster_button = make_icon_button("_roster", "Heroes", "heroes", _dock_row);
    _bag_button = make_icon_button("_bag", "Inventory", "inventory", _dock_row);
    _skills_button = make_icon_button("_skills", "Skills", "skills", _dock_row);
    _more_button = make_icon_button("_menu", "Menu", "formation", _dock_row);
    _gear_button = make_icon_button("_gear", "Settings & exit", "settings", _dock_row);
    for (DockButton* b : {_roster_button, _bag_button, _skills_button, _more_button, _gear_button})
        dock->addWidget(b);
    column->addWidget(_dock_row);
    QPointer<HudScript> self(this);
    // The two hidden openers the self-checks press: no dock open step.
    _map_button = make_icon_button("_map", "World map — leagues, waves and bosses", "world", this);
    // Both openers are children of the HUD and stand in no layout. They still go through
    // make_icon_button(), so they have entries in _buttons and _dock_badges; their badges stay
    // hidden as long as the buttons do.
    _dojo_button = make_icon_button("_dojo", "Dojo — the five buildings, their levels and prices", "dojo", this);
    _map_button->hide();
    _dojo_button->hide();

    // 2. The add-fighter slots: a layer over the band that takes clicks only
    //    inside its visible slots (its mask), so the dock below stays reachable.
    // A child of the HUD beside the band, so the slots can stand above the
    // band where a grown status strip needs the room.
    _add_fighter_layer = new PassBox(this);
    _add_fighter_layer->setObjectName("AddFighterSlots");
    for (int i = 0; i < 3; ++i) {
        auto* b = new DockButton("heroes", 32, _add_fighter_layer);
        // The names count from 2: the three slots are AddFighterSlot2, AddFighterSlot3 and
        // AddFighterSlot4.
        b->setObjectName(QStringLiteral("AddFighterSlot%1").arg(i + 2));
        b->setText(QStringLiteral("\n+"));
        b->setFont(px_font(16));
        b->set_icon_max(30);
        b->setProperty(DockButton::TAG_FOCUS_HINT, false);
        b->setToolTip(tr("Add fighter"));
        ClickFeel::knopf(b);
        b->hide();
        // A slot begins hidden and disabled; _refresh_add_fighter_slots() switches both together
        // once it knows the free places.
        b->setEnabled(false);
        connect(b, &QAbstractButton::clicked, this, [this] { _open_add_fighter(); });
        // As a child of the slot the small button appears and vanishes with it, and it takes the
        // clicks on its corner itself, so hiding the slots does not also open the roster.
        // _layout_add_fighter_slots() finds it by its object name.
        auto* hide = new QPushButton(QStringLiteral("×"), b);
        hide->setObjectName("HideAddSlots");
        hide->setFlat(true);
        hide->setToolTip(tr("Hide add-fighter slots"));
        hide->setFont(px_font(16));
        hide->setFixedSize(18, 18);
        hide->setStyleSheet("QPushButton { color: #e8e4d8; background: transparent; border: none; padding: 0; }");
        connect(hide, &QPushButton::clicked, this, [this] { _hide_add_slots(); });
        _add_fighter_buttons.push_back(b);
    }
    _add_fighter_layer->installEventFilter(this);
    // Lays the slots out once more when the event loop next turns, after the building code has
    // returned. The layout below works with the size the HUD has at this moment.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_layout_add_fighter_slots();
    });
    // The badge of unseen loot on the Inventory button, and its signal.
    _build_loot_badge();
    // The callback holds a bare pointer to the HUD, so the connection kept in conns_ must not
    // outlive it.
    conns_.push_back(d_.sim.sim_signals().loot_seen_changed.connect_scoped([this](int64_t) { _refresh_loot_badge(); }));
    // Comes last because it places the band, the column, the slot layer and the badges, which have
    // to exist by then.
    place_band();
}

void HudScript::build_start_prompt() {
    // With no starter choice pending, or in a screenshot run, no button is made here, so code that
    // uses _start_button must allow for its absence.
    if (!d_.sim.starter_selection_pending() || has_arg("--screenshot")) return;
    _start_button = new QPushButton(this);
    _start_button->setObjectName("StartNow");
    _start_button->setFont(px_font(22));
    _start_button->setStyleSheet(
        "QPushButton { color: #ffe6a3; background: rgba(18,14,10,225); border: 1px solid #b5965c;"
        " border-radius: 6px; padding: 2px 8px; }"
        " QPushButton:focus { border: 2px solid #f1d39b; }");
    _start_button->setCursor(Qt::PointingHandCursor);
    connect(_start_button, &QPushButton::clicked, this, [this] { Q_EMIT start_requested(); });
    ClickFeel::knopf(_start_button);
    set_start_step("start");
    // The first-run flow shows it (a tool run never does).
    _start_button->hide();
}

void HudScript::_build_expanded_close() {
    // The catcher lies over the whole HUD and paints no background. Its mouse events go through
    // the HUD's event filter, while the close button must stay above it to be clickable;
    // apply_expanded_visibility() sees to that order.
    _expanded_catcher = new QWidget(this);
    _expanded_catcher->setObjectName("ExpandedClickCatcher");
    _expanded_catcher->setAttribute(Qt::WA_NoSystemBackground);
    _expanded_catcher->installEventFilter(this);
    _expanded_catcher->hide();
    _expanded_close = new QPushButton(QStringLiteral("×"), this);
    _expanded_close->setObjectName("ExpandedClose");
    _expanded_close->setToolTip(tr("Close party and goals"));
    _expanded_close->setFocusPolicy(Qt::StrongFocus);
    _expanded_close->setFont(px_font(18));
    _expanded_close->setFixedSize(34, 30);
    _expanded_close->setStyleSheet("QPushButton { color: #e8e4d8; background: rgba(30,22,18,220);"
                                   " border: 1px solid #b08a4a; border-radius: 4px; }"
                                   " QPushButton:focus { border: 1px solid #f1d39b; }");
    _expanded_close->hide();
}

// Runs after the controls are built: connect() with a null sender makes no connection, and
// _buttons["..."] with an unknown key would add a null entry to the map instead of failing.
void HudScript::wire_controls() {
    connect(_music_button, &QPushButton::clicked, this, &HudScript::on_music_toggle);
    connect(_update_now, &QPushButton::clicked, this, &HudScript::on_update_now);
    connect(_update_website, &QPushButton::clicked, this, &HudScript::on_update_website);
    connect(_update_collapse, &QPushButton::clicked, this, &HudScript::on_update_collapse);
    connect(_buttons["_heal"], &QPushButton::clicked, this, &HudScript::on_heal_wave);
    connect(_buttons["_heal1"], &QPushButton::clicked, this, &HudScript::on_heal_focus);
    connect(_buttons["_revive"], &QPushButton::clicked, this, &HudScript::on_revive);
    connect(_roster_button, &QAbstractButton::clicked, this, &HudScript::on_dock_heroes);
    connect(_bag_button, &QAbstractButton::clicked, this, &HudScript::on_dock_inventory);
    connect(_skills_button, &QAbstractButton::clicked, this, &HudScript::on_dock_skills);
    connect(_more_button, &QAbstractButton::clicked, this, &HudScript::on_dock_menu);
    connect(_gear_button, &QAbstractButton::clicked, this, &HudScript::on_dock_settings);
    connect(_map_button, &QAbstractButton::clicked, this, &HudScript::on_map);
    connect(_dojo_button, &QAbstractButton::clicked, this, &HudScript::on_dojo);
    connect(_expanded_close, &QPushButton::clicked, this, &HudScript::on_expanded_close);
}

void HudScript::on_heal_wave() {
    // The HUD is refreshed right after the call and not left to wait for a signal, so the label,
    // the costs and the enabled states follow the purchase at once.
    d_.sim.use_heal_wave();
    _refresh();
}

void HudScript::on_heal_focus() {
    d_.sim.use_heal_focus();
    _refresh();
}

void HudScript::on_revive() {
    const int64_t slot = _erster_ausgefallener();
    // -1 means that nobody is out; the press then just refreshes the HUD.
    if (slot != -1) d_.sim.revive_hero(slot);
    _refresh();
}

void HudScript::on_dock_heroes() {
    // The opener is handed over as a function because _dock_open() may not need it: a press while
    // the roster is open hides the window, and the lambda never runs.
    _dock_open("Heroes", [this] { return WindowOpeners::oeffnen("roster", this); });
}

void HudScript::on_dock_inventory() {
    _dock_open("Inventory", [this] { return _open_inventory_from_dock(); });
}

void HudScript::on_dock_skills() {
    _dock_open("Skills", [this] { return WindowOpeners::oeffnen("skills", this); });
}

void HudScript::on_dock_menu() {
    _dock_open("Menu", [this] { return _open_menu_at_button(); });
}

void HudScript::on_dock_settings() {
    _dock_open("Settings", [this] { return _open_settings_at_button(); });
}

void HudScript::on_map() { WindowOpeners::oeffnen("map", this); }

void HudScript::on_dojo() { WindowOpeners::oeffnen("dojo", this); }

void HudScript::on_expanded_close() { _set_expanded(false); }

// ---- layout ---------------------------------------------------------------------

void HudScript::place_band() {
    // Without a band there is nothing to place yet. Everything below may assume that both the band
    // and its column exist, as they are built together.
    if (!_band) return;
    // The band grows by as much as the dock's buttons exceed their normal size: 118 px and buttons
    // 20 px larger give 138 px.
    const int band_h = BAND_H + (dock_btn - DOCK_BTN);
    _band->setGeometry(0, height() - band_h, width(), band_h);
    // The column ends short of the right edge by the padding and the resize grip, so its
    // right-aligned rows do not lie over the grip. In a very narrow window the width stops at 0
    // instead of turning negative.
    _bar->setGeometry(0, 0, std::max(0, width() - (EDGE_PAD + ResizeGrip::SIZE)), band_h);
    // Reads the band's new geometry, so it must follow the setGeometry() calls above.
    _layout_add_fighter_slots();
    if (_expanded_catcher) _expanded_catcher->setGeometry(rect());
    // 34 is the close button's fixed width and 8 its margin: in a HUD 400 px wide it starts at x =
    // 358.
    if (_expanded_close) _expanded_close->move(width() - 8 - 34, 8);
    apply_expanded_visibility();
    place_badges();
}

void HudScript::place_badges() {
    // Looks up each button's place in the HUD anew, as the dock's layout may have moved it since
    // the last call. Both pointers are checked because the map is walked without knowing how far
    // building has come.
    for (auto& [button, badge] : _dock_badges) {
        if (!button || !badge) continue;
        const QPoint tl = button->mapTo(this, QPoint(0, 0));
        // For a button whose top is at y = 50 the strip runs from 42 through 58, 17 px in total.
        const QRect strip(tl.x(), tl.y() - 8, button->width(), 17);
        // This runs with each badge refresh; setting the geometry only on a change spares needless
        // move and resize events.
        if (badge->geometry() != strip) badge->setGeometry(strip);
        if (badge->isVisible()) badge->raise();
    }
}

// Gives a slot's top measured from the band's top, so a negative result stands above the band.
// Example: HUD height 600, band 118, slot size 40, status text at 540.5. The band starts at 482
// and the text leaves room down to 539; at the usual 34 the slot would end at 556, so it moves up
// to 539 - 40 - 482 = 17.
int HudScript::add_slot_y(int hud_w, int hud_h, int band_h, bool mobile) {
    const int size = add_slot_size(hud_w);
    const int band_top = hud_h - band_h;
    const double text_top = view::ArenaState::status_text_top(hud_w, hud_h, mobile);
    const int clear_bottom = int(std::floor(text_top)) - 1;
    int y = 34;
    if (band_top + y + size > clear_bottom) y = clear_bottom - size - band_top;
    // Keeps the slot's top from leaving the HUD upwards, even if it then reaches into the status
    // text.
    return std::max(y, -band_top);
}

// Derives the layer's place, size and mask from which slots are shown, so it has to run after each
// change of their visibility as well as after a resize.
void HudScript::_layout_add_fighter_slots() {
    if (!_add_fighter_layer || !_band) return;
    const int w = _band->width();
    const int size = add_slot_size(w);
    // The layer covers the band and, when the slots stand higher, the rows above it.
    const int y = add_slot_y(width(), height(), _band->height(), d_.mobile);
    // With y = -12 the layer begins 12 px above the band and is 12 px taller; the slots then sit
    // at y + above = 0 inside it. With a positive y the layer matches the band.
    const int above = std::max(0, -y);
    _add_fighter_layer->setGeometry(_band->x(), _band->y() - above, w, _band->height() + above);
    QRegion visible;
    for (int i = 0; i < int(_add_fighter_buttons.size()); ++i) {
        DockButton* b = _add_fighter_buttons[size_t(i)];
        b->setMinimumSize(size, size);
        b->setGeometry(add_slot_x(w, i), y + above, size, size);
        // The icon keeps 14 px of room: a 40 px slot allows 26 px, and from 44 px on the limit of
        // 30 holds.
        b->set_icon_max(std::min(30, size - 14));
        if (auto* hide = b->findChild<QPushButton*>("HideAddSlots")) hide->move(size - 18, 0);
        // isVisibleTo() asks whether the slot would show if the layer did. isVisible() is false
        // for a child of a hidden layer, so with it a layer once hidden would never come back.
        if (b->isVisibleTo(_add_fighter_layer)) visible += b->geometry();
    }
    // Clicks outside the visible slots reach the dock beneath.
    _add_fighter_layer->setVisible(!visible.isEmpty());
    // Qt takes an empty region as no mask at all, which would let the layer catch clicks across
    // its whole area. With no slot shown the layer is therefore hidden and its old mask left
    // alone.
    if (!visible.isEmpty()) _add_fighter_layer->setMask(visible);
}

// ---- the dock's open step --------------------------------------------------------

QRect HudScript::anchor_of(const QWidget* button) const {
    // The result is in the coordinates of the top-level window, not of the HUD or the screen; a
    // null button gives an empty rectangle.
    if (!button) return {};
    const QWidget* top = window();
    return QRect(button->mapTo(top, QPoint(0, 0)), button->size());
}

QWidget* HudScript::closed_marker() {
    // Returns a hidden widget tagged as closed, so an opener that closed its menu can answer with
    // something other than null. The marker deletes itself after one second; nobody may keep the
    // pointer longer than that.
    auto* marker = new QWidget(this);
    marker->setObjectName("MenuClosedMarker");
    marker->setProperty(MenuPanel::TAG_CLOSED, true);
    marker->hide();
    QTimer::singleShot(1000, marker, &QObject::deleteLater);
    return marker;
}

void HudScript::_dock_open(const std::string& label, Opener opener) {
    // 1. The mouse at the press, in screen pixels.
    const QPoint mouse = QCursor::pos();
    // 2. A window of this label is open: the press hides it.
    if (QWidget* open = _open_dock_window(label)) {
        // Tagged before hide(), so whatever reacts to the hide event already finds the property
        // set.
        open->setProperty(WindowOpeners::HIDDEN_BY_DOCK, true);
        open->hide();
        _refresh_dock_open_state();
        // Hiding is logged and reported too, with an untouched default result, since no window was
        // opened and the guard has nothing to check.
        const DockOpenResult none;
        DockOpenGuard::log_click(label, mouse, none);
        if (on_dock_logged) on_dock_logged(label, none);
        return;
    }
    // 3.-5. Open, have the guard check it a frame later, log the answer.
    QWidget* target = opener ? opener() : nullptr;
    // The answer arrives later, when the HUD may be gone. The callback therefore holds a guarded
    // pointer and copies of the label and the mouse position; the log line needs nothing else and
    // is written before the pointer is tested.
    QPointer<HudScript> self(this);
    DockOpenGuard::ensure_visible(target, this, [self, label, mouse](const DockOpenResult& answer) {
        DockOpenGuard::log_click(label, mouse, answer);
        if (!self) return;
        if (self->on_dock_logged) self->on_dock_logged(label, answer);
        self->_refresh_dock_open_state();
        // A panel the guard built joins the click group.
        if (self->d_.wm) {
            if (auto* panel = self->findChild<QWidget*>(DockOpenGuard::PANEL_NAME, Qt::FindDirectChildrenOnly)) {
                // The panel and its buttons join the click group first, and the click-through
                // state is refreshed once at the end, when the group is complete.
                self->d_.wm->join_click_group(panel);
                for (auto* b : panel->findChildren<QAbstractButton*>()) {
                    self->d_.wm->join_click_group(b);
                    // A panel met again on a later press does no harm here: Qt keeps a filter once
                    // per object and moves it to the front when it is installed again.
                    b->installEventFilter(self);
                }
                self->d_.wm->refresh_passthrough();
            }
        }
    });
}

// Gathers what may count as an open window: the visible top-level widgets, and direct children of
// the main window that carry a window kind. A child that is a window itself can appear twice,
// which does not matter to a search that stops at the first match.
std::vector<HudScript::ShownWindow> HudScript::_shown_windows() const {
    const QWidget* main = window();
    QWidgetList candidates = QApplication::topLevelWidgets();
    if (main) candidates += main->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    std::vector<ShownWindow> shown;
    for (QWidget* w : candidates) {
        if (w == main || !w->isVisible()) continue;
        const QString kind = w->property(W2WindowScroll::KIND).toString().toLower();
        // An embedded child without a kind is an ordinary part of the main window, such as a view,
        // and must not be taken for an opened one.
        if (!w->isWindow() && kind.isEmpty()) continue;
        shown.push_back({w, kind, w->objectName().toLower(), w->windowTitle().toLower()});
    }
    return shown;
}

// "Heroes" gives the word "roster_window" and the bare form "roster". The kind or the object name
// must contain the full word; for the title the bare form is enough. The first match in the list
// wins, and null means that no such window is shown.
QWidget* HudScript::_open_dock_window(const std::string& label, const std::vector<ShownWindow>& shown) {
    const QString word = QString::fromStdString(dock_search_word(label));
    QString bare = word;
    if (bare.endsWith("_window")) bare.chop(int(std::string_view("_window").size()));
    for (const ShownWindow& s : shown)
        if (s.kind.contains(word) || s.name.contains(word) || s.title.contains(bare)) return s.widget;
    return nullptr;
}

QWidget* HudScript::_open_dock_window(const std::string& label) const {
    return _open_dock_window(label, _shown_windows());
}

void HudScript::_refresh_dock_open_state() {
    // The dock's layout settles after the band was placed (and again after
    // every resize): the badges follow their buttons from here.
    place_badges();
    // The shown windows are gathered once for all the badges.
    std::optional<std::vector<ShownWindow>> shown;
    for (auto& [button, badge] : _dock_badges) {
        if (!button || !badge) continue;
        const std::string label = dock_label_of_icon(button->property(DockButton::TAG_ICON).toString().toStdString());
        bool open = false;
        if (label == "Menu" || label == "Settings") {
            // The menus are popups without a window kind: their badge follows
            // the menu the button opened.
            const std::string von = label == "Menu" ? "more" : "gear";
            // One pointer serves both menus, so the name of the button that opened it has to match
            // as well; otherwise an open Menu would light the Settings badge too.
            open = _offenes_menu && _offenes_menu_von == von && _offenes_menu->menu_window() &&
                   _offenes_menu->menu_window()->isVisible();
        } else {
            // Walking the widgets is put off until the first badge that needs it, and the later
            // ones share the result.
            if (!shown) shown = _shown_windows();
            open = _open_dock_window(label, *shown) != nullptr;
        }
        // An open window alone is not enough: the badge of a hidden button, such as the map
        // opener, stays hidden.
        badge->setVisible(open && button->isVisibleTo(this));
        if (open) badge->raise();
    }
}

void HudScript::dock_badge_tick(double dt) {
    // Counts down by the frame time and starts again from the full interval, not from the
    // overshoot, so a long frame causes one refresh and not several.
    _dock_refresh_left -= dt;
    if (_dock_refresh_left > 0) return;
    _dock_refresh_left = DOCK_BADGE_SECONDS;
    _refresh_dock_open_state();
}

// Takes two steps, from the key to the button and from the button to its badge, and gives null if
// either is missing. find() is used because operator[] would insert an entry and cannot be called
// on a const map.
QWidget* HudScript::dock_badge(const std::string& key) const {
    const auto it = _buttons.find(key);
    if (it == _buttons.end()) return nullptr;
    const auto b = _dock_badges.find(it->second);
    return b == _dock_badges.end() ? nullptr : b->second;
}

QWidget* HudScript::_open_inventory_from_dock() {
    // The opener comes first, so it still finds the new loot unseen; marking the loot before it
    // would take that knowledge away.
    QWidget* w = WindowOpeners::oeffnen("inventory", this);
    d_.sim.mark_loot_seen();
    return w;
}

// ---- heal row -------------------------------------------------------------------

void HudScript::_refresh_buttons(int64_t gold) {
    // Covers a refresh before the heal row is built: the lookups below use operator[] and would
    // otherwise create null entries and call through them.
    if (_buttons.count("_heal") == 0) return;
    const auto party = d_.sim.party();
    const bool anyone_stands =
        std::any_of(party.begin(), party.end(), [](const sim::PartySnapshot& h) { return !h.is_down; });
    const int64_t wave = d_.sim.economy().heal_wave_cost;
    QAbstractButton* heal = _buttons["_heal"];
    heal->setText("\n" + QString::fromStdString(_compact(wave)));
    heal->setToolTip(QString::fromStdString(
        Texts::tr_fill("Healing wave - restores 60%% of party health, costs %s gold", {_thousands(wave)})));
    // Gold equal to the cost is enough: 1,400 buys a wave at 1,400. With an empty party any_of()
    // gives false, so the button stays disabled however much gold there is.
    heal->setEnabled(gold >= wave && anyone_stands);
    const int64_t focus = d_.sim.heal_focus_cost();
    QAbstractButton* mend = _buttons["_heal1"];
    mend->setText("\n" + QString::fromStdString(_compact(focus)));
    mend->setToolTip(QString::fromStdString(
        Texts::tr_fill("Mend - fully heals the weakest hero, costs %s gold", {_thousands(focus)})));
    mend->setEnabled(gold >= focus && anyone_stands);
    // Reviving is offered by the battle view; the button stays wired, hidden.
    _buttons["_revive"]->hide();
    // Follows the new texts because it measures them.
    fit_heal_widths();
}

void HudScript::fit_heal_widths() {
    // 35.2 px, wider where a cost would be cut ("1,400").
    for (const char* key : {"_heal", "_heal1", "_revive"}) {
        const auto it = _buttons.find(key);
        if (it == _buttons.end() || !it->second) continue;
        QAbstractButton* b = it->second;
        // Takes the text after the first newline, that is the cost without the empty icon line.
        const int text_w = b->fontMetrics().horizontalAdvance(b->text().section('\n', 1));
        // The base of 35.2 is cut to 35 px. A cost 40 px wide needs 40 + 6 = 46 px and widens the
        // button; one of 25 px needs 31 and leaves it at 35.
        const int w = std::max(int(SLOT_W * 0.8), text_w + 6);
        // Costs are refreshed with each gold change, but the layout should be disturbed only when
        // a width really differs.
        if (b->width() != w || b->minimumWidth() != w) b->setFixedWidth(w);
    }
}

// Finds the first party member with is_out set, in party order. This is another flag than the
// is_down that decides whether anyone still stands. Slots are returned as they are, so -1 is free
// to mean nobody.
int64_t HudScript::_erster_ausgefallener() const {
    for (const auto& h : d_.sim.party())
        if (h.is_out) return h.slot;
    return -1;
}

void HudScript::_draw_slot_icons(QPainter& p, view::Canvas& canvas) {
    _refresh_loot_badge();
    for (size_t i = 0; i < std::size(KNOPF_SYMBOLE); ++i) {
        const Symbol& s = KNOPF_SYMBOLE[i];
        // The symbol, its kept picture and the state it was last drawn in share the index i in
        // three arrays.
        KeptLook& kept = _slot_icons_kept[i];
        const auto it = _buttons.find(s.button);
        if (it == _buttons.end() || !it->second || !it->second->isVisible()) {
            // For a button out of sight both the picture and the remembered state are dropped, so
            // the icon is drawn afresh when the button returns.
            kept.clear();
            _slot_icons_drawn[i].reset();
            continue;
        }
        QAbstractButton* b = it->second;
        const QPoint tl = b->mapTo(this, QPoint(0, 0));
        // The icon is centred across the button and 9 px below its top, in the empty first line of
        // the text: a button at x = 100 and 35 px wide puts it at 117.5.
        const SlotIcon now{tl.x() + b->width() / 2.0, tl.y() + 9.0, b->isEnabled(), devicePixelRatioF()};
        // An empty optional equals no value, so the first paint after a reset counts as changed.
        // The comparison has to come before the new state is stored.
        const bool unchanged = _slot_icons_drawn[i] == now;
        _slot_icons_drawn[i] = now;
        // The icon (radius 6.5, its strokes under 2 px) lies well within
        // 12 px of its centre.
        const QRect area(int(std::floor(now.x)) - 12, int(std::floor(now.y)) - 12, 25, 25);
        // The empty step list is allowed here because the picture is already held; without a held
        // picture the strokes must be supplied, as below.
        if (unchanged && kept.holds() && KeptLook::enabled) {
            kept.paint(p, true, area, now.ratio, {});
            continue;
        }
        // One step per stroke: the strokes of an icon overlap.
        CanvasSteps steps(canvas);
        Icons::draw(steps, s.icon, {now.x, now.y}, 6.5, now.enabled ? Color::hex(C_GOLD_HEX) : Color::hex(C_DIM_HEX));
        kept.paint(p, unchanged, area, now.ratio, steps.steps());
    }
}

// ---- add-fighter slots -------------------------------------------------------------

int64_t HudScript::_next_recruit_cost() const {
    // Finds the lowest price among fighters that are still locked and whose gate is open, or -1 if
    // there is none. With 500 behind a closed gate and 800 and 1,200 behind open ones the result
    // is 800.
    int64_t best = -1;
    for (const auto& r : d_.sim.roster()) {
        if (r.unlocked || !r.gate.ok) continue;
        if (best < 0 || r.unlock_cost < best) best = r.unlock_cost;
    }
    return best;
}

void HudScript::_refresh_add_fighter_slots(int64_t gold) {
    if (_add_fighter_buttons.empty()) return;
    const auto eco = d_.sim.economy();
    // A limit of 0 or less counts as 4. With a limit of 4 and three fighters in the party one
    // place is free, so one slot shows; a party above the limit gives 0 and not a negative number.
    const int64_t party_max = eco.party_max > 0 ? eco.party_max : 4;
    const int64_t free_places = std::max<int64_t>(0, party_max - int64_t(d_.sim.party().size()));
    const auto roster = d_.sim.roster();
    bool reserve = false;
    int64_t unlocked = 0;
    for (const auto& r : roster) {
        if (r.unlocked) ++unlocked;
        // Someone is in reserve when unlocked but not in the party; such a fighter can fill a slot
        // without being paid for.
        if (r.unlocked && !r.in_party) reserve = true;
    }
    const int64_t next = _next_recruit_cost();
    const bool affordable = next >= 0 && gold >= next;
    // A new unlock brings back slots the player has hidden. While _known_unlocked is negative
    // there is no earlier count to compare with, so the first pass does not overrule the stored
    // choice.
    if (_known_unlocked >= 0 && unlocked > _known_unlocked) d_.settings.set_value(KEY_SHOW_ADD_SLOTS, true);
    _known_unlocked = unlocked;
    const bool show = d_.settings.get_bool(KEY_SHOW_ADD_SLOTS, true);
    // The price stands on the slot only if filling it means recruiting; with a reserve, or with
    // nobody to recruit, it shows "+".
    const QString text = (next >= 0 && !reserve) ? "\n" + QString::fromStdString(_compact(next)) : QStringLiteral("\n+");
    for (int i = 0; i < int(_add_fighter_buttons.size()); ++i) {
        DockButton* b = _add_fighter_buttons[size_t(i)];
        const bool visible = show && i < free_places;
        b->setVisible(visible);
        b->setEnabled(visible);
        b->setText(text);
        b->setToolTip(tr("Add fighter"));
    }
    _add_fighter_pulse = show && free_places > 0 && (reserve || affordable);
    // The toast comes when the gold first reaches the price, not on each refresh while it stays
    // there. Once the gold falls below the price, the next rise announces it again.
    if (affordable && !_recruit_was_affordable)
        _add_toast("You can recruit a new fighter!", "Click + to choose a fighter", TOAST_TIME, true, true);
    _recruit_was_affordable = affordable;
    // The mask is built from the slots' visibility set above, and the click-through state after it
    // depends on the finished mask, so these steps keep their order.
    _layout_add_fighter_slots();
    if (d_.wm) d_.wm->refresh_passthrough();
}

void HudScript::step_add_fighter_pulse(double dt) {
    if (_add_fighter_pulse) {
        _add_fighter_pulse_time += dt * 4.0;
        // The sine moves the glow between 0.9 and 1.2. Blue follows at less than a fifth of that,
        // from 0.982 to 1.036, so the bright phase looks warm. At 4 radians a second one pulse
        // takes about 1.6 s.
        const double glow = 0.9 + (std::sin(_add_fighter_pulse_time) + 1.0) * 0.15;
        for (DockButton* b : _add_fighter_buttons) b->set_modulate(Color{glow, glow, 0.82 + 0.18 * glow, 1.0});
    } else {
        // Starting again from 0 lets the next pulse begin at the middle of its swing, at a glow of
        // 1.05, wherever the last one stopped.
        _add_fighter_pulse_time = 0.0;
        for (DockButton* b : _add_fighter_buttons) b->set_modulate(Color::white());
    }
}

void HudScript::_hide_add_slots() {
    // Stored before the refresh, which reads this setting to decide whether the slots show.
    d_.settings.set_value(KEY_SHOW_ADD_SLOTS, false);
    d_.settings.flush();
    _refresh_add_fighter_slots(d_.sim.economy().gold);
}

void HudScript::_open_add_fighter() {
    // The roster in add-fighter mode; the roster window's opener decides
    // what the mode shows.
    if (QWidget* w = WindowOpeners::oeffnen("roster", this)) w->setProperty("add_fighter_mode", true);
}

// ---- expanded view ----------------------------------------------------------------

bool HudScript::_ausgeklappt() const { return _expanded_open && height() >= EXPANDED_MIN_H && !d_.mobile; }

// _expanded_open holds what was asked for, _ausgeklappt() whether it can be shown. As place_band()
// calls this, a window that becomes too low hides the controls without forgetting the request, and
// they return when it grows.
void HudScript::apply_expanded_visibility() {
    const bool shows = _ausgeklappt();
    if (_expanded_catcher) {
        _expanded_catcher->setVisible(shows);
        if (shows) _expanded_catcher->raise();
    }
    if (_expanded_close) {
        _expanded_close->setVisible(shows);
        // Raised after the catcher; in the other order the catcher would cover the button and take
        // its clicks.
        if (shows) _expanded_close->raise();
    }
}

void HudScript::_set_expanded(bool opened) {
    _expanded_open = opened && !d_.mobile;
    // Asks for the large preset if the window is too low for the view; without a window service
    // the request stays noted but nothing shows until the height suffices.
    if (_expanded_open && height() < EXPANDED_MIN_H && d_.wm) d_.wm->set_size_preset(services::SizePreset::LARGE);
    apply_expanded_visibility();
    update();
    QPointer<HudScript> self(this);
    // The focus moves one turn of the event loop later. The state is read anew at that time, so
    // two quick toggles end with the focus that fits the last one.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (self->_expanded_open) {
            if (self->_expanded_close && self->_expanded_close->isVisible()) self->_expanded_close->setFocus();
        } else if (!(QApplication::mouseButtons() & Qt::LeftButton) && self->_more_button) {
            // Closing gives the focus back to the Menu button, except while the left mouse button
            // is held: the focus return is meant for the keyboard.
            self->_more_button->setFocus();
        }
    });
}

// ---- shadow and rectangle ---------------------------------------------------------

void HudScript::_draw_dock_fade(view::Canvas& canvas) {
    if (_performance_mode || !_dock_row) return;
    // The shadow is painted once into a small picture and then stretched to the dock's size on
    // later draws.
    if (!_dock_fade_tex) {
        QImage img(64, 32, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        // Radius reaching (1.0, 0.5): the full half-width, scaled to the height.
        QRadialGradient g(QPointF(32, 16), 32);
        g.setColorAt(0.0, QColor(0, 0, 0, 128));
        g.setColorAt(0.55, QColor(0, 0, 0, 82));
        g.setColorAt(1.0, QColor(0, 0, 0, 0));
        // Squeezes the round gradient to half its height about the centre (32, 16). The rectangle
        // filled below reaches from y = -16 to 48, which the transform maps to 0 and 32, exactly
        // the picture's height.
        p.setTransform(QTransform().translate(32, 16).scale(1.0, 0.5).translate(-32, -16));
        p.fillRect(QRectF(0, -16, 64, 64), g);
        // The painter has to let go of the image before it is copied into the shared texture.
        p.end();
        _dock_fade_tex = std::make_shared<const QImage>(img);
    }
    const QPoint tl = _dock_row->mapTo(this, QPoint(0, 0));
    // The shadow reaches 18 px past the dock row on each side: a row of 300x40 gives 336x76.
    const view::Rect r{tl.x() - 18.0, tl.y() - 18.0, _dock_row->width() + 36.0, _dock_row->height() + 36.0};
    canvas.texture_rect(_dock_fade_tex, r, {0, 0, 64, 32}, Color::white());
}

QRect HudScript::dock_safe_rect_screen() const {
    if (!_dock_row) return {};
    const QWidget* top = window();
    const QRect local(_dock_row->mapTo(top, QPoint(0, 0)), _dock_row->size());
    const QRect grown = local.adjusted(-6, -6, 6, 6);
    // Only the corner is mapped to the screen; the size, grown by 6 px on each side, is taken over
    // as it is.
    return QRect(top->mapToGlobal(grown.topLeft()), grown.size());
}

// ---- focus hint and hover recovery ---------------------------------------------------

void HudScript::_dock_focus_show(QAbstractButton* button) {
    if (!_dock_focus_hint || !button) return;
    // A focus gained by pressing the mouse shows no hint; this one is for moving through the dock
    // by keyboard.
    if (QApplication::mouseButtons() & Qt::LeftButton) return;
    QString tip = button->toolTip();
    // The hint shows the part before the dash: "World map — leagues, waves and bosses" becomes
    // "World map". A tooltip without a spaced dash is shown in full, so translations need to keep
    // that separator.
    const int cut = tip.indexOf(QStringLiteral(" — "));
    if (cut >= 0) tip = tip.left(cut);
    _dock_focus_hint->setText(tip);
    _dock_focus_hint->show();
}

void HudScript::_dock_focus_hide() {
    if (_dock_focus_hint) _dock_focus_hint->hide();
}

bool HudScript::_dock_mouse_focus_clear(QMouseEvent*, QAbstractButton* button) {
    _dock_focus_hide();
    // False tells the caller that nothing was done; a disabled or missing button still hides the
    // hint.
    if (!button || !button->isEnabled()) return false;
    // The HUD's buttons act when the mouse button goes down; this press is
    // the one act (the button itself never sees it), so it fires exactly once.
    if (!button->property(ClickFeel::TAG_ON_PRESSED).toBool()) ClickFeel::klick_knopf(button);
    button->click();
    QPointer<QAbstractButton> b(button);
    // The focus is dropped after the current event has been dealt with. The guarded pointer covers
    // a button that is deleted before the timer fires.
    QTimer::singleShot(0, this, [b] {
        if (b && b->hasFocus()) b->clearFocus();
    });
    return true;
}

void HudScript::retranslate_dock() {
    for (auto& [key, b] : _buttons) {
        // The heal buttons carry no such property; their tooltips hold a cost and are built anew
        // by _refresh_buttons().
        const QVariant k = b ? b->property("hud_tooltip_key") : QVariant();
        if (k.isValid()) b->setToolTip(qv::ui::tr(k.toString().toStdString()));
    }
    if (_gold) _gold->setToolTip(tr("Gold earned from defeated enemies"));
    for (DockButton* b : _add_fighter_buttons) {
        b->setToolTip(tr("Add fighter"));
        if (auto* hide = b->findChild<QPushButton*>("HideAddSlots")) hide->setToolTip(tr("Hide add-fighter slots"));
    }
    if (_expanded_close) _expanded_close->setToolTip(tr("Close party and goals"));
}

// ---- refresh, gold and danger ----------------------------------------------------------

void HudScript::_refresh() {
    // The gold is read once, so the label, the heal buttons and the slots are judged by the same
    // amount.
    const int64_t gold = d_.sim.economy().gold;
    if (_gold) _gold->setText(QString::fromStdString(Texts::tr_fill("Gold %s", {_compact(gold)})));
    _refresh_buttons(gold);
    _refresh_add_fighter_slots(gold);
    update();
}

void HudScript::_on_gold(int64_t gold, int64_t) {
    // While offline_anteil() is below 1.0 gold changes are passed over here. _refresh() has no
    // such test, so calling it brings the label and the costs up to date.
    if (d_.sim.offline_anteil() < 1.0) return;
    if (_gold) _gold->setText(QString::fromStdString(Texts::tr_fill("Gold %s", {_compact(gold)})));
    _refresh_buttons(gold);
    _refresh_add_fighter_slots(gold);
}

void HudScript::_on_danger(bool active, double) {
    auto set_heal_visible = [this](bool on) {
        for (const char* key : {"_heal", "_heal1"})
            if (auto it = _buttons.find(key); it != _buttons.end() && it->second) it->second->setVisible(on);
    };
    if (d_.sim.offline_anteil() < 1.0) {
        // Clearing the flag here makes a danger that is still present afterwards count as new, so
        // it gets its toast.
        _danger = false;
        set_heal_visible(false);
        update();
        return;
    }
    // Reacts to the change from calm to danger, so repeated calls during one danger neither
    // restart the pulse nor add toasts. _danger must therefore keep its old value until after this
    // test.
    if (active && !_danger) {
        _danger_pulse = 0.0;
        _add_toast("PARTY IN DANGER", "press + — heals 60%%, costs %s", TOAST_TIME, false, false, {},
                   {_compact(d_.sim.economy().heal_wave_cost)});
    }
    _danger = active;
    set_heal_visible(active);
    // The heal buttons have just appeared or vanished, so the areas that take clicks have to be
    // worked out again.
    if (d_.wm) d_.wm->refresh_passthrough();
    update();
}

// Sends the sim's present state through _on_danger() as if it had just been signalled. A danger
// that began while offline_anteil() was below 1.0 thus gets its toast and its buttons.
void HudScript::_hole_gefahr_nach() { _on_danger(d_.sim.in_danger(), 0.0); }

}  // namespace qv::ui
