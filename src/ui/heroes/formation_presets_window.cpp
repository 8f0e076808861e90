/*
 * Lets the player keep three party line-ups, preview the chosen one and save, clear or apply it
 * through the SimPort. Widgets are built once, and refresh() then derives all changing content
 * from the game's current state, so button slots, game signals and picker changes lead back to it.
 * The chosen slot is the picker's index, which slot() hands to the actions. Portrait frames are
 * cached per hero, and a timer swaps them while at least one portrait has two or more. The
 * construction order matters: widgets, wiring, the built_ flag, then the first refresh.
 */
#include "ui/heroes/formation_presets_window.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/frame/aux_window.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
#include "ui/heroes/hero_windows.h"
#include "ui/frame/menu_style.h"
#include "ui/heroes/roster_window.h"
#include "ui/items/sprite_strip.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_scroll.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// These strings are compared with a loot piece's art and also form the icon name, the object name
// and the focus key of a gear button. Their order here is the order of the buttons.
constexpr const char* KINDS[] = {"blade", "guard", "ki"};
// Kept untranslated, because it serves as the translation key that is stored in the feedback_key
// property and translated again after a language change.
constexpr const char* FEEDBACK_START =
    "Stores party members and order. Current health, training and equipment stay with each fighter.";

}  // namespace

FormationPresetsWindow* FormationPresetsWindow::find_open() { return AuxWindowLayout::find_open<FormationPresetsWindow>(); }

// The first lambda builds a new window; the second gets the window already open and puts the focus
// on its picker. The parent argument is not used.
FormationPresetsWindow* FormationPresetsWindow::oeffnen(QWidget*, view::SimPort& sim) {
    return AuxWindow::open_single<FormationPresetsWindow>(
        DESTINATION, [&sim] { return new FormationPresetsWindow(sim); },
        [](FormationPresetsWindow* open) {
            if (open->_picker) open->_picker->setFocus(Qt::ActiveWindowFocusReason);
        });
}

// built_ stays false until widgets and connections exist, which makes refresh() and the language
// handling return early during construction.
FormationPresetsWindow::FormationPresetsWindow(view::SimPort& sim) : sim_(sim) {
    AuxWindow::init(this, DESTINATION, {420, 300});
    build_widgets();
    wire();
    built_ = true;
    refresh();
    // The focus is set one turn of the event loop later, after the code that opens the window has
    // run. With this as the context, Qt drops the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (_picker) _picker->setFocus(Qt::OtherFocusReason);
    });
}

// Creates the fixed frame of controls once. Texts that depend on the game's state, the portrait
// row and the enabled states are left to refresh().
void FormationPresetsWindow::build_widgets() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new BoxPanel(MenuStyle::box(QColor("#111216"), QColor("#78613c")));
    panel->setObjectName("FormationPresetsPanel");
    outer->addWidget(panel);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(12);

    _picker = new QComboBox;
    _picker->setObjectName("FormationPicker");
    // The entries count from 1 for the player while slots count from 0, so slot 2 reads "Formation
    // 3".
    for (int i = 0; i < 3; ++i) _picker->addItem(Texts::qtr_fill("Formation %d", {int64_t(i + 1)}));
    _picker->setCurrentIndex(0);
    // Sends the picker's key events through eventFilter(), which makes Left and Right wrap around
    // the slots.
    _picker->installEventFilter(this);
    col->addWidget(_picker);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("FormationPreviewScroll");
    _preview_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* preview = new QWidget;
    _preview = preview;
    auto* pc = new QVBoxLayout(preview);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(8);
    _portraits = new QWidget;
    _portraits->setObjectName("FormationPortraits");
    _portrait_row = new QHBoxLayout(_portraits);
    _portrait_row->setContentsMargins(0, 0, 0, 0);
    _portrait_row->setSpacing(8);
    pc->addWidget(_portraits);
    _members = new QLabel;
    _members->setObjectName("FormationMembers");
    _members->setWordWrap(true);
    // Plain text keeps characters such as < in a name from being read as markup.
    _members->setTextFormat(Qt::PlainText);
    pc->addWidget(_members);
    pc->addStretch(1);
    scroll->setWidget(preview);
    col->addWidget(scroll, 1);

    _feedback = new QLabel(qv::ui::tr(FEEDBACK_START));
    _feedback->setObjectName("FormationFeedback");
    _feedback->setWordWrap(true);
    // The key is stored beside the translated text, so changeEvent() can translate whichever
    // message is showing at the time.
    _feedback->setProperty("feedback_key", FEEDBACK_START);
    col->addWidget(_feedback);

    _open_heroes = new QPushButton(qv::ui::tr("Open Heroes"));
    _open_heroes->setObjectName("FormationOpenHeroes");
    col->addWidget(_open_heroes);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    _save_button = new QPushButton(qv::ui::tr("Save current party"));
    _save_button->setObjectName("SaveFormation");
    row->addWidget(_save_button, 1);
    _clear_button = new QPushButton(qv::ui::tr("Clear saved formation"));
    _clear_button->setObjectName("ClearFormation");
    row->addWidget(_clear_button);
    col->addLayout(row);
    _apply_button = new QPushButton(qv::ui::tr("Apply formation"));
    _apply_button->setObjectName("ApplyFormation");
    col->addWidget(_apply_button);

    // Only prepared here; refresh() starts or stops it according to the portraits it built.
    _timer = new QTimer(this);
    _timer->setInterval(FRAME_MS);
}

void FormationPresetsWindow::wire() {
    // activated is emitted for a choice by the user, not for setCurrentIndex(), which is why
    // step_picker() calls refresh() itself.
    connect(_picker, QOverload<int>::of(&QComboBox::activated), this, [this](int) { refresh(); });
    connect(_open_heroes, &QPushButton::clicked, this, &FormationPresetsWindow::_open_roster);
    connect(_save_button, &QPushButton::clicked, this, &FormationPresetsWindow::_save);
    connect(_clear_button, &QPushButton::clicked, this, &FormationPresetsWindow::_clear);
    connect(_apply_button, &QPushButton::clicked, this, &FormationPresetsWindow::_apply);
    connect(_timer, &QTimer::timeout, this, &FormationPresetsWindow::_advance_portraits);
    // The game's changes that alter the slots or the members shown.
    auto& s = sim_.sim_signals();
    // The generic lambda accepts and ignores whatever arguments a signal carries, so one handler
    // fits all four signals.
    const auto again = [this](auto&&...) { refresh(); };
    connections_.push_back(s.hero_recruited.connect_scoped(again));
    connections_.push_back(s.formation_changed.connect_scoped(again));
    connections_.push_back(s.formation_presets_changed.connect_scoped(again));
    connections_.push_back(s.loot_changed.connect_scoped(again));
}

void FormationPresetsWindow::_open_roster() { RosterWindow::oeffnen(this); }

// The game's signals are disconnected before the widget is torn down, so a late signal cannot call
// refresh() on a half-destroyed window.
FormationPresetsWindow::~FormationPresetsWindow() { connections_.clear(); }

// An empty combo box reports index -1; the clamp turns that into slot 0 and keeps the result
// within 0 to 2.
int FormationPresetsWindow::slot() const { return _picker ? std::clamp(_picker->currentIndex(), 0, 2) : 0; }

// Saves into the chosen slot and reports the result. The message is set as text and as key
// together, since a language change reads the key.
void FormationPresetsWindow::_save() {
    const bool ok = sim_.save_formation(slot());
    const char* key = ok ? "Formation saved." : "No party to save.";
    _feedback->setText(qv::ui::tr(key));
    _feedback->setProperty("feedback_key", key);
    refresh();
}

// Removes only the stored line-up. A false result is reported as an empty slot.
void FormationPresetsWindow::_clear() {
    const bool ok = sim_.clear_formation(slot());
    const char* key = ok ? "Saved formation cleared. Active party unchanged." : "This formation slot is already empty.";
    _feedback->setText(qv::ui::tr(key));
    _feedback->setProperty("feedback_key", key);
    refresh();
}

// Asks the game to put the stored line-up in place. The refresh also follows a refusal, so the
// Apply button then shows the present state.
void FormationPresetsWindow::_apply() {
    const bool ok = sim_.apply_formation(slot());
    const char* key = ok ? "Formation applied." : "Formation unavailable. Party size or unlocked fighters changed.";
    _feedback->setText(qv::ui::tr(key));
    _feedback->setProperty("feedback_key", key);
    refresh();
}

// Rebuilds all that depends on the game's state. The steps share the local snapshots taken here,
// and the focus is noted before the old portrait row is deleted and returned once the new one
// exists.
void FormationPresetsWindow::refresh() {
    if (!built_) return;
    const auto presets = sim_.formation_presets();
    // The ids are kept in party order, because the comparison with a preset below counts order
    // too: the same fighters in another order are not "Current".
    std::vector<std::string> current;
    for (const auto& p : sim_.party()) current.push_back(p.hero_id);
    // Presets are keyed by the slot number as text, "0" to "2". A slot without an entry gives an
    // empty list.
    const auto list_of = [&presets](int i) {
        const auto it = presets.find(std::to_string(i));
        return it == presets.end() ? std::vector<std::string>{} : it->second;
    };
    // 2. Save: only with a party to save
    _save_button->setEnabled(!current.empty());
    _save_button->setToolTip(current.empty() ? qv::ui::tr("No active party to save. Open Heroes to deploy fighters.")
                                             : qv::ui::tr("Save the active fighters and their current order."));
    _open_heroes->setVisible(current.empty());
    // 3. The slot picker's entries
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::string> ids = list_of(i);
        QString text = Texts::qtr_fill("Formation %d", {int64_t(i + 1)});
        // Empty is tested before Current; otherwise an empty slot would be called current whenever
        // there is no active party.
        if (ids.empty()) text += " · " + qv::ui::tr("Empty");
        else if (ids == current) text += " · " + qv::ui::tr("Current");
        _picker->setItemText(i, text);
    }
    // 4. The chosen slot: clear and the saved members
    const int s = slot();
    const std::vector<std::string> ids = list_of(s);
    // Clearing depends on whether an entry exists, not on whether it has members, so an entry with
    // an empty list can still be cleared.
    const bool has_entry = presets.count(std::to_string(s)) > 0;
    _clear_button->setEnabled(has_entry);
    _clear_button->setToolTip(has_entry
                                  ? qv::ui::tr("Empty this saved slot. Your active party and other saved formations stay unchanged.")
                                  : qv::ui::tr("This formation slot is already empty."));
    // 5.-6. The portrait row rebuilt, the focus kept
    const std::optional<QString> karte = MenuStyle::fokus_karte(_portraits);
    // takeAt() hands over the layout item but not the widget, which remains a child of _portraits,
    // so both are deleted. It returns null once the row is empty, which ends the loop.
    while (QLayoutItem* item = _portrait_row->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
    _portrait_nodes.clear();
    // The new portraits begin with their first frame, so the shared frame counter starts again at
    // 0.
    _portrait_index = 0;
    // 7. The members' names and portraits
    const std::vector<sim::RosterEntry> roster = sim_.roster();
    const std::vector<sim::LootView> loot = sim_.loot();
    QStringList names;
    int n = 0;
    for (const std::string& id : ids) {
        ++n;
        // An id missing from the roster keeps its place and number in the row, but gets the name
        // "Unavailable fighter" and no picture.
        const auto e = std::find_if(roster.begin(), roster.end(), [&](const auto& r) { return r.hero_id == id; });
        const bool found = e != roster.end();
        const QString name = found ? qv::ui::tr(e->name) : qv::ui::tr("Unavailable fighter");
        names << name;
        auto* member = new QWidget;
        member->setProperty("hero_id", QString::fromStdString(id));
        auto* mc = new QVBoxLayout(member);
        mc->setContentsMargins(0, 0, 0, 0);
        mc->setSpacing(4);
        auto* pic = new PictureLabel;
        pic->setObjectName("FormationPortrait");
        pic->setFixedHeight(64);
        if (found) {
            const std::vector<QImage> frames = _frames_for(id);
            if (!frames.empty()) {
                pic->set_image(frames.front());
                // Only portraits with frames are listed for the animation. _frames_for() has
                // filled the cache for this id by now, and _advance_portraits() relies on that.
                _portrait_nodes.emplace_back(pic, id);
            }
        }
        mc->addWidget(pic);
        auto* label = new QLabel(QString("%1. %2").arg(n).arg(name));
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        mc->addWidget(label);
        auto* gear_host = new QWidget;
        auto* flow = new FlowLayout(gear_host, 4, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        // Separate from the roster lookup above: a fighter can be found by name there and still
        // have no details, in which case his gear buttons are disabled.
        const bool available = sim_.hero_details(id).has_value();
        for (const char* kind : KINDS) {
            auto* b = new QPushButton("+");
            b->setObjectName(QString("FormationEquipment_") + kind);
            b->setFixedSize(44, 44);
            b->setEnabled(available);
            const QString title = qv::ui::tr(std::string(kind) == "ki" ? "Charm" : (std::string(kind) == "blade" ? "Blade" : "Guard"));
            b->setToolTip(title + " · " + qv::ui::tr(available ? "Empty · Choose equipment" : "Unavailable fighter"));
            if (available) {
                // The first piece this hero holds of this kind fills the button and ends the
                // search. A bonus of 0.15 is shown as +15%.
                for (const sim::LootView& l : loot) {
                    if (l.held != id || l.art != kind) continue;
                    b->setText(QString());
                    if (const view::Texture t = MenuStyle::icon(kind)) b->setIcon(QIcon(QPixmap::fromImage(*t)));
                    b->setIconSize(QSize(20, 20));
                    b->setToolTip(Texts::qtr_fill("%s %s · +%.0f%% · Inspect current equipment",
                                                  {l.name, title.toStdString(), l.bonus * 100.0}));
                    break;
                }
            }
            // The same id and kind give the same value after each rebuild, such as the hero id
            // followed by "/guard", and that lets the focus return to the right button.
            b->setProperty(MenuStyle::KARTE, QString::fromStdString(id) + "/" + kind);
            const std::string k = kind;
            // The id and the kind are captured by value, because the local list and the loop
            // variable are gone when the click comes.
            connect(b, &QPushButton::clicked, this, [this, id, k] { _inspect_equipment(id, k); });
            flow->addWidget(b);
        }
        mc->addWidget(gear_host);
        _portrait_row->addWidget(member, 1);
        // Shown now (not at the next turn of the loop), so the focus can return to it.
        member->show();
    }
    // 8.-9. The row shown with members, the focus returned
    _portraits->setVisible(!ids.empty());
    // Done after the row is filled and visible, and only if a gear button had the focus before the
    // rebuild.
    if (karte) MenuStyle::fokus_zurueck(_portraits, karte);
    // 10. The members line
    QString members;
    if (ids.empty()) {
        members = qv::ui::tr("Empty formation slot.");
    } else {
        members = qv::ui::tr("Saved party order:") + "\n" + names.join(" → ");
        if (current.empty()) members += "\n" + qv::ui::tr("No active party. Open Heroes to deploy fighters.");
    }
    _members->setText(members);
    // 11. Apply: only what the game would accept
    const bool can = sim_.can_apply_formation(s);
    _apply_button->setEnabled(can);
    _apply_button->setToolTip(can ? qv::ui::tr("Apply these fighters in the saved order.")
                                  : qv::ui::tr("Formation unavailable. Check party size and unlocked fighters."));
    // 12. Portrait animation: only while a portrait has frames
    bool animate = false;
    // One portrait with two frames is enough to run the timer. Single-frame portraits simply keep
    // their picture.
    for (const auto& [pic, id] : _portrait_nodes) animate = animate || _frames_for(id).size() >= 2;
    // Starting a running timer begins its interval anew, so each refresh gives the first frame a
    // full FRAME_MS.
    if (animate) _timer->start();
    else _timer->stop();
    fit_preview();
    // Once more after the new controls are laid out.
    QTimer::singleShot(0, this, [this] { fit_preview(); });
}

// Sets the preview's minimum height from its wrapped width. The scroll area's own minimum stops at
// 360: content of 500 px stays 500 px high and is scrolled in it. Before the first layout the
// width is estimated from the window's.
void FormationPresetsWindow::fit_preview() {
    if (!_preview || !_preview->layout()) return;
    const int w = _preview->width() > 0 ? _preview->width() : width() - 40;
    int h = _preview->sizeHint().height();
    if (_preview->layout()->hasHeightForWidth()) h = std::max(h, _preview->layout()->heightForWidth(w));
    _preview->setMinimumHeight(h);
    if (_preview_scroll) _preview_scroll->setMinimumHeight(std::min(h, 360));
}

// A new width wraps the names differently, so the needed height is worked out again.
void FormationPresetsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_preview();
}

// Loads and brightens a hero's idle frames once and then answers from the cache. An empty result
// is not stored, so the next call asks for the strip again.
std::vector<QImage> FormationPresetsWindow::_frames_for(const std::string& hero_id) {
    if (const auto it = _portrait_frames.find(hero_id); it != _portrait_frames.end()) return it->second;
    std::vector<QImage> frames = SpriteStrip::frames(hero_id, "idle", SpriteStrip::PLAIN);
    if (frames.empty()) return {};
    // Kept brightened: every frame is shown as the roster shows portraits.
    for (QImage& f : frames) f = SpriteStrip::bright(f);
    return _portrait_frames.emplace(hero_id, std::move(frames)).first->second;
}

// One counter drives portraits of different lengths, each taking it modulo its own frame count: at
// 5, a strip of four shows frame 1 and a strip of two also shows frame 1. A hidden window keeps
// its place.
void FormationPresetsWindow::_advance_portraits() {
    if (!isVisible()) return;
    ++_portrait_index;
    for (const auto& [pic, id] : _portrait_nodes) {
        if (!pic) continue;
        const std::vector<QImage>& frames = _portrait_frames[id];
        if (frames.size() >= 2) pic->set_image(frames[size_t(_portrait_index) % frames.size()]);
    }
}

void FormationPresetsWindow::_inspect_equipment(const std::string& hero_id, const std::string& kind) {
    HeroWindows::show_gear_of(sim_, this, hero_id, kind);
}

void FormationPresetsWindow::step_picker(int delta) {
    const int n = _picker->count();
    // The count is added before the modulo so that a step back from 0 stays positive: (0 - 1 + 3)
    // % 3 = 2.
    _picker->setCurrentIndex((_picker->currentIndex() + delta + n) % n);
    refresh();
}

// Takes Left and Right from the picker and returns true, so the combo box does not also move by
// itself. Other keys and events go on to the base class.
bool FormationPresetsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _picker && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && _picker->isEnabled() &&
            _picker->count() >= 2) {
            step_picker(key->key() == Qt::Key_Left ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Translates the fixed captions at once. The picker's entries, tooltips and member texts are made
// by refresh(), which is queued below.
void FormationPresetsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !built_) return;
    setWindowTitle(qv::ui::tr(AuxWindow::spec_of(DESTINATION).title));
    _open_heroes->setText(qv::ui::tr("Open Heroes"));
    _save_button->setText(qv::ui::tr("Save current party"));
    _clear_button->setText(qv::ui::tr("Clear saved formation"));
    _apply_button->setText(qv::ui::tr("Apply formation"));
    _feedback->setText(qv::ui::tr(_feedback->property("feedback_key").toString().toStdString()));
    // Rebuilt after the language event has reached every control.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void FormationPresetsWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

}  // namespace qv::ui
