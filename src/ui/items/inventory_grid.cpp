// The inventory's content per tab: the grid of item cards with the
// selection and the empty states, the stash view with its actions, and the
// sold list with buy-back.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_texts.h"
#include "ui/items/item_tip.h"
#include "view/sim_port.h"

namespace qv::ui {

using namespace items;

namespace {

// A pressed card is rebuilt by its own handler: the old widgets are marked,
// hidden and go at the next turn of the loop, never under their own click.
void retire(QWidget* w) {
    // The mark reaches the descendants as well, because all of them stay alive, and findable
    // through findChildren, until the deferred deletion runs.
    w->setProperty("gone", true);
    for (QWidget* child : w->findChildren<QWidget*>()) child->setProperty("gone", true);
    w->hide();
    w->deleteLater();
}

// Takes items from the front until takeAt returns null. Widgets are retired and nested layouts
// emptied recursively first; spacers need neither. The layout passed in survives empty and can be
// filled again.
void empty_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) retire(w);
        else if (QLayout* inner = item->layout()) empty_layout(inner);
        // takeAt hands the item over to the caller, so it has to be deleted here. For a nested
        // layout the item is the layout object itself, which is why its contents are taken out
        // before this point.
        delete item;
    }
}

// A kind without a texture gives an empty pixmap, so the card still gets its text lines. The
// aspect ratio is kept: with px at 40, an 80 by 40 picture becomes 40 by 20.
QPixmap kind_icon(const std::string& kind, int px) {
    const view::Texture t = MenuStyle::icon(kind);
    if (!t) return {};
    return QPixmap::fromImage(t->scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A grid card's face: the kind icon on top, then its text lines.
void card_face(QPushButton* card, const std::string& kind, const QStringList& lines, const QColor& colour) {
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(6, 8, 6, 6);
    col->setSpacing(1);
    auto* icon = new QLabel;
    icon->setPixmap(kind_icon(kind, 40));
    icon->setAlignment(Qt::AlignCenter);
    // The icon and the text labels cover much of the button. Letting the mouse through them keeps
    // presses and hovering with the card itself.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(icon);
    for (const QString& text : lines) {
        auto* l = new QLabel(text);
        l->setFont(MenuStyle::font(14));
        l->setAlignment(Qt::AlignCenter);
        // Plain text stops Qt from guessing the format, so a name containing angle brackets is
        // shown as written and not rendered as markup.
        l->setTextFormat(Qt::PlainText);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        MenuStyle::set_text_colour(l, colour);
        col->addWidget(l);
    }
    col->addStretch(1);
}

// The grade's slot frame drawn behind a card button.
class FramedCard : public ItemTipSlot {
public:
    // The card starts without a parent; adding it to the grid layout gives it one. Both builders
    // pass -1 as the grade for the selected card and a clamped grade for the others.
    FramedCard(view::SimPort* sim, int frame_grade) : ItemTipSlot(nullptr, sim), frame_(MenuStyle::slot_frame(frame_grade)) {}

protected:
    // The base class painting is not called, so neither a button text nor the style's own focus
    // mark appears. The visible face comes from the child labels, which Qt paints after this
    // frame, and keyboard focus has to be drawn here by hand.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        frame_.paint(p, QRectF(rect()));
        if (hasFocus()) {
            p.setPen(QPen(palette::qcolor(palette::GOLD), 2));
            // A pen of width 2 is centred on its line. Moving the rectangle in by 1 on each side
            // keeps the whole stroke inside the widget, where it would otherwise be half clipped.
            p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    // Chosen once at construction, so a card shows a changed selection only after it has been
    // built anew.
    StyleBox frame_;
};

}  // namespace

// Empties the grid and the details column before a rebuild. The scroll of events matters: widgets
// taken out here are hidden at once but deleted later, so a click handler of one of them may still
// be running.
void InventoryWindow::clear_content() {
    // A docked comparison panel lives outside the card: it goes with it.
    if (_vergleich_panel && !_details->isAncestorOf(_vergleich_panel)) {
        _vergleich_dock_layout->removeWidget(_vergleich_panel);
        retire(_vergleich_panel);
    }
    // The panel is deleted on a later turn of the loop, and nothing would reset this plain pointer
    // then. It is dropped now, as is _detail_bild below.
    _vergleich_panel = nullptr;
    _vg = CompareParts{};
    empty_layout(_grid);
    empty_layout(_details_layout);
    _detail_bild = nullptr;
}

// Picks the builder from _filter. The three special tabs are tested before shown.empty(), because
// they read their own lists from the sim and must not end in the empty state when shown has
// nothing in it.
void InventoryWindow::_neu_bauen(const std::vector<sim::LootView>& shown,
                                 const std::vector<sim::PartySnapshot>& recipients) {
    clear_content();
    if (_filter == "sold") {
        // -1 stands for no selected piece; the footer's workshop button, for one, skips its
        // preview for a negative index.
        set_auswahl(-1);
        _sold_bauen();
        return;
    }
    if (_filter == "materials") {
        set_auswahl(-1);
        _material_bauen(recipients);
        return;
    }
    if (_filter == "stash") {
        // Unlike the two tabs above, the stash leaves the inventory selection alone and keeps its
        // own in _lager_uid.
        _lager_bauen();
        return;
    }
    if (shown.empty()) {
        set_auswahl(-1);
        build_empty_state();
        return;
    }
    build_listing(shown, recipients);
}

void InventoryWindow::build_empty_state() {
    // One snapshot of the filters feeds both the message and the decision about the button, so the
    // two cannot disagree.
    const inventory::FilterState f = filter_state();
    QLabel* l = _text(inventory::empty_text(f), palette::qcolor(DIM), 14, false);
    l->setObjectName("InventoryEmptyState");
    l->setWordWrap(true);
    l->setMinimumHeight(52);
    _details_layout->addWidget(l);
    if (inventory::offers_clear_filters(f)) {
        QPushButton* b = _knopf(qv::ui::tr("Clear filters"), "InventoryClearFilters");
        connect(b, &QPushButton::clicked, this, &InventoryWindow::clear_filters);
        _details_layout->addWidget(b);
    }
    _details_layout->addStretch(1);
}

// The search text and both combo boxes are reset before the tab is switched, so _filter_setzen
// starts from cleared controls.
void InventoryWindow::clear_filters() {
    _suche->clear();
    _typ_filter->setCurrentIndex(0);
    _rarity_filter->setCurrentIndex(0);
    _filter_setzen("all");
}

// Needs at least one piece, since front() on an empty vector is undefined; _neu_bauen handles the
// empty case before calling. The piece found here drives both the highlighted card and the
// details.
void InventoryWindow::build_listing(const std::vector<sim::LootView>& shown,
                                    const std::vector<sim::PartySnapshot>& recipients) {
    // The selection follows its uid; else the index; else the first shown piece.
    const sim::LootView* selected = &shown.front();
    // The index is compared only while _auswahl_uid is empty. If a uid is set but its piece is
    // filtered out, the first shown piece is taken, even when another shown piece carries the old
    // index.
    for (const sim::LootView& l : shown)
        if ((!_auswahl_uid.empty() && l.uid == _auswahl_uid) || (_auswahl_uid.empty() && l.index == _auswahl)) {
            selected = &l;
            break;
        }
    const sim::LootView chosen = *selected;
    // Writes the resolved choice back, so building the list can itself change the selection, for
    // instance when a filter hides the selected piece.
    set_auswahl(chosen.index);
    for (size_t i = 0; i < shown.size(); ++i) {
        QPushButton* card = item_card(shown[i], shown[i].index == chosen.index, recipients);
        // Fills row by row: with 4 columns, i = 5 lands in row 1, column 1. _grid_columns must be
        // at least 1, or the division fails.
        _grid->addWidget(card, int(i) / _grid_columns, int(i) % _grid_columns);
    }
    _details_layout->addWidget(_karte(chosen, recipients));
    _details_layout->addStretch(1);
}

QPushButton* InventoryWindow::item_card(const sim::LootView& piece, bool selected,
                                        const std::vector<sim::PartySnapshot>& recipients) {
    auto* card = new FramedCard(&sim_, selected ? -1 : int(clamped_grade(piece.grad)));
    card->setProperty("tip_key", QString::fromStdString(item_key(piece)));
    card->setProperty("tip_hero", QString::fromStdString(tip_hero()));
    card->setProperty("loot_index", qlonglong(piece.index));
    card->setProperty("loot_uid", QString::fromStdString(piece.uid));
    card->setMinimumSize(112, 104);
    card->setFocusPolicy(Qt::StrongFocus);
    card->setToolTip(PieceTexts::tooltip(piece, !recipients.empty()));
    // Without an offer the count handed to card_status is 0. An empty status adds no line, so a
    // card has two or three lines of text.
    const auto offer = sim_.synthesis_offer(piece.index);
    QStringList lines{kind_word(piece.art), piece.name.empty() ? Texts::qtr_fill("Grade %d", {piece.grad}) : qv::ui::tr(piece.name)};
    const QString status = inventory::card_status(piece, offer ? offer->count : 0);
    if (!status.isEmpty()) lines << status;
    card_face(card, piece.art, lines, grade_colour(piece.grad));
    // Copied for the click handler: piece refers to the caller's list, which may be gone by the
    // time the card is pressed.
    const int64_t index = piece.index;
    connect(card, &QPushButton::clicked, this, [this, index] { card_pressed(index); });
    return card;
}

// Focus comes last because the refresh replaces the cards, the pressed one included. Set earlier,
// it would sit on a widget that is about to be deleted.
void InventoryWindow::card_pressed(int64_t index) {
    set_auswahl(index);
    _auffrischen();
    _focus_equipment_card(index);
}

// ---- stash

void InventoryWindow::_lager_bauen() {
    const std::vector<sim::StashView> stash = sim_.stash();
    const std::vector<sim::LootView> loot = sim_.loot();
    const int64_t inv_cap = sim_.inventory_capacity(), stash_cap = sim_.stash_capacity();
    const int64_t inv_count = int64_t(loot.size()), stash_count = int64_t(stash.size());
    // Clamped at 0 because the count may exceed the capacity: 52 pieces in 50 places would
    // otherwise give -2, which would show up in the Take all label.
    const int64_t free_inv = std::max<int64_t>(0, inv_cap - inv_count);
    const int64_t free_stash = std::max<int64_t>(0, stash_cap - stash_count);
    int64_t storable = 0;
    for (const sim::LootView& l : loot) {
        const std::string r = sim_.store_refusal(l.index, l.uid);
        // A piece refused only for lack of room still counts as storable. Room is applied
        // separately through free_stash, which lets the tooltip tell a full stash from having
        // nothing to store.
        storable += r.empty() || r == "stash full";
    }
    // Points into the local stash vector, which stays unchanged until the method returns. The
    // first piece is the fallback when _lager_uid matches nothing, and null means the stash is
    // empty.
    const sim::StashView* selected = stash.empty() ? nullptr : &stash.front();
    for (const sim::StashView& s : stash)
        if (s.uid == _lager_uid) selected = &s;
    // Stores the piece really selected, so a uid that was sold, salvaged or taken does not linger.
    // An empty stash clears it.
    _lager_uid = selected ? selected->uid : std::string();

    for (size_t i = 0; i < stash.size(); ++i) {
        const sim::StashView& s = stash[i];
        const bool is_sel = selected && s.uid == selected->uid;
        auto* card = new FramedCard(&sim_, is_sel ? -1 : int(clamped_grade(s.grad)));
        card->setProperty("tip_key", QString::fromStdString(s.uid));
        card->setProperty("tip_hero", QString::fromStdString(tip_hero()));
        card->setProperty("stash_uid", QString::fromStdString(s.uid));
        card->setMinimumSize(112, 92);
        card->setFocusPolicy(Qt::StrongFocus);
        const QString grade = s.name.empty() ? Texts::qtr_fill("Grade %d", {s.grad}) : qv::ui::tr(s.name);
        card->setToolTip(grade + " · " + kind_word(s.art) + "\n" + PieceTexts::affixe(s));
        card_face(card, s.art, {kind_word(s.art), grade}, grade_colour(s.grad));
        const std::string uid = s.uid;
        connect(card, &QPushButton::clicked, this, [this, uid] {
            _lager_uid = uid;
            _auffrischen();
        });
        _grid->addWidget(card, int(i) / _grid_columns, int(i) % _grid_columns);
    }

    QLabel* heading = _text(Texts::qtr_fill("STASH · %d/%d", {stash_count, stash_cap}), palette::qcolor(palette::GOLD), 17);
    heading->setObjectName("InventoryStashHeading");
    _details_layout->addWidget(heading);
    QLabel* note = _text(qv::ui::tr("Stored pieces give no bonus and cannot be equipped. A full inventory moves the "
                                    "weakest free piece here."),
                         palette::qcolor(DIM), 14, false);
    note->setWordWrap(true);
    _details_layout->addWidget(note);
    const QString inv_full = Texts::qtr_fill("Inventory is full (%d/%d).", {inv_count, inv_cap});
    if (!selected) {
        QLabel* empty = _text(qv::ui::tr("The stash is empty."), palette::qcolor(DIM), 14);
        empty->setObjectName("InventoryStashEmpty");
        _details_layout->addWidget(empty);
    } else {
        const sim::StashView s = *selected;
        const QString grade = s.name.empty() ? Texts::qtr_fill("Grade %d", {s.grad}) : qv::ui::tr(s.name);
        QLabel* title = _text(Texts::qtr_fill("%s · %s (Grade %d)", {kind_word(s.art).toStdString(), grade.toStdString(), s.grad}),
                              grade_colour(s.grad), 17);
        title->setObjectName("InventoryStashSelected");
        _details_layout->addWidget(title);
        // The bonus is a fraction: 0.25 is shown as +25%. The doubled percent sign prints a single
        // one.
        _details_layout->addWidget(_text(Texts::qtr_fill("Bonus when equipped: +%.0f%%   ·   Value: %s gold",
                                                         {s.bonus * 100.0, kurz(s.wert).toStdString()}),
                                         palette::qcolor(palette::GOLD), 14));
        QLabel* affixes = _text(PieceTexts::affixe(s), palette::qcolor(DIM), 14, false);
        affixes->setWordWrap(true);
        _details_layout->addWidget(affixes);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QPushButton* take = _knopf(qv::ui::tr("Take"), "InventoryStashTake");
        take->setEnabled(free_inv > 0);
        take->setToolTip(free_inv > 0 ? qv::ui::tr("Move this piece back to the inventory.") : inv_full);
        QPushButton* sell = _knopf(Texts::qtr_fill("Sell · %s gold", {kurz(s.wert).toStdString()}), "InventoryStashSell");
        sell->setToolTip(qv::ui::tr("Sell this item for gold."));
        const int64_t shards = sim_.stash_salvage_shards(s.index);
        QPushButton* salvage =
            _knopf(Texts::qtr_fill("Salvage · +%d Tamahagane", {shards}), "InventoryStashSalvage");
        const bool full = sim_.stash_salvage_full(s.index);
        salvage->setEnabled(!full);
        salvage->setToolTip(full ? qv::ui::tr("Material storage is full. Spend Tamahagane or gems first.")
                                 : qv::ui::tr("Removes the selected pieces for Tamahagane. Gems return to materials; "
                                              "engravings are lost."));
        const int64_t index = s.index;
        // Index and uid go to the sim together. They date from this build, so the stash may have
        // changed before the click; a false result is then reported as a changed inventory.
        const std::string uid = s.uid;
        connect(take, &QPushButton::clicked, this, [this, index, uid] { stash_take(index, uid); });
        connect(sell, &QPushButton::clicked, this, [this, index, uid] { stash_sell(index, uid); });
        connect(salvage, &QPushButton::clicked, this, [this, index, uid] { stash_salvage(index, uid); });
        row->addWidget(take, 1);
        row->addWidget(sell, 1);
        _details_layout->addLayout(row);
        _details_layout->addWidget(salvage);
    }
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    _details_layout->addWidget(rule);
    // The label shows what can move now: with 12 stored pieces and 5 free places it says 5.
    QPushButton* take_all =
        _knopf(Texts::qtr_fill("Take all (%d)", {std::min(stash_count, free_inv)}), "InventoryStashTakeAll");
    take_all->setEnabled(stash_count > 0 && free_inv > 0);
    take_all->setToolTip(free_inv == 0 ? inv_full : qv::ui::tr("Moves as many pieces as fit, oldest first."));
    QPushButton* store_all = _knopf(Texts::qtr_fill("Store all unassigned (%d)", {std::min(storable, free_stash)}),
                                    "InventoryStashStoreAll");
    store_all->setEnabled(storable > 0 && free_stash > 0);
    // A full stash is named first, even if nothing could be stored anyway. The button is enabled
    // just in the middle case, where there are both storable pieces and room.
    store_all->setToolTip(free_stash == 0  ? qv::ui::tr("The stash is full.")
                          : storable > 0   ? qv::ui::tr("Equipped and protected items stay in the inventory.")
                                           : qv::ui::tr("No unassigned, unprotected items to store."));
    connect(take_all, &QPushButton::clicked, this, &InventoryWindow::stash_take_all);
    connect(store_all, &QPushButton::clicked, this, &InventoryWindow::stash_store_all);
    _details_layout->addWidget(take_all);
    _details_layout->addWidget(store_all);
    _details_layout->addStretch(1);
}

void InventoryWindow::stash_take(int64_t index, const std::string& uid) {
    if (sim_.take_from_stash(index, uid)) {
        feedback(qv::ui::tr("Moved to inventory."));
        // Clearing the uid lets the rebuild select the first remaining piece. After a refusal it
        // is kept, so the same piece stays selected if it is still there.
        _lager_uid.clear();
    } else {
        feedback(qv::ui::tr("Inventory changed. Review the stash again."));
    }
    _auffrischen();
}

// _lager_uid needs no reset here: when the sold piece is gone, _lager_bauen finds no match and
// falls back to the first one.
void InventoryWindow::stash_sell(int64_t index, const std::string& uid) {
    feedback(qv::ui::tr(sim_.sell_from_stash(index, uid) ? "Sold from stash." : "Inventory changed. Review the stash again."));
    _auffrischen();
}

void InventoryWindow::stash_salvage(int64_t index, const std::string& uid) {
    // Read before the salvage, because afterwards the index may belong to another piece or to
    // none.
    const int64_t shards = sim_.stash_salvage_shards(index);
    if (sim_.salvage_from_stash(index, uid)) feedback(Texts::qtr_fill("Salvaged %d · +%d Tamahagane", {int64_t(1), shards}));
    else feedback(qv::ui::tr("Inventory changed. Review the stash again."));
    _auffrischen();
}

void InventoryWindow::stash_take_all() {
    // The sim moves the pieces while the message is being put together, and the number shown is
    // its result, not the estimate on the button.
    feedback(Texts::qtr_fill("Moved %d pieces to inventory.", {sim_.take_all_from_stash()}));
    _auffrischen();
}

void InventoryWindow::stash_store_all() {
    feedback(Texts::qtr_fill("Moved %d pieces to stash.", {sim_.store_all_loot()}));
    _auffrischen();
}

// ---- sold list

void InventoryWindow::_sold_bauen() {
    // Uses the grid alone; the details column stays empty after clear_content.
    const std::vector<sim::BuyBackView> sold = sim_.sold_loot();
    if (sold.empty()) {
        QLabel* l = _text(qv::ui::tr("No sold equipment to buy back."), palette::qcolor(DIM), 14, false);
        l->setWordWrap(true);
        _grid->addWidget(l, 0, 0);
        return;
    }
    const int64_t gold = sim_.economy().gold;
    // Gold and space are read once for the whole list. They set the buttons as of this build, and
    // _buy_back still handles a refusal.
    const bool full = int64_t(sim_.loot().size()) >= sim_.inventory_capacity();
    for (size_t i = 0; i < sold.size(); ++i) {
        const sim::BuyBackView& e = sold[i];
        auto* card = new BoxPanel(MenuStyle::thin_frame());
        card->setMinimumSize(280, 64);
        auto* row = new QHBoxLayout(card);
        const QString grade = e.name.empty() ? Texts::qtr_fill("Grade %d", {e.grad}) : qv::ui::tr(e.name);
        QLabel* text = _text(Texts::qtr_fill("%s %s · Grade %d", {grade.toStdString(), kind_word(e.art).toStdString(), e.grad}),
                             grade_colour(e.grad), 14, false);
        text->setWordWrap(true);
        row->addWidget(text, 1, Qt::AlignVCenter);
        QPushButton* buy = _knopf(Texts::qtr_fill("Buy back · %s gold", {Texts::tausender(e.price)}),
                                  QString("InventoryBuyBack_%1").arg(e.index));
        buy->setEnabled(!full && gold >= e.price);
        // Missing space is named before missing gold, so with both lacking the player reads about
        // the full inventory.
        buy->setToolTip(full ? qv::ui::tr("Inventory is full")
                        : gold < e.price ? Texts::qtr_fill("Needs %s gold", {Texts::tausender(e.price)})
                                         : qv::ui::tr("Return this item to the inventory"));
        const int64_t index = e.index;
        connect(buy, &QPushButton::clicked, this, [this, index] { _buy_back(index); });
        row->addWidget(buy, 0, Qt::AlignVCenter);
        _grid->addWidget(card, int(i), 0);
    }
}

// The sim call runs first and its result picks the message. The refresh follows in both cases,
// which brings the list, the prices' enabled state and the free space up to date.
void InventoryWindow::_buy_back(int64_t index) {
    feedback(qv::ui::tr(sim_.buy_back_loot(index) ? "Equipment returned to inventory."
                                                  : "Could not buy back this item. Check gold and inventory space."));
    _auffrischen();
}

}  // namespace qv::ui
