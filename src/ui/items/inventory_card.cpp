// The inventory's detail card of the selected piece: title, bonus and value,
// wearer, requirements, actions (forge, unequip, lock, sell, store), the
// modifiers with the workshop links and the inscription slot. Every action
// re-checks the piece first (_item_current) and sends nothing when it changed.
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/text_fit.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_destination.h"
#include "ui/frame/window_openers.h"
#include "ui/items/inventory_window.h"
#include "ui/items/workshop_window.h"
#include "ui/items/item_texts.h"
#include "view/sim_port.h"

namespace qv::ui {

using namespace items;

namespace {

// The card's box: warm brown for a worn piece, else neutral dark, with the
// grade's edge (3 px on top, 1 px around).
class CardBox : public QWidget {
public:
    CardBox(bool worn, QColor edge) : worn_(worn), edge_(std::move(edge)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts the 1 px pen on pixel centres, so the antialiased edge stays
        // sharp: a 200 x 100 card is outlined from 0.5 to 199.5 and from 0.5 to 99.5.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(worn_ ? QColor::fromRgbF(0.13, 0.115, 0.07) : QColor::fromRgbF(0.1, 0.1, 0.115));
        p.setPen(QPen(edge_, 1));
        p.drawRoundedRect(r, 3, 3);
        // Drawn last and from the full width, so the stripe lies over the outline and squares off
        // the two upper corners.
        p.fillRect(QRectF(0, 0, width(), 3), edge_);
    }

private:
    bool worn_;
    QColor edge_;
};

// The artwork: the kind icon centred in a box of the layout's height.
class CardArt : public QWidget {
public:
    // The icon is fetched once, here. It may be null, and then paintEvent leaves just the dark
    // background.
    explicit CardArt(const std::string& kind) : icon_(MenuStyle::icon(kind)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(20, 18, 16));
        if (!icon_) return;
        // The icon is a square that keeps 70 px free on both sides and 15 px above and below. At
        // 400 x 150 the side is min(260, 120) = 120, drawn at x 140, y 15. In a box narrower than
        // 140 px the difference turns negative, and the lower bound of 1 keeps the rectangle
        // valid.
        const int side = std::max(1, std::min(width() - 140, height() - 30));
        p.drawImage(QRect((width() - side) / 2, (height() - side) / 2, side, side), *icon_);
    }

private:
    view::Texture icon_;
};

}  // namespace

// Builds the card from top to bottom and returns it without a parent, so the caller has to place
// it. Each action button captures its own copy of the piece as it was shown, and the card_ methods
// compare that copy with the game's present state before they act. Object names set here are part
// of the contract: the layout code finds controls by them.
QWidget* InventoryWindow::_karte(const sim::LootView& piece, const std::vector<sim::PartySnapshot>& recipients) {
    const bool worn = !piece.held.empty();
    // Has to happen before _vergleich_bauen, which reads _vergleich_held to preselect the fighter.
    // For a piece nobody wears the value stays as it was, so the comparison keeps the fighter
    // chosen earlier.
    if (worn) _vergleich_held = piece.held;  // the comparison opens on the wearer
    auto* card = new CardBox(worn, grade_colour(piece.grad));
    card->setObjectName("InventoryItemCard");
    card->setMinimumWidth(inventory::KARTE_BREITE);
    card->setToolTip(PieceTexts::tooltip(piece, !recipients.empty()));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(9, 12, 9, 9);
    col->setSpacing(6);

    auto* art = new CardArt(piece.art);
    art->setFixedHeight(_art_height);
    _detail_bild = art;
    // The row is laid out inside the artwork widget itself, so the button floats over the painted
    // picture; the stretch pushes it to the right edge.
    auto* art_row = new QHBoxLayout(art);
    art_row->setContentsMargins(4, 4, 4, 4);
    art_row->addStretch(1);
    QPushButton* inspect = _knopf(qv::ui::tr("Inspect item"), "InventoryInspectItem");
    connect(inspect, &QPushButton::clicked, this, [this] { _item_inspection_open(); });
    art_row->addWidget(inspect, 0, Qt::AlignTop);
    col->addWidget(art);

    const QString grade_name = qv::ui::tr(piece.name);
    // A piece without a name shows kind and grade, as in "kind · Grade 3"; a named one shows "kind
    // · name (Grade 3)". The test uses the raw name, not the translated one.
    const QString title = piece.name.empty()
                              ? kind_word(piece.art) + " · " + Texts::qtr_fill("Grade %d", {piece.grad})
                              : Texts::qtr_fill("%s · %s (Grade %d)",
                                                {kind_word(piece.art).toStdString(), grade_name.toStdString(), piece.grad});
    QLabel* title_label = _text(title, grade_colour(piece.grad), 18, false);
    title_label->setObjectName("InventoryCardTitle");
    title_label->setWordWrap(true);
    col->addWidget(title_label);
    // The bonus is a fraction, so 0.25 reads as +25%.
    col->addWidget(_text(Texts::qtr_fill("Bonus: +%.0f%%   ·   Value: %s gold", {piece.bonus * 100.0, kurz(piece.wert).toStdString()}),
                         palette::qcolor(palette::GOLD), 14));
    // traeger takes precedence and held stands in when it is empty; "Unassigned" needs both to be
    // empty.
    col->addWidget(_text(piece.traeger.empty() && piece.held.empty()
                             ? qv::ui::tr("Carried by: Unassigned")
                             : Texts::qtr_fill("Carried by: %s", {piece.traeger.empty() ? piece.held : piece.traeger}),
                         palette::qcolor(TEXT), 14));
    QLabel* req = _text(qv::ui::tr("Class requirement · None") + "\n" + qv::ui::tr("Level requirement · None"),
                        palette::qcolor(DIM), 14, false);
    req->setObjectName("ItemRequirements");
    req->setToolTip(qv::ui::tr("Current equipment has no class or level restrictions. Ownership and fighter "
                               "availability still apply."));
    col->addWidget(req);

    // Actions
    auto* actions = new QWidget;
    actions->setObjectName("InventoryItemActions");
    auto* acol = new QVBoxLayout(actions);
    acol->setContentsMargins(0, 0, 0, 0);
    acol->setSpacing(6);
    // Without an offer from the game the card has no forge button at all. A locked offer still
    // gets its button, disabled and with a note below.
    if (const auto offer = sim_.forge_offer(piece.index)) {
        QPushButton* forge = _knopf(Texts::qtr_fill("Forge %s · +%.0f%% → +%.0f%% · %s gold",
                                                    {offer->name, piece.bonus * 100.0, offer->bonus * 100.0,
                                                     kurz(offer->preis).toStdString()}),
                                    "InventoryForge");
        if (const view::Texture t = MenuStyle::icon("forge")) forge->setIcon(QIcon(QPixmap::fromImage(*t)));
        // Gold is read when the card is built, so the button state is as old as the card. The
        // result of forge_loot decides when the button is pressed.
        forge->setEnabled(offer->unlocked && sim_.economy().gold >= offer->preis);
        // liga counts from zero while the text counts from one: an offer with liga 2 reads "league
        // 3". The note below uses the same shift.
        forge->setToolTip(offer->unlocked ? qv::ui::tr("Improve this piece. Its owner stays assigned.")
                                          : Texts::qtr_fill("Unlocks in league %d", {offer->liga + 1}));
        TextFit::install(forge, 14, 11);
        connect(forge, &QPushButton::clicked, this, [this, piece] { card_forge(piece); });
        acol->addWidget(forge);
        if (!offer->unlocked) {
            QLabel* note = _text(Texts::qtr_fill("Reach league %d to forge Master gear", {offer->liga + 1}),
                                 palette::qcolor(DIM), 14);
            note->setObjectName("InventoryForgeNote");
            acol->addWidget(note);
        }
    }
    if (worn) {
        QPushButton* unequip = _knopf(qv::ui::tr("Unequip"), "InventoryUnequip");
        connect(unequip, &QPushButton::clicked, this, [this, piece] { card_unequip(piece); });
        acol->addWidget(unequip);
    }
    QPushButton* lock = _knopf(qv::ui::tr(piece.locked ? "Unlock item" : "Lock item"), "InventoryLock");
    connect(lock, &QPushButton::clicked, this, [this, piece] { card_lock(piece); });
    acol->addWidget(lock);
    auto* sell_row = new QHBoxLayout;
    sell_row->setSpacing(6);
    QPushButton* sell = _knopf(Texts::qtr_fill("Sell · %s gold", {kurz(piece.wert).toStdString()}), "InventorySell");
    // A piece must be neither locked nor worn to be sold. When both apply the tooltip names the
    // lock first, so the player learns of the second obstacle after removing the first.
    sell->setEnabled(!piece.locked && !worn);
    sell->setToolTip(qv::ui::tr(piece.locked ? "Unlock this item before selling."
                                : worn       ? "Unequip this item before selling."
                                             : "Sell this item for gold."));
    connect(sell, &QPushButton::clicked, this, [this, piece] { card_sell(piece); });
    QPushButton* store = _knopf(qv::ui::tr("Store in stash"), "InventoryStoreItem");
    // An empty reason means the piece may be stored. The other reasons are compared by exact
    // spelling, so these strings have to match what the game returns.
    const std::string reason = sim_.store_refusal(piece.index, piece.uid);
    store->setEnabled(reason.empty());
    store->setToolTip(qv::ui::tr(reason == "assigned"     ? "Unequip this item before storing."
                                 : reason == "protected"  ? "Unlock this item before storing."
                                 : reason == "stash full" ? "The stash is full."
                                                          : "Move this piece to the stash. Stored pieces give no bonus."));
    connect(store, &QPushButton::clicked, this, [this, piece] { card_store(piece); });
    sell_row->addWidget(sell, 1);
    sell_row->addWidget(store, 1);
    acol->addLayout(sell_row);
    col->addWidget(actions);
    // The position of this call matters although it adds nothing to col directly: the comparison
    // notes how many items the column holds now and is later inserted there, between the actions
    // and the modifiers.
    _vergleich_bauen(col, piece, recipients);

    // Modifiers
    QLabel* mods = _text(PieceTexts::sockel(piece.sockets, piece.gems) + "\n" + PieceTexts::gravur(piece.engraving, true),
                         palette::qcolor(ACCENT), 14, false);
    mods->setObjectName("ItemModifierStatus");
    mods->setWordWrap(true);
    mods->setToolTip(qv::ui::tr("Gems and engravings are set in the Workshop (Decoration, Engraving)."));
    col->addWidget(mods);
    auto* links = new QHBoxLayout;
    links->setSpacing(6);
    // The first word of each pair is a key, not a text: it forms the button's object name, as in
    // "ItemOpenDecoration", and is handed to the workshop as its mode. It must stay untranslated;
    // the second word is the visible label.
    constexpr std::pair<const char*, const char*> LINKS[] = {{"Decoration", "View decoration"},
                                                             {"Engraving", "View engraving"}};
    for (const auto& [mode, label] : LINKS) {
        QPushButton* b = _knopf(qv::ui::tr(label), QString("ItemOpen%1").arg(mode));
        const std::string m = mode;
        connect(b, &QPushButton::clicked, this, [this, piece, m] { card_workshop(piece, m); });
        links->addWidget(b, 1);
    }
    col->addLayout(links);
    QLabel* slot = _text(PieceTexts::inschrift(piece.inscription, piece.grad, true), palette::qcolor(ACCENT), 14, false);
    // synthese_platzieren looks this name up to put the synthesis block just before the slot when
    // the card is not docked. Without it the block would go to the end.
    slot->setObjectName("ItemInscriptionSlot");
    slot->setToolTip(qv::ui::tr(piece.grad < inventory::INSCHRIFT_MIN_GRAD
                                    ? "Only Ancient pieces can be inscribed."
                                    : "Inscriptions are set in the Workshop (Inscription). They work while the piece is worn."));
    col->addWidget(slot);
    // There may be no synthesis block for a piece, hence the null test. Its place at the end is
    // provisional, as the layout pass moves it.
    if (QWidget* synthesis = _synthese_bauen(piece)) col->addWidget(synthesis);
    return card;
}

// Guards the card's actions against a list that changed since the card was drawn. It fetches the
// loot anew and requires the same identity, kind, grade, exact bonus, wearer and lock at that
// index. If an earlier piece has gone and index 5 now holds another uid, the action is refused. On
// a mismatch it has already told the player and refreshed, so the caller just returns.
bool InventoryWindow::_item_current(int64_t index, const sim::LootView& shown) {
    const std::vector<sim::LootView> loot = sim_.loot();
    // The list may have shrunk, so the index is tested against both ends before it is used.
    if (index >= 0 && index < int64_t(loot.size())) {
        const sim::LootView& now = loot[size_t(index)];
        if (now.uid == shown.uid && now.art == shown.art && now.grad == shown.grad && now.bonus == shown.bonus &&
            now.held == shown.held && now.locked == shown.locked)
            return true;
    }
    feedback(qv::ui::tr("Inventory changed. Review the selected item before continuing."));
    _auffrischen();
    return false;
}

// _item_current does not cover gold or league, so forge_loot can still refuse. Its result picks
// the message, and the card is refreshed either way.
void InventoryWindow::card_forge(const sim::LootView& shown) {
    if (!_item_current(shown.index, shown)) return;
    feedback(qv::ui::tr(sim_.forge_loot(shown.index, shown.grad) ? "Gear upgraded."
                                                                  : "Upgrade unavailable. Check gold and league requirements."));
    _auffrischen();
}

void InventoryWindow::card_unequip(const sim::LootView& shown) {
    if (!_item_current(shown.index, shown)) return;
    feedback(qv::ui::tr(sim_.unequip_loot(shown.index) ? "Gear returned to inventory." : "This piece is no longer equipped."));
    _auffrischen();
}

void InventoryWindow::card_lock(const sim::LootView& shown) {
    if (!_item_current(shown.index, shown)) return;
    // shown.locked is the state before the press, so its opposite is sent; the message below
    // likewise reads the old state, and true there means the piece has just been unlocked.
    sim_.set_loot_locked(shown.index, !shown.locked);
    feedback(qv::ui::tr(shown.locked ? "Item unlocked." : "Item protected from sale and synthesis."));
    // The refresh follows the game's loot_changed.
}

// The Sell button is enabled just for an unlocked, unworn piece, and _item_current compares lock
// and wearer, so a piece locked or equipped in the meantime does not reach sell_loot.
void InventoryWindow::card_sell(const sim::LootView& shown) {
    if (!_item_current(shown.index, shown)) return;
    // A sale that went through clears an earlier refusal line.
    if (sim_.sell_loot(shown.index)) feedback(QString());
    _auffrischen();
}

void InventoryWindow::card_store(const sim::LootView& shown) {
    if (!_item_current(shown.index, shown)) return;
    feedback(qv::ui::tr(sim_.store_loot(shown.index, shown.uid) ? "Moved to stash. It gives no bonus there."
                                                                 : "Inventory changed. Review the selected item before continuing."));
    _auffrischen();
}

// Opens the workshop on this piece, first setting the mode and then the selection. Nothing is
// changed in the inventory, so no refresh follows; if the workshop does not open, the press has no
// effect.
void InventoryWindow::card_workshop(const sim::LootView& shown, const std::string& mode) {
    if (!_item_current(shown.index, shown)) return;
    if (Workshop* w = Workshop::oeffnen(this, sim_)) {
        w->_mode(QString::fromStdString(mode));
        w->_select(shown.index);
    }
}

}  // namespace qv::ui
