/*
 * Builds the widgets once, then fills them through refresh(), which reads heroes, set offers and
 * loot from the SimPort and rewrites the window if that data differs from the last snapshot or
 * hero_id had to be corrected. Choosers, arrow keys and command buttons change the selection or
 * call the game and then refresh at once. Game signals and language changes go through
 * mark_dirty(), which gathers them into one deferred refresh. hero_id and slot_ are the selection
 * that these paths share, and slot_ must stay within 0 to 2 because it indexes the offers. The
 * portrait runs beside this on its own timer and reloads only when the hero changes.
 */
#include "ui/items/equipment_sets_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "sim/json_types.h"
#include "ui/frame/aux_window.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/items/item_card.h"
#include "ui/items/item_texts.h"
#include "ui/items/sprite_strip.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// The order fixes the preview rows: index i here is also the index into row_icons_ and row_texts_.
// The same strings are the keys of an offer's pieces, the value compared with a loot item's art,
// and the icon names, so they are not display text.
constexpr std::array<const char*, 3> SET_KINDS = {"blade", "guard", "ki"};
constexpr const char* NO_FIGHTERS = "No fighters available. Open Heroes to recruit a fighter.";
constexpr const char* SAVE_TIP = "Replace this set with the fighter's current equipment.";
constexpr int ICON = 48;
constexpr int SCROLL_STEP = 48;

// The game's reasons come filled in English; the two with a kind word are
// translated as pattern and word.
QString reason_text(const std::string& reason) {
    // Works backwards from the finished text: each of the two patterns is filled with each of the
    // three words until one equals the reason, which tells the pattern and the word apart again. A
    // reason that fits none of the six is translated as a whole sentence.
    for (const char* pattern : {"Missing %s. It may have been sold or consumed.", "%s is assigned to another fighter."})
        for (const char* word : {"Blade", "Guard", "Charm"}) {
            const std::optional<std::string> filled = Texts::fill(pattern, {std::string(word)});
            if (filled && *filled == reason) return Texts::qtr_fill(pattern, {std::string(word)});
        }
    return qv::ui::tr(reason);
}

QLabel* text_label(const QString& text, int px = 14) {
    auto* l = new QLabel(text);
    l->setFont(MenuStyle::font(px));
    l->setStyleSheet(QString("color: #%1;").arg(items::TEXT));
    l->setWordWrap(true);
    return l;
}

QPushButton* button(const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setFont(MenuStyle::font(14));
    b->setMinimumHeight(36);
    return b;
}

}  // namespace

// The order matters: wire() connects widgets that build_widgets() creates, and refresh() writes
// into them without null checks.
EquipmentSetsWindow::EquipmentSetsWindow(view::SimPort& sim, const std::string& hero, QWidget* parent)
    : QWidget(parent), hero_id(hero), sim_(sim) {
    AuxWindow::init(this, "equipment_sets", {420, 380});
    build_widgets();
    wire();
    refresh();
}

EquipmentSetsWindow::~EquipmentSetsWindow() = default;

EquipmentSetsWindow* EquipmentSetsWindow::open(QWidget* parent, const std::string& hero) {
    view::SimPort* sim = WindowContext::get().sim;
    return sim ? open(parent, *sim, hero) : nullptr;
}

// The parent is not used here. When a window is already open, only its hero changes: it keeps its
// chosen set and the SimPort it was built with. A hero who is not among the recipients is replaced
// in refresh() by the first one.
EquipmentSetsWindow* EquipmentSetsWindow::open(QWidget*, view::SimPort& sim, const std::string& hero) {
    // The open window is restored and shown too: a minimised one left as it
    // was would make the button seem to do nothing.
    return AuxWindow::open_single<EquipmentSetsWindow>(
        "equipment_sets", [&] { return new EquipmentSetsWindow(sim, hero); },
        [&](EquipmentSetsWindow* w) {
            w->hero_id = hero;
            w->refresh();
            w->activateWindow();
            w->setFocus(Qt::OtherFocusReason);
        });
}

// ---- build

void EquipmentSetsWindow::build_widgets() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* root = new BoxPanel(MenuStyle::frame());
    root->setObjectName("EquipmentSetsRoot");
    outer->addWidget(root);
    column_ = new QVBoxLayout(root);
    column_->setContentsMargins(20, 20, 20, 20);
    hero_box_ = new QComboBox;
    hero_box_->setObjectName("EquipmentSetsHero");
    set_box_ = new QComboBox;
    set_box_->setObjectName("EquipmentSetsSlot");
    for (QComboBox* c : {hero_box_, set_box_}) {
        c->setFont(MenuStyle::font(14));
        c->setMinimumHeight(34);
        // Key presses reach eventFilter() before the box handles them itself.
        c->installEventFilter(this);
        column_->addWidget(c);
    }
    hint_ = text_label(QString());
    hint_->setObjectName("EquipmentSetsHint");
    column_->addWidget(hint_);

    stage_ = new QHBoxLayout;
    portrait_panel_ = new QWidget;
    portrait_panel_->setObjectName("EquipmentSetsPortraitPanel");
    auto* pp = new QVBoxLayout(portrait_panel_);
    pp->setContentsMargins(0, 0, 0, 0);
    portrait_ = new QLabel;
    portrait_->setObjectName("EquipmentSetsPortrait");
    portrait_->setAlignment(Qt::AlignCenter);
    pp->addWidget(portrait_, 0, Qt::AlignTop | Qt::AlignHCenter);
    pp->addStretch(1);
    // Hidden until load_portrait() finds frames; with no hero at all, load_portrait() returns
    // early and this state remains.
    portrait_panel_->hide();
    stage_->addWidget(portrait_panel_);

    preview_ = new QScrollArea;
    preview_->setObjectName("EquipmentSetsPreview");
    preview_->setWidgetResizable(true);
    preview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_->setFocusPolicy(Qt::StrongFocus);
    preview_->installEventFilter(this);
    auto* rows = new QWidget;
    preview_rows_ = new QVBoxLayout(rows);
    for (size_t i = 0; i < SET_KINDS.size(); ++i) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setFixedSize(ICON, ICON);
        auto* text = text_label(QString());
        text->setObjectName(QString("EquipmentSetsRow_%1").arg(SET_KINDS[i]));
        row->addWidget(icon);
        row->addWidget(text, 1);
        preview_rows_->addLayout(row);
        row_icons_.push_back(icon);
        row_texts_.push_back(text);
    }
    preview_rows_->addStretch(1);
    preview_->setWidget(rows);
    stage_->addWidget(preview_, 1);
    column_->addLayout(stage_, 1);

    status_ = text_label(QString());
    status_->setObjectName("EquipmentSetsStatus");
    column_->addWidget(status_);
    // The buttons start without text because refresh() sets it, which also lets a language change
    // replace it.
    open_heroes_ = button(QString(), "EquipmentSetsOpenHeroes");
    column_->addWidget(open_heroes_);
    auto* pair = new QHBoxLayout;
    save_ = button(QString(), "EquipmentSetsSave");
    clear_ = button(QString(), "EquipmentSetsClear");
    pair->addWidget(save_);
    pair->addWidget(clear_);
    column_->addLayout(pair);
    apply_ = button(QString(), "EquipmentSetsApply");
    column_->addWidget(apply_);

    animation_ = new QTimer(this);
    // Integer division gives 142 ms, about seven frames a second. The timer is started by
    // load_portrait(), not here.
    animation_->setInterval(1000 / 7);
    connect(animation_, &QTimer::timeout, this, &EquipmentSetsWindow::advance_portrait);
    // Has to come last, since it uses the column, the portrait and the preview built above.
    apply_layout();
}

void EquipmentSetsWindow::wire() {
    // activated fires on a user's choice, not when refresh() sets the index in code.
    connect(hero_box_, &QComboBox::activated, this, [this](int i) {
        hero_id = hero_box_->itemData(i).toString().toStdString();
        refresh();
    });
    connect(set_box_, &QComboBox::activated, this, [this](int i) {
        // Keeps slot_ a valid index for the three offers in refresh().
        slot_ = std::clamp(i, 0, 2);
        refresh();
    });
    connect(open_heroes_, &QPushButton::clicked, this, [this] { WindowOpeners::oeffnen("roster", this); });
    connect(save_, &QPushButton::clicked, this, &EquipmentSetsWindow::save_pressed);
    connect(clear_, &QPushButton::clicked, this, &EquipmentSetsWindow::clear_pressed);
    connect(apply_, &QPushButton::clicked, this, &EquipmentSetsWindow::apply_pressed);
    auto& s = sim_.sim_signals();
    const auto dirty = [this](auto&&...) { mark_dirty(); };
    connections_.push_back(s.loot_changed.connect_scoped(dirty));
    connections_.push_back(s.gold_changed.connect_scoped(dirty));
    connections_.push_back(s.loot_found.connect_scoped(dirty));
    connections_.push_back(s.equipment_sets_changed.connect_scoped(dirty));
    connections_.push_back(s.formation_changed.connect_scoped(dirty));
    connections_.push_back(s.hero_recruited.connect_scoped(dirty));
}

// The first call posts a refresh and later calls return early until it has run. A direct refresh()
// in between clears the flag, so the posted call then finds nothing to do. The timer is bound to
// this window, so it does not fire after the window is destroyed.
void EquipmentSetsWindow::mark_dirty() {
    // Gold changes on every kill: one refresh per turn of the event loop.
    if (dirty_) return;
    dirty_ = true;
    QTimer::singleShot(0, this, [this] {
        if (dirty_) refresh();
    });
}

// ---- commands

void EquipmentSetsWindow::save_pressed() {
    const bool ok = !hero_id.empty() && sim_.save_equipment_set(hero_id, slot_);
    refresh();
    // Written after refresh(), because a rebuild sets the status line itself and would overwrite
    // the message.
    if (!ok) status_->setText(qv::ui::tr("Could not save this equipment. Review the current fighter and gear."));
}

void EquipmentSetsWindow::clear_pressed() {
    // The result is not looked at; the refresh shows whether the set is still saved.
    if (!hero_id.empty()) sim_.clear_equipment_set(hero_id, slot_);
    refresh();
}

void EquipmentSetsWindow::apply_pressed() {
    const bool ok = !hero_id.empty() && sim_.apply_equipment_set(hero_id, slot_);
    refresh();
    if (ok) status_->setText(qv::ui::tr("Equipment set applied. Other fighters kept their gear."));
}

// ---- refresh

void EquipmentSetsWindow::refresh() {
    // Cleared before reading, so a signal that arrives later can post a new refresh.
    dirty_ = false;
    const std::vector<sim::PartySnapshot> recipients = sim_.equipment_recipients();
    // The hero shown: the asked one when he can wear gear, else the first.
    const auto asked = std::find_if(recipients.begin(), recipients.end(),
                                    [&](const sim::PartySnapshot& h) { return !hero_id.empty() && h.hero_id == hero_id; });
    const std::string hero = asked != recipients.end() ? asked->hero_id
                             : recipients.empty()      ? std::string()
                                                       : recipients.front().hero_id;
    std::array<sim::EquipmentSetOffer, 3> offers;
    for (int i = 0; i < 3; ++i) offers[size_t(i)] = sim_.equipment_set_offer(hero, i);
    const std::vector<sim::LootView> loot = sim_.loot();

    // The snapshot holds the selection along with the game data, so choosing another hero or set
    // also counts as a change. Anything new that the window displays has to be added here, or a
    // change in it alone will not cause a rebuild.
    sim::StateJson snap = sim::StateJson::object();
    snap["hero"] = hero;
    snap["slot"] = slot_;
    snap["recipients"] = sim::StateJson::array();
    for (const sim::PartySnapshot& h : recipients) snap["recipients"].push_back({h.hero_id, h.name, h.slot});
    for (const sim::EquipmentSetOffer& o : offers) snap["offers"].push_back(sim::StateJson(o));
    snap["loot"] = sim::StateJson::array();
    for (const sim::LootView& l : loot) snap["loot"].push_back(sim::StateJson(l));
    // Without the language, switching it would leave the snapshot equal and the old texts in
    // place.
    snap["language"] = Texts::language();
    std::string text = snap.dump();
    // The second test matters when an opener asks for an unknown hero while the fallback hero is
    // already shown: the snapshot is equal, but hero_id still holds the unknown id and must be
    // corrected below.
    if (text == snapshot_ && hero == hero_id) return;
    snapshot_ = std::move(text);
    hero_id = hero;
    ++rebuilds_;

    setWindowTitle(qv::ui::tr("Equipment sets"));
    hint_->setText(qv::ui::tr(
        "Save this fighter's current gear. Apply restores these exact items at their current upgrade levels."));
    open_heroes_->setText(qv::ui::tr("Open Heroes"));
    save_->setText(qv::ui::tr("Save current gear"));
    clear_->setText(qv::ui::tr("Clear set"));
    apply_->setText(qv::ui::tr("Apply equipment set"));
    {
        // Clearing and refilling the box would otherwise send out index changes for a choice
        // nobody made.
        const QSignalBlocker b(hero_box_);
        hero_box_->clear();
        for (const sim::PartySnapshot& h : recipients) {
            QString name = qv::ui::tr(h.name);
            // A negative slot marks a hero outside the formation, so the name gets the reserve
            // suffix.
            if (h.slot < 0) name += " · " + qv::ui::tr("Reserve");
            hero_box_->addItem(name, QString::fromStdString(h.hero_id));
        }
        // With no recipients findData gives -1, which leaves the box without a selection.
        hero_box_->setCurrentIndex(hero_box_->findData(QString::fromStdString(hero)));
    }
    // Needs hero_id already set to the resolved hero, as it is above.
    load_portrait();

    const bool have = !hero.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{save_, hero_box_, set_box_}) {
        w->setEnabled(have);
        w->setToolTip(have ? QString() : qv::ui::tr(NO_FIGHTERS));
    }
    // Must follow the loop, which has just emptied this tooltip.
    if (have) save_->setToolTip(qv::ui::tr(SAVE_TIP));
    open_heroes_->setVisible(!have);

    {
        const QSignalBlocker b(set_box_);
        set_box_->clear();
        for (int i = 0; i < 3; ++i) {
            // Slots count from 0 but are shown from 1: slot 0 without a saved set reads "Set 1 ·
            // Not saved".
            QString entry = Texts::qtr_fill("Set %d", {int64_t(i + 1)});
            if (!offers[size_t(i)].saved) entry += " · " + qv::ui::tr("Not saved");
            set_box_->addItem(entry);
        }
        set_box_->setCurrentIndex(slot_);
    }

    const sim::EquipmentSetOffer& offer = offers[size_t(slot_)];
    apply_->setEnabled(offer.ok);
    apply_->setToolTip(offer.ok ? QString() : reason_text(offer.reason));
    clear_->setEnabled(offer.saved);
    clear_->setToolTip(offer.saved ? QString() : qv::ui::tr("Nothing saved in this set yet."));
    status_->setText(have ? reason_text(offer.reason) : qv::ui::tr(NO_FIGHTERS));

    const std::vector<std::string> grades = sim_.loot_grade_names();
    for (size_t i = 0; i < SET_KINDS.size(); ++i) {
        const std::string kind = SET_KINDS[i];
        const QString title = ItemCard::art_name(kind);
        QPixmap icon;
        QString line;
        const auto named = offer.pieces.find(kind);
        // Each row ends in one of four states: the set is not saved, the set names no piece of
        // this kind, the named piece is no longer in the loot, or it was found. Only the last can
        // give an icon.
        if (!offer.saved) {
            line = title + " · " + qv::ui::tr("Not saved");
        } else if (named == offer.pieces.end()) {
            line = title + " · " + qv::ui::tr("Empty (will unequip)");
        } else {
            const auto piece = std::find_if(loot.begin(), loot.end(), [&](const sim::LootView& l) {
                // The uid alone is not enough; the item must also be of this row's kind, otherwise
                // the row reads as missing.
                return l.uid == named->second && l.art == kind;
            });
            if (piece == loot.end()) {
                line = title + " · " + qv::ui::tr("Missing item");
            } else {
                const std::string grade =
                    piece->grad >= 0 && piece->grad < int64_t(grades.size()) ? grades[size_t(piece->grad)] : piece->name;
                // The bonus is a fraction: 0.25 is shown as "+25%".
                line = Texts::qtr_fill("%s · %s · +%.0f%%", {title.toStdString(), grade, piece->bonus * 100.0}) + "\n" +
                       (piece->held.empty() ? qv::ui::tr("Unassigned")
                                            : Texts::qtr_fill("Carried by %s", {piece->traeger}));
                if (const view::Texture t = MenuStyle::icon(kind))
                    icon = QPixmap::fromImage(t->scaled(ICON, ICON, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
        }
        // The pixmap is still null in the other states, which removes the icon left from the
        // previous set.
        row_icons_[i]->setPixmap(icon);
        row_texts_[i]->setText(line);
    }
}

QStringList EquipmentSetsWindow::preview_texts() const {
    QStringList out;
    for (const QLabel* l : row_texts_) out << l->text();
    return out;
}

// ---- idle portrait

void EquipmentSetsWindow::load_portrait() {
    // Rebuilds for the same hero stop here, so changes in loot or sets do not restart the
    // animation.
    if (hero_id == portrait_hero_) return;
    portrait_hero_ = hero_id;
    frames_.clear();
    frame_ = 0;
    animation_->stop();
    portrait_panel_->hide();
    if (!hero_id.empty()) frames_ = SpriteStrip::frames(hero_id, "idle", SpriteStrip::PLAIN);
    portrait_panel_->setVisible(!frames_.empty());
    // Draws the first frame of the new hero, or clears the label when there are none.
    apply_layout();
    // A single frame is a still picture and needs no timer.
    if (frames_.size() > 1) animation_->start();
}

void EquipmentSetsWindow::advance_portrait() {
    // A tick while the window (or the portrait) is hidden changes nothing.
    if (frames_.size() < 2 || !portrait_->isVisible()) return;
    frame_ = (frame_ + 1) % int(frames_.size());
    show_frame();
}

void EquipmentSetsWindow::show_frame() {
    if (frames_.empty()) {
        portrait_->clear();
        return;
    }
    // The index is capped at the last frame, so it cannot run past a shorter list.
    const QImage& f = frames_[size_t(std::min(frame_, int(frames_.size()) - 1))];
    // Fast transformation scales without smoothing, which keeps pixel edges hard.
    portrait_->setPixmap(QPixmap::fromImage(f.scaled(portrait_->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

// ---- layout and keys

void EquipmentSetsWindow::apply_layout() {
    // One short side is enough: 520 by 430 is compact because 430 is below 440.
    compact_ = width() < 500 || height() < 440;
    portrait_panel_->setFixedWidth(compact_ ? 80 : 132);
    portrait_->setFixedSize(compact_ ? QSize(64, 72) : QSize(112, 150));
    preview_->setMinimumHeight(compact_ ? 88 : 166);
    column_->setSpacing(compact_ ? 6 : 10);
    // Comes after the label has its new fixed size, since the frame is scaled to that size.
    show_frame();
}

void EquipmentSetsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    apply_layout();
}

void EquipmentSetsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Deferred like the game signals, so the refresh runs after this event has been handled.
    if (event->type() == QEvent::LanguageChange) mark_dirty();
}

// Moves the selection by delta and wraps at both ends. With three entries, Left from index 0 gives
// (-1 % 3 + 3) % 3 = 2; the added n is needed because % keeps the negative sign in C++. The box
// must not be empty, which eventFilter() ensures by asking for at least two entries. The box's own
// index is set by refresh().
void EquipmentSetsWindow::step(QComboBox* box, int delta) {
    const int n = box->count();
    const int next = ((box->currentIndex() + delta) % n + n) % n;
    if (box == hero_box_) hero_id = box->itemData(next).toString().toStdString();
    else slot_ = next;
    refresh();
}

bool EquipmentSetsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((watched == hero_box_ || watched == set_box_) && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        auto* box = static_cast<QComboBox*>(watched);
        // Nothing to step to, so the key is left to the box.
        if (!box->isEnabled() || box->count() < 2) return false;
        step(box, key == Qt::Key_Left ? -1 : 1);
        // Consumes the key, so the box does not move a second time by its own handling.
        return true;
    }
    if (watched == preview_ && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        QScrollBar* bar = preview_->verticalScrollBar();
        const int before = bar->value();
        // The scroll bar limits the value to its range: from 30, Up aims at -18 and lands on 0,
        // which still counts as used, while the next Up changes nothing and is passed on.
        bar->setValue(before + (key == Qt::Key_Up ? -SCROLL_STEP : SCROLL_STEP));
        // At either end the key goes on, so the focus can move on.
        return bar->value() != before;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv::ui
