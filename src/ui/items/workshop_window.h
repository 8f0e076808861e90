// Workshop ("workshop_window"): the window in which the player works on the
// inventory's pieces, with one shared item list, seven modes and one action
// button. It keeps no item model: each refresh reads the port's loot view,
// and the list is rebuilt only when that view (compared as canonical JSON),
// the mode, the engraving kind or the language changed. Pieces change only
// through port commands sent from the action button, each after a check
// that the view is still the one shown.
//
// workshop_window.cpp  build, modes, refresh, selection, layout, dispatch
// workshop_modes.cpp   the Upgrade, Synthesis and Reforge update and act steps
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/loot_records.h"
#include "sim/signal.h"
#include "ui/frame/window_destination.h"

class QBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class ItemTipList;
class ReforgeReferenceView;

class Workshop : public QWidget, public WindowDestination {
    Q_OBJECT
public:
    static constexpr const char* KIND = "workshop_window";

    struct Mode {
        const char* name;
        const char* description;
    };
    static constexpr std::array<Mode, 7> MODES = {{
        {"Upgrade", "Improve equipment with gold. Assigned equipment stays with its character."},
        {"Synthesis", "Combine three matching, unassigned pieces into one higher-grade item."},
        {"Engraving", "Engrave one effect into a piece with Tamahagane. A new engraving replaces the old one."},
        {"Inscription", "One effect per Ancient piece, paid in Tamahagane. A new inscription replaces the old one."},
        {"Decoration", "Set gems into the sockets of Master and Ancient equipment. A replaced gem is destroyed."},
        {"Reforge", "Reroll all effects of a piece for gold. Protected pieces cannot be reforged."},
        {"Salvage",
         "Dismantle free, unprotected pieces into Tamahagane instead of selling them. Gems return; engravings are lost."},
    }};
    static constexpr const char* UNAVAILABLE_TIP = "This operation is unavailable. No equipment will be consumed.";

    explicit Workshop(view::SimPort& sim, QWidget* parent = nullptr);
    ~Workshop() override;

    // The one workshop: the open one restored, shown and focused (mode and
    // selection kept), else a new one placed by the cascade. Null without a game.
    static Workshop* oeffnen(QWidget* parent);
    static Workshop* oeffnen(QWidget* parent, view::SimPort& sim);

    // A name outside MODES is ignored.
    void _mode(const QString& mode);
    // An index outside the list read at the last rebuild is ignored; the
    // list's own row highlight stays as it is.
    void _select(int64_t index);
    void refresh(bool clear_selection = false);
    // By destination: a mode name selects that mode; a piece by index.
    void _select(const QString& what) override { _mode(what); }
    bool preview_equipment(qint64 index) override;

    // Display rules shared with the tests.
    static QString _signed_percent(double fraction);
    static QString display_name(const std::string& id);
    static QString _equipment_caption(const sim::LootView& piece);
    static QString _equipment_tile_label(const sim::LootView& piece);

    // State the callers and tests read.
    QLineEdit* _search = nullptr;
    ItemTipList* _list = nullptr;
    const QString& current_mode() const { return _current_mode; }
    int64_t selected_index() const { return _selected_index; }
    const std::string& engraving_kind() const { return _engraving_kind; }
    int rebuilds() const { return rebuilds_; }
    bool salvage_grid() const { return grid_on_; }
    ReforgeReferenceView* reference() const { return _reference; }
    QPushButton* action_button() const { return _action; }
    QPushButton* tab(const QString& mode) const;
    QString description() const { return _description->text(); }
    QString count_line() const { return _count->text(); }
    QString selection_text() const { return _selection->text(); }
    QString preview_text() const { return _preview->text(); }
    // The ring's icon places: tooltip per place (three ingredients, then the result).
    QStringList ring_tooltips() const;
    // Rows' inventory indices in list order.
    std::vector<int64_t> row_indices() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // build (workshop_window.cpp)
    void build_widgets();
    void wire();
    void retranslate_fixed();
    // frame
    std::vector<sim::LootView> read_loot() const;
    static std::string serialise(const std::vector<sim::LootView>& loot, bool with_value);
    std::string filter_key() const;
    bool stale() const;
    void rebuild_list(const std::vector<sim::LootView>& loot, const std::string& snapshot, int64_t keep);
    void set_no_selection_text();
    void set_row_texts();
    void run_updates();
    void _layout();
    void set_action(const QString& text, bool enabled, const QString& tooltip);
    void act();
    bool selection_valid() const;
    const sim::LootView* selected() const;
    QListWidgetItem* row_of(int64_t index) const;
    // modes (workshop_modes.cpp)
    void _update_upgrade();
    void _upgrade();
    void _update_synthesis();
    void _synthesize();
    void _update_reforge();
    void _reforge();
    void _update_unbuilt();
    QString _affix_lines(const sim::LootView& piece) const;

    view::SimPort& sim_;
    std::vector<sim::ScopedConnection> connections_;
    std::vector<sim::LootView> _items;
    std::string _snapshot;
    std::string _rendered_filter;
    bool rendered_once_ = false;
    int64_t _selected_index = -1;
    QString _current_mode = "Upgrade";
    std::string _engraving_kind = "blade";
    std::optional<sim::ForgeOffer> _upgrade_quote;
    std::string _reforge_note_uid;
    bool grid_on_ = false;
    int rebuilds_ = 0;
    bool building_ = true;

    QVBoxLayout* _column = nullptr;
    QHBoxLayout* _stage = nullptr;
    QHBoxLayout* _tab_row = nullptr;
    std::vector<QPushButton*> _tabs;
    QPushButton* _codex = nullptr;
    QLabel* _description = nullptr;
    QWidget* _item_panel = nullptr;
    QLabel* _count = nullptr;
    QPushButton* _clear = nullptr;
    QScrollArea* _detail_scroll = nullptr;
    QWidget* _detail = nullptr;
    QVBoxLayout* _detail_column = nullptr;
    QLabel *_target_heading = nullptr, *_portrait = nullptr, *_selection = nullptr, *_preview = nullptr;
    QLabel* _unbuilt = nullptr;
    QWidget* _ring = nullptr;
    std::array<QLabel*, 4> _ring_icons{};
    QScrollArea* _reference_scroll = nullptr;
    ReforgeReferenceView* _reference = nullptr;
    QPushButton* _action = nullptr;
};

}  // namespace qv::ui
