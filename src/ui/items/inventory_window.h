// InventoryWindow ("inventory_window"): every piece of loot in a grid with
// tabs (all, unassigned, equipped, sold, stash, materials), type, rarity and
// text filters and four sorts; the detail card of the selected piece with
// its actions (forge, unequip, lock, sell, store, the workshop links); the
// stash with its actions; the sold list with buy-back. It keeps no item
// model: each refresh re-reads the port's views and rebuilds the content,
// and every change is a port command sent from a click after a re-check of
// the piece the card showed. The window never marks loot seen; its callers do.
//
// inventory_window.cpp  build, wiring, refresh, openers and the layout pass
// inventory_grid.cpp    the grid, the stash view and the sold list
// inventory_card.cpp    the detail card and its actions
// inventory_compare.cpp  the equip comparison of the detail card
// inventory_arrange.cpp  where the comparison sits and its big view and focus columns
// inventory_vault.cpp   the materials tab: the material vault (rules in vault_rules.*)
// inventory_synthesis.cpp the synthesis block of the detail card
// inventory_overlay.cpp the item inspection overlay and its focus trap
// inventory_footer.cpp  the footer (market, gear sets, workshop, formation) and the bulk sale
// inventory_rules.*     filters, statuses, empty texts, the layout decision
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sim/loot_records.h"
#include "sim/signal.h"
#include "sim/snapshot_records.h"
#include "ui/frame/window_destination.h"
#include "ui/items/inventory_rules.h"
#include "ui/items/vault_rules.h"

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QTimer;
class QVBoxLayout;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class FlowLayout;
struct InventoryProbe;

class InventoryWindow : public QWidget, public WindowDestination {
    Q_OBJECT
public:
    static constexpr const char* KIND = "inventory_window";

    explicit InventoryWindow(view::SimPort& sim, QWidget* parent = nullptr);
    ~InventoryWindow() override;

    // The one inventory window: the open one restored, shown and focused,
    // else a new one placed by the cascade.
    static InventoryWindow* oeffnen(QWidget* parent, view::SimPort& sim);
    // Escape (not a repeat) or the game-pad's B button.
    static bool ist_zurueck(const QEvent* event);

    // The callers' protocol for one hero (and kind): comparison hero, search
    // emptied, type filter, rarity filter 0, selection, then the tab.
    void zeige_fuer(const std::string& hero, int kind_entry, int64_t auswahl, const std::string& tab);
    bool preview_equipment(qint64 index) override;
    void preview_fighter_slot(const std::string& hero_id, const std::string& kind);
    void _filter_setzen(const std::string& tab);
    void _auffrischen();

    // Number texts of the comparison: a whole number when within 0.05 of
    // one, else two decimals; Ki per hit as a percentage (" pp" for a change).
    static QString _zahl(double value);
    static QString _vergleich_wert(const std::string& key, double value, bool change);

    // The material vault (the materials tab): its records, the shown ones,
    // the choices (each only on that tab) and the jump to a hero's gear.
    std::vector<vault::Material> _material_catalog() const;
    std::vector<vault::Material> _material_visible(const std::vector<vault::Material>& all) const;
    void _material_category_select(const std::string& category);
    void _material_sort_select(int sort);
    void _material_select(const std::string& name);
    void _material_formation_select(const std::string& hero_id);
    void _material_equipment_open(const std::string& hero_id, const std::string& kind);
    const std::string& material_selected() const { return _material_selected; }
    const std::string& material_hero() const { return _material_hero_id; }

    // Members other windows set directly (setting them does not refresh).
    std::string _vergleich_held;
    void set_auswahl(int64_t index);
    int64_t auswahl() const { return _auswahl; }
    const std::string& filter() const { return _filter; }
    QLineEdit* search_field() const { return _suche; }
    QComboBox* type_filter() const { return _typ_filter; }
    QComboBox* rarity_filter() const { return _rarity_filter; }
    // The content grid (cards carry "loot_index"), for the self-checks.
    QGridLayout* grid() const { return _grid; }
    QWidget* grid_widget() const { return _sammlung; }
    // The bulk-sale question ("InventoryBulkSaleConfirm"), built with the window.
    QDialog* sell_confirmation() const { return _sell_confirmation; }
    // The item inspection overlay ("InventoryItemOverlay") and whether it is open.
    QWidget* item_overlay() const { return _item_overlay; }
    bool inspecting() const;
    // The detail column's view: false "Synthesis", true "Item details" (the
    // comparison's focus columns in the big view).
    bool item_view() const { return _item_view; }
    // The bytes of the idle-portrait frames cached for the window's life.
    size_t portrait_cache_bytes() const {
        size_t n = 0;
        for (const auto& [hero, frames] : _vergleich_portrait_frames)
            for (const QImage& f : frames) n += size_t(f.sizeInBytes());
        return n;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab wrap inside the inspection overlay while it is open.
    bool focusNextPrevChild(bool next) override;

private:
    friend struct InventoryProbe;
    // build and wiring
    void build_widgets();
    void build_filter_rows(QVBoxLayout* column);
    void build_content_row(QVBoxLayout* column);
    void wire();
    void retranslate_fixed();
    // refresh
    void mark_dirty();
    void _auffrischen_inhalt();
    void _neu_bauen(const std::vector<sim::LootView>& shown, const std::vector<sim::PartySnapshot>& recipients);
    void clear_content();
    void _focus_equipment_card(int64_t index);
    void _spalten_anpassen();
    void _wurzel_einpassen();
    inventory::FilterState filter_state() const;
    std::vector<sim::LootView> _filtern(const std::vector<sim::LootView>& loot) const;
    // grid, stash, sold (inventory_grid.cpp)
    void build_listing(const std::vector<sim::LootView>& shown, const std::vector<sim::PartySnapshot>& recipients);
    void build_empty_state();
    QPushButton* item_card(const sim::LootView& piece, bool selected, const std::vector<sim::PartySnapshot>& recipients);
    void _lager_bauen();
    void _sold_bauen();
    void _buy_back(int64_t index);
    void stash_take(int64_t index, const std::string& uid);
    void stash_sell(int64_t index, const std::string& uid);
    void stash_salvage(int64_t index, const std::string& uid);
    void stash_take_all();
    void stash_store_all();
    void clear_filters();
    void card_pressed(int64_t index);
    // detail card (inventory_card.cpp)
    QWidget* _karte(const sim::LootView& piece, const std::vector<sim::PartySnapshot>& recipients);
    bool _item_current(int64_t index, const sim::LootView& shown);
    void card_forge(const sim::LootView& shown);
    void card_unequip(const sim::LootView& shown);
    void card_lock(const sim::LootView& shown);
    void card_sell(const sim::LootView& shown);
    void card_store(const sim::LootView& shown);
    void card_workshop(const sim::LootView& shown, const std::string& mode);
    // equip comparison of the detail card (inventory_compare.cpp)
    void _vergleich_bauen(QVBoxLayout* column, const sim::LootView& piece, const std::vector<sim::PartySnapshot>& heroes);
    void vergleich_update();
    void vergleich_equip();
    void vergleich_animate(bool step);
    QString _vorschau_text(int64_t index, const std::string& hero, const QString& name);
    const std::vector<QImage>& _vergleich_idle_frames(const std::string& hero);
    // synthesis block of the detail card (inventory_synthesis.cpp)
    QWidget* _synthese_bauen(const sim::LootView& piece);
    int ring_min_height() const;
    void synth_inspect(int number, const std::string& uid);
    void synth_combine(const sim::SynthesisOffer& offer, const std::vector<sim::LootView>& ingredients, int64_t grade);
    void synth_all(const std::string& kind, int64_t grade);
    void synth_reset_filters();
    // inspection overlay (inventory_overlay.cpp)
    void build_overlay();
    void _item_inspection_open();
    void _item_inspection_close();
    void _item_inspection_restore_focus();
    void overlay_title(const sim::LootView& piece);
    void overlay_after_refresh(const std::vector<sim::LootView>& shown);
    void place_overlay(const std::string& detail_place, int margin, bool big_view);
    bool overlay_takes(const QWidget* w) const;
    std::vector<QWidget*> overlay_focusables() const;
    QWidget* _item_overlay_first_focus(bool last = false) const;
    void focus_in_overlay(QWidget* w);
    void _item_overlay_focus_changed(QWidget* old, QWidget* now);
    void _item_overlay_restore_focus();
    // footer and bulk sale (inventory_footer.cpp)
    void _fusszeile(QVBoxLayout* column);
    void wire_footer();
    void retranslate_footer();
    void footer_market();
    void footer_gear_sets();
    void footer_workshop();
    void footer_formation();
    void _bulk_sale_request();
    void _bulk_sale_confirmed();
    // material vault (inventory_vault.cpp)
    void _material_bauen(const std::vector<sim::PartySnapshot>& recipients);
    void _material_held_bauen(const std::vector<sim::PartySnapshot>& recipients);
    void material_arrange(bool two_columns);
    void material_focus_later(const QString& name, const QString& hero_id = {});
    // where the comparison sits and which arrangement it takes (inventory_arrange.cpp)
    void vergleich_platzieren(const inventory::LayoutDecision& d);
    void _vergleich_rezept_portrait(bool on);
    void _vergleich_fokus_anordnen(bool on);
    void vergleich_bilder(int size_class);
    void synthese_platzieren(const inventory::LayoutDecision& d);
    void view_tab_pressed(bool item_view);
    // small widget helpers
    QLabel* _text(const QString& text, const QColor& colour, int px = 14, bool elide = true);
    QPushButton* _knopf(const QString& text, const QString& name = {}, const std::string& tip_key = {});
    void _sicht_sichern(QScrollArea* area, QWidget* control);
    std::string tip_hero() const;
    void feedback(const QString& text);
    void _option_keyboard(QComboBox* box, int step);

    view::SimPort& sim_;
    std::vector<sim::ScopedConnection> connections_;
    bool dirty_ = false;
    bool built_ = false;

    std::string _filter = "all";
    int64_t _auswahl = -1;
    std::string _auswahl_uid;
    std::string _lager_uid;
    bool _item_view = false;
    std::set<std::string> _angezeigt_uids;
    int64_t _focus_pending = -1;
    bool focus_scheduled_ = false;
    int rebuilds_ = 0;

    QWidget* _root = nullptr;
    QVBoxLayout* _layout_column = nullptr;
    QWidget* _header_plaque = nullptr;
    QLabel *_inventory_heading = nullptr, *_inventory_subtitle = nullptr;
    QLabel *_kopf = nullptr, *_anleitung = nullptr, *_feedback = nullptr, *_suchstand = nullptr;
    QWidget *_filter_reihe = nullptr, *_suchzeile = nullptr;
    FlowLayout* _filter_flow = nullptr;
    QHBoxLayout* _search_layout = nullptr;
    QButtonGroup* _tab_group = nullptr;
    std::map<std::string, QPushButton*> _filter_knopfe;
    QComboBox *_rarity_filter = nullptr, *_typ_filter = nullptr, *_sortierung = nullptr;
    QLineEdit *_suche = nullptr, *_material_search = nullptr;
    QHBoxLayout* _content_row = nullptr;
    // The comparison dock beside the grid, and the detail column's view switch.
    QScrollArea* _vergleich_scroll = nullptr;
    QWidget* _vergleich_dock = nullptr;
    QVBoxLayout* _vergleich_dock_layout = nullptr;
    QSpacerItem* _vergleich_dock_tail = nullptr;
    QWidget* _detail_views = nullptr;
    QPushButton *_view_synthesis = nullptr, *_view_details = nullptr;
    QScrollArea *_collection_scroll = nullptr, *_detail_scroll = nullptr;
    QWidget *_sammlung = nullptr, *_details = nullptr, *_detail_column = nullptr;
    QGridLayout* _grid = nullptr;
    QVBoxLayout* _details_layout = nullptr;
    QPushButton *_verkaufe_alle = nullptr, *_close = nullptr;
    QPushButton *_market = nullptr, *_gear_sets = nullptr, *_workshop = nullptr, *_edit_formation = nullptr;
    // The bulk-sale question and its quote (uids in shown order, gold).
    QDialog* _sell_confirmation = nullptr;
    QLabel* _sell_question = nullptr;
    QPushButton *_sell_yes = nullptr, *_sell_no = nullptr;
    std::vector<std::string> _pending_bulk_uids;
    int64_t _pending_bulk_total = 0;
    // The comparison panel of the shown card (rebuilt with it), and the
    // portrait frames by hero for the window's life.
    struct CompareCard {
        QLabel *icon = nullptr, *name = nullptr, *features = nullptr;
    };
    struct CompareParts {
        int64_t index = -1;
        sim::LootView snapshot;
        std::vector<sim::PartySnapshot> heroes;
        QPointer<QLabel> portrait;
        QPointer<QComboBox> picker;
        QLabel *summary = nullptr, *loadout_details = nullptr, *alt_icon = nullptr, *alt_name = nullptr,
               *alt_impact = nullptr, *replacement = nullptr;
        std::map<std::string, QPushButton*> loadout;
        CompareCard current, next;
        QPushButton *alt_select = nullptr, *alt_next = nullptr, *equip = nullptr;
        QComboBox* alt_picker = nullptr;
        QGridLayout* values = nullptr;
        int alt_pos = 0;
        int64_t alt_index = -1;
        bool focus = false;  // the focus arrangement shows the hidden parts
        QLabel* alt_features = nullptr;  // the alternative's affixes (focus only)
        int picture = 0;                 // 0 compact, 1 big view, 2 focus
        const std::vector<QImage>* frames = nullptr;
        int frame = 0;
    };
    CompareParts _vg;
    QPointer<QWidget> _vergleich_panel;
    // Where the panel was built (the card and its position there).
    QPointer<QWidget> _vergleich_ursprung;
    int _vergleich_ursprung_index = 0;
    std::map<std::string, std::vector<QImage>> _vergleich_portrait_frames;
    QTimer* _vergleich_timer = nullptr;
    // The synthesis block of the shown card; "Include stash" for the window's life.
    QPointer<QWidget> _synthese_block, _synthese_ring;
    bool _synthese_mit_lager = false;
    // The inspection overlay and what its closing gives the focus back to.
    std::string _item_overlay_uid;
    QWidget *_item_overlay = nullptr, *_item_overlay_panel = nullptr;
    QVBoxLayout* _item_overlay_column = nullptr;
    QLabel* _item_overlay_title = nullptr;
    QPushButton* _item_overlay_close = nullptr;
    QScrollArea* _item_overlay_scroll = nullptr;
    QPointer<QWidget> _overlay_return_focus, _overlay_last_focus;
    std::string _overlay_return_uid;
    int64_t _overlay_return_index = -1;
    int _overlay_openings = 0;
    bool _overlay_fix_scheduled = false;
    // The vault's choices for the window's life, and its content of the last build.
    std::string _material_category = "All";
    int _material_sort = 0;
    std::string _material_selected, _material_hero_id;
    QPointer<QGridLayout> _material_content;
    QPointer<QWidget> _material_panel, _material_card;
    int _material_two_columns = -1;
    std::shared_ptr<const QImage> _material_backdrop;
    int _grid_columns = 2;
    int _art_height = 72;
    QWidget* _detail_bild = nullptr;
};

}  // namespace qv::ui
