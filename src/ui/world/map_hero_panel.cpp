// The hero panel of wide map windows: a party member's portrait, stats and
// worn gear, the inventory as a row of icons, and the ways into the
// inventory and the clan window. It only reads the game.
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/heroes/roster_window.h"
#include "ui/items/inventory_window.h"
#include "ui/world/map_window.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

using namespace map;

namespace {

// The gear slots in the order shown. Each entry is also the key into _hero_slots, the icon's name
// and the value compared with a loot item's art, so a new kind added here gets a button and a
// lookup together.
constexpr const char* KINDS[] = {"blade", "guard", "ki"};

// Without a texture the icon is empty and a button shows its text alone. The height follows from
// the width, so the picture keeps its proportions.
QIcon kind_icon(const std::string& kind, int width) {
    const view::Texture t = MenuStyle::icon(kind);
    if (!t || t->isNull()) return {};
    return QIcon(QPixmap::fromImage(t->scaledToWidth(width, Qt::SmoothTransformation)));
}

// The picker's left and right step through its entries, wrapping.
class PickerKeys : public QObject {
public:
    // The filter is a child of the box and is deleted with it, so the caller keeps no pointer to
    // it.
    PickerKeys(QComboBox* box, std::function<void(int)> step) : QObject(box), box_(box), step_(std::move(step)) {}

protected:
    // Left and right are taken only when the box is enabled and has two entries or more. Returning
    // true then keeps the box from handling the key as well; other events go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Left || key == Qt::Key_Right) && box_->isEnabled() && box_->count() >= 2) {
                step_(key == Qt::Key_Left ? -1 : 1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox* box_;
    std::function<void(int)> step_;
};

}  // namespace

// Creates the widgets with placeholder texts and connects nothing. It has to run before
// wire_hero_panel, which uses the picker, the timer and the buttons made here, and _hero_refresh
// fills in the real values.
void MapWindow::build_hero_panel() {
    _hero_panel = new BoxPanel(MenuStyle::box(colour(C_CARD), colour(C_EDGE)));
    _hero_panel->setObjectName("MapHeroPanel");
    _hero_panel->setMinimumWidth(380);
    _hero_panel->setMaximumWidth(420);
    auto* column = new QVBoxLayout(_hero_panel);
    column->setSpacing(9);
    column->addWidget(_text(qv::ui::tr("HERO"), colour(C_HERE), 18));
    _hero_picker = new QComboBox;
    _hero_picker->setObjectName("MapHeroSelector");
    _hero_picker->setFont(MenuStyle::font(14));
    _hero_picker->setMinimumHeight(36);
    column->addWidget(_hero_picker);
    _hero_portrait = new QLabel;
    _hero_portrait->setObjectName("MapHeroPortrait");
    _hero_portrait->setMinimumHeight(230);
    _hero_portrait->setAlignment(Qt::AlignCenter);
    column->addWidget(_hero_portrait);
    _hero_timer = new QTimer(this);
    _hero_timer->setObjectName("MapHeroAnimationTimer");
    // Single shot, so the animation goes on only while _advance_hero_portrait starts the timer
    // again. The interval is an integer division: 1000 / 7 gives 142 ms.
    _hero_timer->setSingleShot(true);
    _hero_timer->setInterval(1000 / 7);
    _hero_name = _text(qv::ui::tr("No active fighter"), colour(C_TEXT), 17);
    _hero_name->setObjectName("MapHeroName");
    _hero_stats = _text(qv::ui::tr("Unavailable"), colour(C_TEXT), 14);
    _hero_stats->setObjectName("MapHeroStats");
    column->addWidget(_hero_name);
    column->addWidget(_hero_stats);
    column->addWidget(_text(qv::ui::tr("EQUIPMENT"), colour(C_HERE), 14));
    auto* slots = new QWidget;
    slots->setObjectName("MapHeroGearSlots");
    auto* slot_row = new QHBoxLayout(slots);
    slot_row->setContentsMargins(0, 0, 0, 0);
    for (const char* kind : KINDS) {
        // Object names use the plain kind, so ki gives MapHeroGearKi, while the label set in
        // _hero_refresh reads Charm.
        const QString name = "MapHeroGear" + QString::fromStdString(kind_name(kind, false));
        QPushButton* b = _knopf(qv::ui::tr("Empty"), name);
        b->setMinimumSize(116, 60);
        b->setIcon(kind_icon(kind, 30));
        b->setIconSize(QSize(30, 30));
        slot_row->addWidget(b, 1);
        _hero_slots[kind] = b;
    }
    column->addWidget(slots);
    auto* actions = new QHBoxLayout;
    _hero_details = _knopf(qv::ui::tr("Details"), "MapHeroDetails");
    _hero_roster = _knopf(qv::ui::tr("Open Heroes"), "MapOpenHeroes");
    actions->addWidget(_hero_details);
    actions->addWidget(_hero_roster);
    column->addLayout(actions);
    _hero_inventory_state = _text(qv::ui::tr("No equipment in inventory"), colour(C_DIM), 14);
    _hero_inventory_state->setObjectName("MapHeroInventoryState");
    column->addWidget(_hero_inventory_state);
    _hero_inventory_scroll = new QScrollArea;
    _hero_inventory_scroll->setObjectName("MapHeroInventoryScroll");
    _hero_inventory_scroll->setMinimumHeight(62);
    _hero_inventory_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _hero_inventory_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The row widget fills the viewport while the icons fit and scrolls sideways once they need
    // more width.
    _hero_inventory_scroll->setWidgetResizable(true);
    _hero_inventory_scroll->setFrameShape(QFrame::NoFrame);
    _hero_inventory_row_w = new QWidget;
    _hero_inventory_row_w->setObjectName("MapHeroInventoryRow");
    _hero_inventory_row = new QHBoxLayout(_hero_inventory_row_w);
    _hero_inventory_row->setContentsMargins(0, 0, 0, 0);
    _hero_inventory_row->setSpacing(4);
    _hero_inventory_row->addStretch(1);
    _hero_inventory_scroll->setWidget(_hero_inventory_row_w);
    column->addWidget(_hero_inventory_scroll);
    column->addStretch(1);
}

// Handles the picker's activated signal, which Qt sends only for a choice by the user. The index
// changes made in _hero_refresh therefore don't lead back here.
void MapWindow::hero_picked(int index) {
    _hero_id = _hero_picker->itemData(index).toString().toStdString();
    _hero_refresh();
}

void MapWindow::hero_roster_open() { RosterWindow::oeffnen(this); }

// Meant to run once per built panel: a second call would add a second key filter and connect the
// buttons again, so one click would run its handler twice.
void MapWindow::wire_hero_panel() {
    _hero_picker->installEventFilter(new PickerKeys(_hero_picker, [this](int step) { hero_step(step); }));
    connect(_hero_picker, &QComboBox::activated, this, &MapWindow::hero_picked);
    connect(_hero_timer, &QTimer::timeout, this, &MapWindow::_advance_hero_portrait);
    // The kind is copied into the handler, which runs long after the loop's references are gone.
    for (const auto& [kind, b] : _hero_slots)
        connect(b, &QPushButton::clicked, this, [this, k = kind] { _hero_equipment_open(k); });
    connect(_hero_details, &QPushButton::clicked, this, &MapWindow::hero_details_open);
    connect(_hero_roster, &QPushButton::clicked, this, &MapWindow::hero_roster_open);
}

// Setting the index from code sends no activated signal, so the id and the refresh are handled
// here as hero_picked does it.
void MapWindow::hero_step(int step) {
    const int n = _hero_picker->count();
    if (n < 2) return;
    // Adding n before the second remainder keeps the index from going negative. With 3 entries, a
    // step of -1 from 0 gives (-1 + 3) % 3 = 2, and a step of 1 from 2 gives 0.
    const int at = ((_hero_picker->currentIndex() + step) % n + n) % n;
    _hero_picker->setCurrentIndex(at);
    _hero_id = _hero_picker->itemData(at).toString().toStdString();
    _hero_refresh();
}

// Reads party, hero and loot afresh and brings the panel in line with them. The picker and the
// icon row are rebuilt only when their snapshot text differs, so repeated calls leave unchanged
// widgets alone. The hero id is settled before the parts that depend on it.
void MapWindow::_hero_refresh() {
    if (!_hero_panel || !_hero_picker) return;
    const std::vector<sim::PartySnapshot> party = sim_.party();
    // The language is part of the snapshot: the names are shown translated.
    QJsonArray choices{QString::fromStdString(Texts::language())};
    for (const sim::PartySnapshot& h : party)
        choices.append(QJsonArray{QString::fromStdString(h.hero_id), QString::fromStdString(h.name)});
    const std::string snapshot = QJsonDocument(choices).toJson(QJsonDocument::Compact).toStdString();
    if (snapshot != _picker_snapshot) {
        _picker_snapshot = snapshot;
        // Keeps the index changes caused by clear and addItem from reaching listeners while the
        // list is half built.
        const QSignalBlocker quiet(_hero_picker);
        _hero_picker->clear();
        for (const sim::PartySnapshot& h : party)
            _hero_picker->addItem(qv::ui::tr(h.name), QString::fromStdString(h.hero_id));
    }
    bool known = false;
    for (const sim::PartySnapshot& h : party) known = known || h.hero_id == _hero_id;
    // A hero who has left the party is replaced by its first member. An empty party leaves an
    // empty id, which the rest of the panel reads as no hero.
    if (!known) _hero_id = party.empty() ? std::string() : party.front().hero_id;
    _hero_picker->setEnabled(!party.empty());
    {
        const QSignalBlocker quiet(_hero_picker);
        // For an id that isn't listed findData gives -1, which leaves the picker without a current
        // entry.
        _hero_picker->setCurrentIndex(_hero_picker->findData(QString::fromStdString(_hero_id)));
    }
    const std::optional<sim::PartySnapshot> hero =
        _hero_id.empty() ? std::nullopt : sim_.hero_details(_hero_id);
    _hero_details->setEnabled(hero.has_value());
    _hero_details->setToolTip(hero ? Texts::qtr_fill("Open details for %s", {hero->name})
                                   : qv::ui::tr("No active fighter"));
    _hero_name->setText(hero ? qv::ui::tr(hero->name) : qv::ui::tr("No active fighter"));
    // Health and damage are rounded to whole numbers, halves away from zero: 99.5 shows as 100.
    // The number on the label can thus be higher than the real value.
    _hero_stats->setText(
        hero ? Texts::qtr_fill("Level %d · XP %s / %s",
                               {hero->level, Texts::tausender(hero->xp), Texts::tausender(hero->xp_needed)}) +
                   "\n" +
                   Texts::qtr_fill("Health %s / %s · Damage %s",
                                   {Texts::tausender(std::llround(hero->hp)), Texts::tausender(std::llround(hero->hp_max)),
                                    Texts::tausender(std::llround(hero->damage))})
             : qv::ui::tr("No active fighter data"));

    const std::vector<sim::LootView> loot = sim_.loot();
    for (const char* kind : KINDS) {
        // The lookup relies on build_hero_panel having made a button for each kind; operator[]
        // would insert a null pointer for a missing one.
        QPushButton* b = _hero_slots[kind];
        const QString label = qv::ui::tr(kind_name(kind, true));
        const sim::LootView* worn = nullptr;
        // Without a hero nothing counts as worn, not even an item whose held is empty. Otherwise
        // the first match in loot order wins.
        if (!_hero_id.empty())
            for (const sim::LootView& l : loot)
                if (l.held == _hero_id && l.art == kind) {
                    worn = &l;
                    break;
                }
        const bool dimmed = worn == nullptr;
        if (dimmed) {
            b->setText(label + "\n" + qv::ui::tr("Empty"));
            b->setToolTip(Texts::qtr_fill("%s: Empty · Open inventory", {label.toStdString()}));
        } else {
            // The bonus is a fraction: 0.25 is shown as +25%.
            b->setText(Texts::qtr_fill("%s\n+%.0f%%", {label.toStdString(), worn->bonus * 100.0}));
            b->setToolTip(Texts::qtr_fill("%s: %s · +%.0f%% · Open inventory",
                                          {label.toStdString(), worn->name, worn->bonus * 100.0}));
        }
        // The tint changes only with the slot's state (a style sheet costs a restyle).
        if (!b->property("dimmed").isValid() || b->property("dimmed").toBool() != dimmed) {
            // The property is missing before the first refresh, so that pass sets the style
            // whatever the slot's state.
            b->setProperty("dimmed", dimmed);
            b->setStyleSheet(dimmed ? "QPushButton{color:#a6a6a6;}" : QString());
        }
    }
    _hero_inventory_state->setText(loot.empty() ? qv::ui::tr("No equipment in inventory")
                                                : Texts::qtr_fill("INVENTORY · %d items", {int64_t(loot.size())}));
    // Holds just what the icons show, plus the uid. The wearer isn't part of it, so equipping an
    // item doesn't rebuild the row. The index is left out too, as _hero_inventory_open looks it up
    // at the click.
    QJsonArray items;
    for (const sim::LootView& l : loot)
        items.append(QJsonArray{QString::fromStdString(l.uid), QString::fromStdString(l.art),
                                QString::fromStdString(l.name), l.bonus});
    const std::string item_snapshot =
        QJsonDocument(QJsonArray{QString::fromStdString(Texts::language()), items}).toJson(QJsonDocument::Compact).toStdString();
    if (item_snapshot != _item_snapshot) {
        _item_snapshot = item_snapshot;
        // takeAt hands over the layout item, and deleting that does not delete the widget it
        // holds. Both have to be released here; the stretch at the end has no widget.
        while (QLayoutItem* item = _hero_inventory_row->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // deleteLater keeps the button alive until control returns to the event loop, so a
                // refresh that starts in its own click handler is survivable. Until then it is
                // hidden and marked as gone, since its object name may be used again by a new
                // button.
                w->hide();
                w->setProperty("gone", true);
                w->deleteLater();
            }
            delete item;
        }
        for (const sim::LootView& l : loot) {
            QPushButton* b = _knopf(QString(), "MapLoot" + QString::fromStdString(l.uid));
            b->setFixedSize(56, 56);
            b->setProperty("loot_uid", QString::fromStdString(l.uid));
            b->setIcon(kind_icon(l.art, 42));
            b->setIconSize(QSize(42, 42));
            b->setToolTip(Texts::qtr_fill("%s · %s · +%.0f%%", {l.name, kind_name(l.art, false), l.bonus * 100.0}));
            // The handler keeps its own copy of the uid, because loot is local to this refresh.
            const std::string uid = l.uid;
            connect(b, &QPushButton::clicked, this, [this, uid] { _hero_inventory_open(uid); });
            _hero_inventory_row->addWidget(b);
        }
        // The loop above removed the old stretch as well; a new one keeps the icons at the left.
        _hero_inventory_row->addStretch(1);
    }
    // Another hero starts at frame 0, while a refresh for the same hero keeps the animation where
    // it is.
    if (_portrait_hero != _hero_id) {
        _portrait_hero = _hero_id;
        _frame_index = 0;
    }
    show_portrait_frame();
    const size_t frames = _hero_idle_frames(_hero_id).size();
    if (frames >= 2 && _hero_panel->isVisible()) {
        // Starting a running timer would begin its interval anew, and refreshes less than 142 ms
        // apart would then hold the portrait on one frame.
        if (!_hero_timer->isActive()) _hero_timer->start();
    } else {
        // A hidden panel or a still portrait needs no ticks. A later refresh starts the timer
        // again once both conditions hold.
        _hero_timer->stop();
    }
    _hero_portrait->setToolTip(_hero_name->text());
}

void MapWindow::show_portrait_frame() {
    const std::vector<QImage> frames = _hero_idle_frames(_hero_id);
    // The remainder keeps the index valid if the number of frames differs from the last call. -1
    // stands for no picture and gives that case its own key.
    const int shown = frames.empty() ? -1 : int(size_t(_frame_index) % frames.size());
    // The same frame of the same hero stays as it is drawn.
    const QString key = QString::fromStdString(_hero_id) + ":" + QString::number(shown);
    if (_hero_portrait->property("shown").toString() == key) return;
    _hero_portrait->setProperty("shown", key);
    if (frames.empty()) {
        _hero_portrait->setPixmap(QPixmap());
        _hero_portrait->setProperty("frame", -1);
        return;
    }
    const QImage& f = frames[size_t(shown)];
    const int h = std::max(_hero_portrait->height(), 230);
    // The frame is fitted into a square of the label's height, at least 230, without smoothing, so
    // its pixels keep hard edges.
    _hero_portrait->setPixmap(QPixmap::fromImage(f.scaled(h, h, Qt::KeepAspectRatio, Qt::FastTransformation)));
    _hero_portrait->setProperty("frame", int(size_t(_frame_index) % frames.size()));
}

// Cuts a hero's idle strip, square frames side by side, into equally cropped images. Only a
// successful result is cached; an empty one is worked out again at the next call. The returned
// vector is a copy, but its images share their pixels with the cache.
std::vector<QImage> MapWindow::_hero_idle_frames(const std::string& hero_id) {
    if (const auto it = _frame_cache.find(hero_id); it != _frame_cache.end()) return it->second;
    if (hero_id.empty()) return {};
    const view::Texture strip = view::Assets::load("assets/fighters/" + hero_id + "_idle.png");
    if (!strip || strip->isNull()) return {};
    // The scan below reads each row as QRgb values, which needs 32 bits per pixel.
    const QImage img = strip->convertToFormat(QImage::Format_ARGB32);
    const int side = img.height();
    // The height is the frame's side, so the width must be a multiple of it: 256 x 64 gives 4
    // frames, 200 x 64 is refused. Testing the side first also avoids a remainder by zero.
    if (side <= 0 || img.width() % side != 0) return {};
    const int n = img.width() / side;
    // One crop for all frames, in coordinates relative to a frame. If the figure spans x 10 to 40
    // in one frame and 12 to 44 in the next, both are cut at 10 to 44, so it doesn't jump as it
    // moves.
    QRect crop;
    for (int i = 0; i < n; ++i) {
        // The bounds start inside out, so the first visible pixel sets all four. In a fully
        // transparent frame x1 stays -1 and the frame adds nothing to the crop.
        int x0 = side, y0 = side, x1 = -1, y1 = -1;
        for (int y = 0; y < side; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < side; ++x)
                if (qAlpha(line[i * side + x]) > 0) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        }
        if (x1 >= 0) crop = crop.united(QRect(QPoint(x0, y0), QPoint(x1, y1)));
    }
    if (crop.isEmpty()) return {};
    std::vector<QImage> frames;
    // Shifts the common crop to frame i: with a side of 64, frame 2 starts at x = 128.
    for (int i = 0; i < n; ++i) frames.push_back(img.copy(crop.translated(i * side, 0)));
    _frame_cache[hero_id] = frames;
    return frames;
}

// Runs at each timeout and starts the timer for the next one as its last step. When it returns
// early the animation rests until _hero_refresh starts it.
void MapWindow::_advance_hero_portrait() {
    const size_t n = _hero_idle_frames(_hero_id).size();
    if (n < 2 || !_hero_panel->isVisible()) {
        _hero_timer->stop();
        return;
    }
    _frame_index = int((size_t(_frame_index) + 1) % n);
    show_portrait_frame();
    _hero_timer->start();
}

void MapWindow::_hero_equipment_open(const std::string& kind) {
    if (_hero_id.empty()) return;
    if (InventoryWindow* inv = InventoryWindow::oeffnen(this, sim_)) inv->preview_fighter_slot(_hero_id, kind);
}

// Looks the uid up in the current loot, because the item's index may have changed since the icon
// was made. If the item is gone, the click does nothing.
void MapWindow::_hero_inventory_open(const std::string& uid) {
    for (const sim::LootView& l : sim_.loot()) {
        if (l.uid != uid) continue;
        if (InventoryWindow* inv = InventoryWindow::oeffnen(this, sim_)) {
            // Set ahead of the preview call, so the hero is in place when that call runs.
            inv->_vergleich_held = _hero_id;
            inv->preview_equipment(l.index);
        }
        return;
    }
}

// Asks the simulation again at the click, as the hero may have gone since the refresh that enabled
// the button.
void MapWindow::hero_details_open() {
    if (_hero_id.empty() || !sim_.hero_details(_hero_id)) return;
    if (RosterWindow* roster = RosterWindow::oeffnen(this)) roster->_details_oeffnen(_hero_id);
}

}  // namespace qv::ui
