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
// workshop_engraving.cpp the Engraving and Inscription modes
// workshop_decoration.cpp the Decoration mode: sockets, gems and the hero panel
// workshop_salvage.cpp  the Salvage mode and its Convert sub-mode
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <QImage>

#include <array>
#include <map>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/loot_records.h"
#include "sim/signal.h"
#include "sim/snapshot_records.h"
#include "ui/frame/window_destination.h"

class QBoxLayout;
class QComboBox;
class QTimer;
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
class SalvageReferenceView;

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
    static constexpr const char* CONVERT_TEXT =
        "Change the type of a free, unprotected piece. Grade, effects, gems and engraving stay.";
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
    QPushButton* codex_button() const { return _codex; }
    QString description() const { return _description->text(); }
    QString count_line() const { return _count->text(); }
    QString selection_text() const { return _selection->text(); }
    QString preview_text() const { return _preview->text(); }
    QString after_text() const { return _after->text(); }
    QString cost_text() const { return _cost->text(); }
    QString current_marking() const { return _current_marking->text(); }
    QString materials_text() const { return _materials_text->text(); }
    QString effects_heading() const { return _effects_heading->text(); }
    const std::string& engraving_choice() const { return _engraving_choice; }
    // The choice buttons in id order (tagged "choice_id").
    std::vector<QPushButton*> choice_buttons() const { return _choices; }
    QPushButton* kind_button(const std::string& kind) const;
    // Decoration: the socket and gem buttons, the choices, the hero panel.
    std::vector<QPushButton*> socket_buttons() const { return _socket_buttons; }
    std::vector<QPushButton*> gem_buttons() const { return _gem_buttons; }
    int64_t socket_choice() const { return _socket_choice; }
    const std::string& gem_choice() const { return _gem_choice; }
    const std::string& decoration_hero() const { return _decoration_hero_id; }
    QWidget* hero_panel() const { return _hero_panel; }
    QString hero_status() const { return _hero_status ? _hero_status->text() : QString(); }
    int hero_panel_builds() const { return hero_builds_; }
    // Salvage: the view, the tray's tooltips, the lines, the convert target.
    SalvageReferenceView* salvage_view() const { return _salvage_view; }
    QStringList tray_tooltips() const;
    QString shrine_state() const { return _shrine_state->text(); }
    QString salvage_line() const { return _salvage_line->text(); }
    QPushButton* clear_button() const { return _clear; }
    const std::string& convert_target() const { return _convert_target; }
    // One poll of the hero panel, as the 0.25 s timer runs it.
    void poll_decoration_hero() { _refresh_decoration_hero(); }
    // The ring's icon places: tooltip per place (three ingredients, then the result).
    QStringList ring_tooltips() const;
    // Rows' inventory indices in list order.
    std::vector<int64_t> row_indices() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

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
    QString _affix_lines(const sim::LootView& piece) const;
    // Engraving and Inscription (workshop_engraving.cpp)
    void build_engraving_widgets();
    void _engraving_category(const std::string& kind);
    void _update_engraving();
    void _build_engraving_choices(const sim::StateJson& catalogue, const sim::LootView* piece);
    void _engrave();
    QString _shards_text() const;
    static QString _engraving_effect(const sim::StateJson& entry);
    // Decoration (workshop_decoration.cpp)
    void build_decoration_widgets();
    void _update_decoration();
    void _build_socket_box(const sim::LootView* piece, const sim::GemCatalog& gems,
                           const std::map<std::string, int64_t>& stock);
    void _decorate();
    void _refresh_decoration_hero();
    void _build_hero_panel(const std::vector<sim::PartySnapshot>& recipients);
    const std::vector<QImage>& _decoration_frames(const std::string& hero_id);
    void _decoration_hero_step(int delta);
    static QPushButton* _wrap_toggle(const QString& text, const QString& name);
    // Salvage and Convert (workshop_salvage.cpp)
    void build_salvage_widgets();
    bool salvage_preview_on() const;
    void _alchemy_mode(const QString& sub_mode);
    void _salvage_selection_refresh();
    void _update_salvage();
    void _salvage();
    void _update_salvage_quick_select();
    void _salvage_quick_select();
    void _salvage_clear();
    void _convert_choose(const std::string& kind);
    void _update_convert();
    void _convert();
    bool quick_selectable(const sim::LootView& piece) const;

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
    std::string _engraving_choice;
    std::string _choices_key;
    std::string _deco_uid;
    bool deco_seen_ = false;
    int64_t _socket_choice = -1;
    std::string _gem_choice;
    std::string _socket_key;
    std::string _decoration_hero_id;
    std::string _hero_key;
    int hero_builds_ = 0;
    std::map<std::string, std::vector<QImage>> _frames_by_hero;
    int portrait_frame_ = 0;
    bool grid_on_ = false;
    int rebuilds_ = 0;
    bool building_ = true;

    QVBoxLayout* _column = nullptr;
    QHBoxLayout* _stage = nullptr;
    std::vector<QPushButton*> _tabs;
    QPushButton* _codex = nullptr;
    QLabel* _description = nullptr;
    QWidget* _item_panel = nullptr;
    QLabel* _count = nullptr;
    QPushButton* _clear = nullptr;
    QScrollArea* _detail_scroll = nullptr;
    QWidget* _detail = nullptr;
    QVBoxLayout* _detail_column = nullptr;
    QWidget* _portrait_row = nullptr;
    QLabel *_target_heading = nullptr, *_portrait = nullptr, *_selection = nullptr, *_preview = nullptr;
    QWidget* _ring = nullptr;
    std::array<QLabel*, 4> _ring_icons{};
    QScrollArea* _reference_scroll = nullptr;
    ReforgeReferenceView* _reference = nullptr;
    QPushButton* _action = nullptr;
    // Engraving and Inscription
    QWidget* _kind_row = nullptr;
    std::vector<QPushButton*> _kind_buttons;
    QWidget *_materials_panel = nullptr, *_effects_panel = nullptr, *_choices_box = nullptr;
    QLabel *_materials_heading = nullptr, *_materials_text = nullptr, *_effects_heading = nullptr;
    QLabel *_current_marking = nullptr, *_after = nullptr, *_cost = nullptr;
    std::vector<QPushButton*> _choices;
    // Decoration
    std::vector<QPushButton*> _socket_buttons, _gem_buttons;
    QWidget* _hero_panel = nullptr;
    QLabel *_hero_status = nullptr, *_hero_portrait = nullptr;
    QComboBox* _hero_chooser = nullptr;
    QTimer *_hero_poll = nullptr, *_hero_anim = nullptr;
    // Salvage and Convert
    struct Preview {
        int64_t index = 0;
        sim::SalvagePreview p;
    };
    std::vector<Preview> _salvage_previews;
    int64_t _salvage_total = 0;
    std::string _convert_target;
    SalvageReferenceView* _salvage_view = nullptr;
    QWidget* _shrine = nullptr;
    std::array<QLabel*, 5> _tray{};
    QLabel *_shrine_state = nullptr, *_salvage_line = nullptr;
};

}  // namespace qv::ui
