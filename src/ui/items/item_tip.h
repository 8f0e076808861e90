// ItemTip: the rich tooltip of one piece named by its key (its uid, or "#"
// and its inventory index): the item card in tooltip form, a note for a
// stash piece, the requirement line and, with a hero, the comparison with
// what that hero wears of the same kind, stat by stat (green gains, red
// losses). Built afresh each time a tooltip opens.
//
// The toolkit's tooltip is text only, so the two controls catch the tooltip
// event themselves and show a frameless tooltip window holding the card:
// ItemTipSlot (ItemTip::Slot), a button tagged "tip_key" / "tip_hero", and
// ItemTipList (ItemTip::List), a list whose rows carry inventory indices.
#pragma once

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/loot_records.h"

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class ItemCard;
class ItemTipSlot;
class ItemTipList;

class ItemTip {
public:
    using Slot = ItemTipSlot;
    using List = ItemTipList;

    struct Found {
        std::optional<sim::LootView> loot;   // source "loot"
        std::optional<sim::StashView> stash;  // source "stash"
        bool empty() const { return !loot && !stash; }
        std::string source() const { return loot ? "loot" : stash ? "stash" : ""; }
    };
    struct Line {
        QString text;
        bool good = true;
    };
    using StatSums = std::map<std::string, double>;

    // The inventory piece with that uid, else the stash piece, else "#n"
    // for 0 <= n < inventory size; empty when nothing matches.
    static Found find(const view::SimPort& sim, const std::string& key);
    // A finished card in tooltip form; null when the key finds nothing.
    static ItemCard* build(view::SimPort& sim, const std::string& key, const std::string& hero_id);
    // The stat changes of wearing `item` instead of `worn` (none for a worn item).
    static std::vector<Line> compare_lines(const view::SimPort& sim, const sim::LootView& item,
                                           const std::optional<sim::LootView>& worn);
    static std::vector<Line> compare_lines(const view::SimPort& sim, const sim::StashView& item,
                                           const std::optional<sim::LootView>& worn);
    static StatSums stat_sums(const view::SimPort& sim, const std::vector<sim::Affix>& affixes,
                              const std::vector<std::string>& gems, const std::string& art, double bonus,
                              const std::string& engraving, const std::string& inscription);

    // Shows the card as the one tooltip window at a global position (the
    // card is taken over); `owner` hides it when it goes or the mouse leaves.
    static void show_popup(ItemCard* card, const QPoint& global_pos, QWidget* owner);
    static void hide_popup();
    // The tooltip window now shown, or null.
    static QWidget* popup();
};

// A button whose tooltip is the card of the piece in its "tip_key" tag,
// compared with what the hero in "tip_hero" wears; its plain tooltip when
// the key is empty or finds nothing.
class ItemTipSlot : public QPushButton {
public:
    explicit ItemTipSlot(QWidget* parent = nullptr, view::SimPort* sim = nullptr);
    void set_port(view::SimPort* sim) { sim_ = sim; }
    view::SimPort* port() const;

protected:
    bool event(QEvent* event) override;

private:
    view::SimPort* sim_ = nullptr;
};

// A list whose rows carry an inventory index (Qt::UserRole); the row under
// the pointer shows that piece's card, compared with "tip_hero".
class ItemTipList : public QListWidget {
public:
    explicit ItemTipList(QWidget* parent = nullptr, view::SimPort* sim = nullptr);
    void set_port(view::SimPort* sim) { sim_ = sim; }
    // The card of a row; null outside the list or when nothing is found.
    ItemCard* row_tooltip(int row);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    view::SimPort* port() const;
    view::SimPort* sim_ = nullptr;
};

}  // namespace qv::ui
