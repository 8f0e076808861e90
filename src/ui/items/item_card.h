// ItemCard ("HeroItemCard"): one piece of equipment in full (head with the
// grade's slot frame and kind icon, name, grade and kind lines, the bonus,
// the sections "Basic stats", "Decoration", "Engraving", "Inscription", the
// lock, wearer and sell lines) and a row of four buttons, or an empty view.
// It reads the gem, engraving and inscription catalogues and the stash rule
// through the port and never changes the game: every button is a request
// (action_requested) that its owner carries out. The hero details embed
// one; the item tooltip builds one per hover and turns it into tooltip form.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/loot_records.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class FlowLayout;
struct ItemCardProbe;

class ItemCard : public QWidget {
    Q_OBJECT
public:
    // `sim` null: the port of the window context at each fill.
    explicit ItemCard(QWidget* parent = nullptr, view::SimPort* sim = nullptr);

    // Fills the card; nothing is rebuilt when piece, hero, availability and
    // language are as last time.
    void show_item(const sim::LootView& piece, const QString& hero_name, bool hero_available);
    void show_item(const sim::StashView& piece, const QString& hero_name, bool hero_available);
    // The empty view: "%s slot is empty." (or the general hint) and, with
    // `can_choose`, the "Choose equipment" button.
    void clear(const QString& slot_text, bool can_choose = false);
    int64_t current_index() const { return index_; }
    bool showing_piece() const { return index_ >= 0 || filled_; }
    // Buttons hidden, no frame, 300 px wide at least, lines unwrapped and
    // transparent to the mouse. Once, not undone.
    void as_tooltip();
    // One more line at the end, at least 14 px, transparent to the mouse.
    QLabel* add_line(const QString& text, const QColor& colour, bool right = false);
    // Every shown line, top to bottom (what a player reads on the card).
    QString text() const;

    static std::string key(const sim::LootView& piece);
    // "Charm" for "ki", else the kind in title case; translated.
    static QString art_name(const std::string& kind);
    static QString _signed(double value);
    static QString _kurz(int64_t n);

    // The buttons, for the owner's tests and focus.
    QPointer<QPushButton> _equip, _lock, _stash, _inspect, _choose;

Q_SIGNALS:
    // "choose" (index -1), "equip", "lock", "stash", "inventory".
    void action_requested(const QString& kind, int index);

private:
    friend struct ItemCardProbe;
    struct Piece;  // the fields the card reads, from a loot or a stash record
    void fill(const Piece& p, const std::string& signature, const QString& hero_name, bool hero_available);
    void set_section(QVBoxLayout* section, const std::vector<std::pair<QString, bool>>& lines);
    QLabel* line(const QString& text, const QColor& colour, int px);
    view::SimPort* port() const;
    void paintEvent(QPaintEvent* event) override;

    view::SimPort* sim_ = nullptr;
    int64_t index_ = -1;
    bool filled_ = false;
    bool tooltip_form_ = false;
    std::string signature_;
    int64_t grade_ = 0;
    QWidget* empty_view_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* empty_hint_ = nullptr;
    class SlotHead* head_ = nullptr;
    QLabel *name_ = nullptr, *grade_line_ = nullptr, *kind_line_ = nullptr, *bonus_ = nullptr;
    QVBoxLayout *basic_ = nullptr, *decoration_ = nullptr, *engraving_ = nullptr, *inscription_ = nullptr;
    QLabel *lock_line_ = nullptr, *wearer_ = nullptr, *sell_ = nullptr;
    QWidget* actions_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

}  // namespace qv::ui
