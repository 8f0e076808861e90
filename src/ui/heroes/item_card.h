// ItemCard ("HeroItemCard"): one inventory piece (grade, kind, bonus,
// affixes, sockets, engraving, inscription, lock state, wearer, sale value)
// with its buttons, or an empty state. The card issues no command: every
// button is a request (action_requested) that its owner carries out.
//
// This is the card the hero details overlay needs until the item windows
// bring their full one; it keeps the same members and texts.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

#include "sim/loot_records.h"

class QLabel;
class QPushButton;

namespace qv::ui {

class ItemCard : public QWidget {
    Q_OBJECT
public:
    explicit ItemCard(QWidget* parent = nullptr);

    // Shows the piece; the equip button reads "Unequip" for a worn piece,
    // else "Equip" ("Equip on %s"), disabled for a loose piece while the hero
    // is not available. Does nothing when nothing changed since last time.
    void show_item(const sim::LootView& piece, const QString& hero_name, bool available);
    // The game's reason against storing the next piece shown (empty: none);
    // set by the owner before show_item.
    void set_store_refusal(const std::string& reason) { store_refusal_ = reason; }
    // The empty state: "%s slot is empty." or the general hint; "Choose
    // equipment" only with `can_choose`.
    void clear(const QString& slot_text, bool can_choose = false);

    // The piece's uid, or "#" and its inventory index when it has none.
    static std::string key(const sim::LootView& piece);
    // "Charm" for "ki", else the kind with a capital first letter (translated).
    static QString art_name(const std::string& kind);
    static QString _kurz(int64_t n);

    bool showing_piece() const { return has_piece_; }
    QString text() const;

    QPointer<QLabel> _title, _values;
    QPointer<QPushButton> _equip, _lock, _stash, _inspect, _choose;

Q_SIGNALS:
    // "choose" (index -1), "equip", "lock", "stash", "inventory".
    void action_requested(const QString& kind, int index);

private:
    bool has_piece_ = false;
    int64_t index_ = -1;
    std::string last_;
    std::string store_refusal_;  // what was shown last (piece, hero, availability, language)
};

}  // namespace qv::ui
