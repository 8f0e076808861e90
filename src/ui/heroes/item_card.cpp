/*
 * Builds the card's labels and buttons once and afterwards only changes their texts, tooltips,
 * enabled state and visibility. Two entry points switch the card between its states: show_item
 * fills it from a piece, clear empties it, and the constructor ends in the empty state. Both keep
 * has_piece_, index_ and last_ in step, so a click reports the piece on display and an unchanged
 * piece costs no redraw. The refusal text set beforehand is read by show_item and survives clear.
 */
#include "ui/heroes/item_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "sim/snapshot_records.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"

namespace qv::ui {

ItemCard::ItemCard(QWidget* parent) : QWidget(parent) {
    setObjectName("HeroItemCard");
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    _title = new QLabel;
    _title->setObjectName("ItemCardTitle");
    _title->setFont(MenuStyle::font(16));
    MenuStyle::set_text_colour(_title, QColor("#f5b62b"));
    // Names come from game data; plain text format shows any markup in them literally.
    _title->setWordWrap(true);
    _title->setTextFormat(Qt::PlainText);
    col->addWidget(_title);
    _values = new QLabel;
    _values->setObjectName("ItemCardValues");
    _values->setFont(MenuStyle::font(14));
    MenuStyle::set_text_colour(_values, QColor("#d8d8d2"));
    _values->setWordWrap(true);
    _values->setTextFormat(Qt::PlainText);
    col->addWidget(_values);
    // Makes one button at the end of the column. The click handler reads index_ when clicked, not
    // when connected, so one connection serves whichever piece is shown later.
    const auto knopf = [this, col](const char* name, const char* kind) {
        auto* b = new QPushButton;
        b->setObjectName(name);
        b->setFont(MenuStyle::font(14));
        b->setMinimumHeight(36);
        const QString k = kind;
        connect(b, &QPushButton::clicked, this, [this, k] { Q_EMIT action_requested(k, k == "choose" ? -1 : int(index_)); });
        col->addWidget(b);
        return b;
    };
    // The row enters the column before the buttons exist, which places it above the stash button.
    // The helper puts each button into the column, so equip and lock are taken out again and moved
    // side by side into this row; removeWidget only ends the layout's hold on them and deletes
    // nothing.
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    col->addLayout(row);
    _equip = knopf("ItemCardEquip", "equip");
    _lock = knopf("ItemCardLock", "lock");
    col->removeWidget(_equip);
    col->removeWidget(_lock);
    row->addWidget(_equip);
    row->addWidget(_lock);
    _stash = knopf("ItemCardStash", "stash");
    _inspect = knopf("ItemCardInspect", "inventory");
    _choose = knopf("ItemCardChoose", "choose");
    clear(QString());
}

// The "#" form, such as "#7" for index 7, names a place in the inventory rather than the piece
// itself.
std::string ItemCard::key(const sim::LootView& piece) {
    if (!piece.uid.empty()) return piece.uid;
    std::string key = "#";
    key += std::to_string(piece.index);
    return key;
}

QString ItemCard::art_name(const std::string& kind) {
    if (kind == "ki") return qv::ui::tr("Charm");
    QString k = QString::fromStdString(kind);
    if (!k.isEmpty()) k[0] = k[0].toUpper();
    return qv::ui::tr(k.toStdString());
}

// The sign is kept and both directions shorten alike: 1500 gives "1.5k", -2500 gives "-2.5k",
// 1234567 gives "1.2M", and 999 stays "999".
QString ItemCard::_kurz(int64_t n) {
    if (n >= 1'000'000 || n <= -1'000'000) return QString::asprintf("%.1fM", double(n) / 1e6);
    if (n >= 1000 || n <= -1000) return QString::asprintf("%.1fk", double(n) / 1e3);
    return QString::number(n);
}

QString ItemCard::text() const { return (_title ? _title->text() : QString()) + "\n" + (_values ? _values->text() : QString()); }

void ItemCard::show_item(const sim::LootView& piece, const QString& hero_name, bool available) {
    sim::StateJson j;
    sim::to_json(j, piece);
    // Everything besides the piece that changes a text or a button has to be part of this string,
    // the refusal and the language included. A new input left out of it would stay invisible until
    // something else changed.
    const std::string shown =
        j.dump() + "|" + hero_name.toStdString() + "|" + (available ? "1" : "0") + "|" + Texts::language() + "|" + store_refusal_;
    if (has_piece_ && shown == last_) return;
    last_ = shown;
    has_piece_ = true;
    index_ = piece.index;
    _title->setText(Texts::qtr_fill("%s %s", {piece.name, art_name(piece.art).toStdString()}));
    _title->show();
    QStringList lines;
    // Bonus and affix values are fractions: a bonus of 0.12 reads "+12%", an affix of 0.035 reads
    // "+3.5%".
    lines << Texts::qtr_fill("Bonus: +%.0f%%", {piece.bonus * 100.0});
    for (const sim::Affix& a : piece.affixes) lines << Texts::qtr_fill("%s +%.1f%%", {a.id, a.value * 100.0});
    if (piece.sockets > 0)
        lines << Texts::qtr_fill("Sockets: %d/%d", {int64_t(piece.gems.size()), piece.sockets});
    if (!piece.engraving.empty()) lines << Texts::qtr_fill("Engraving: %s", {piece.engraving});
    if (!piece.inscription.empty()) lines << Texts::qtr_fill("Inscription: %s", {piece.inscription});
    lines << qv::ui::tr(piece.locked ? "Locked" : "Not locked");
    // `held` decides whether the piece is worn; `traeger` only supplies the name displayed.
    lines << (piece.held.empty() ? qv::ui::tr("Not carried") : Texts::qtr_fill("Worn by %s", {piece.traeger}));
    lines << Texts::qtr_fill("Value: %s gold", {_kurz(piece.wert).toStdString()});
    _values->setText(lines.join("\n"));
    const bool worn = !piece.held.empty();
    _equip->setText(qv::ui::tr(worn ? "Unequip" : "Equip"));
    _equip->setToolTip(worn ? QString() : Texts::qtr_fill("Equip on %s", {hero_name.toStdString()}));
    // A worn piece can be taken off even while the hero is unavailable; availability only limits
    // putting one on.
    _equip->setEnabled(worn || available);
    _lock->setText(qv::ui::tr(piece.locked ? "Unlock item" : "Lock item"));
    _stash->setText(qv::ui::tr("Store in stash"));
    // The stash takes no worn and no locked piece, and none while the game refuses it.
    _stash->setEnabled(!worn && !piece.locked && store_refusal_.empty());
    // Tested in the same order as the conditions above, so the first obstacle is the one
    // explained. With none, the empty text also wipes the tooltip of the piece shown before.
    QString why;
    if (worn) why = qv::ui::tr("Unequip it first.");
    else if (piece.locked) why = qv::ui::tr("Unlock it first.");
    else if (store_refusal_ == "stash full") why = qv::ui::tr("The stash is full.");
    else if (!store_refusal_.empty()) why = qv::ui::tr("This piece cannot be stored now.");
    _stash->setToolTip(why);
    _inspect->setText(qv::ui::tr("Inspect item"));
    for (QPushButton* b : {_equip.data(), _lock.data(), _stash.data(), _inspect.data()}) b->show();
    _choose->hide();
}

// Emptying last_ makes the next show_item draw again, even for the very piece that was shown
// before. An empty slot_text selects the general hint and hides the title.
void ItemCard::clear(const QString& slot_text, bool can_choose) {
    has_piece_ = false;
    index_ = -1;
    last_.clear();
    _title->setText(slot_text);
    _values->setText(slot_text.isEmpty()
                        ? qv::ui::tr("Select an equipment slot or an inventory piece to see its details.")
                        : Texts::qtr_fill("%s slot is empty.", {slot_text.toStdString()}));
    _title->setVisible(!slot_text.isEmpty());
    for (QPushButton* b : {_equip.data(), _lock.data(), _stash.data(), _inspect.data()}) b->hide();
    _choose->setText(qv::ui::tr("Choose equipment"));
    _choose->setVisible(can_choose);
}

}  // namespace qv::ui
