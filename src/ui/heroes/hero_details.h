// HeroDetails: the clan window's hero details overlay, a dark layer over the
// whole roster window that takes every mouse event while it shows one hero:
// browsing through every hero of the roster, three views (Overview,
// Detailed Stats, Title), the embedded hero panel, the item card and its
// actions, the party slot buttons, the animation preview, a focus trap and
// its keys. It is built once with the roster window and shown and hidden
// from then on; other windows open it through the roster window.
//
// It reads the game through the port and changes it only by the item card's
// commands; recruiting, reviving and the windows it opens go through the
// roster window, whose button and label builders it uses.
//
// hero_details.cpp: structure, wiring, opening, browsing, views, layout,
// item card, party slots, focus and keys.
// hero_details_values.cpp: texts, stats, bars, buttons, animation preview.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/loot_records.h"
#include "sim/snapshot_records.h"
#include "ui/heroes/details_rules.h"

class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class HeroPanel;
class ItemCard;
class PictureLabel;
class RosterWindow;
class SkinPanel;

class HeroDetails : public QWidget {
public:
    // Builds the overlay over the roster window, hidden.
    HeroDetails(RosterWindow& roster, view::SimPort& sim);

    // ---- What the roster window and, through it, other windows call
    void _details_oeffnen(const std::string& hero_id);
    void _details_schliessen();
    void _details_blaettern(int step);
    void _details_view(const std::string& name);
    void _details_anzeigen();
    void _details_party_auffrischen();
    void _details_gear_auffrischen();
    void _details_knopf_auffrischen();
    void _details_layout();
    // A key press while the overlay is shown; true when it was consumed.
    bool _details_key(QKeyEvent* event);
    bool details_shown() const { return !isHidden(); }

    // The hero shown (empty until one was), the choose button and a view's
    // toggle button (null for an unknown view).
    const std::string& details_id() const { return _details_id; }
    QPushButton* choose_button() const;
    QPushButton* view_button(const std::string& name) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend struct HeroDetailsProbe;

    void build_widgets();
    void build_head();
    void build_views();
    void build_body();
    void build_portrait();
    void build_party_slots();
    void build_data_column();
    void build_stats_panel();
    void build_bottom_row();
    void wire();
    // The first view chosen, the layout run once, the overlay hidden.
    void refresh();

    // ---- Slots
    void _previous_pressed();
    void _next_pressed();
    void _revive_pressed();
    void _choose_pressed();
    void _skill_points_pressed();
    void _sets_pressed();
    void _equipment_pressed();
    void _presets_pressed();
    void _formation_pressed();
    void _cosmetics_pressed();
    void _hero_slot_pressed(const QString& kind);
    void _hero_item_pressed(const QString& key);
    void _hero_workshop_pressed(const QString& mode);
    void _focus_changed(QWidget* before, QWidget* now);

    void _details_item_vorwahl();
    void _details_panel_auffrischen();
    void _details_karte_zeigen();
    void _details_item_waehlen(const std::string& key, const std::string& kind);
    void _details_karte_aktion(const QString& kind, int index);
    std::optional<sim::LootView> _loot_nach_uid(const std::string& key) const;
    void _details_descriptions_toggle();
    void _details_party_waehlen(int index);
    void _details_focus_restore();
    QWidget* _details_first_focus(bool reversed = false) const;
    void _details_slot_gewaehlt(const std::string& kind);
    void _details_werkstatt(const std::string& mode);
    void _details_runen();
    // Values (the info text, party block, stats, title, bars, buttons)
    void _details_build_info(const sim::RosterEntry& entry);
    void _details_stats_refresh();
    QString _title_text() const;
    void _details_bars_refresh();
    std::vector<QImage> _bilder_bogen(const std::string& hero_id, const std::string& action);
    void _details_art_waehlen(const std::string& action);
    void _details_naechstes_bild();
    // The target scrolled into view at the end of the frame when it lies in the scroll area.
    void scroll_to_later(QWidget* target);

    RosterWindow& roster_;
    view::SimPort& sim_;

    // ---- State
    std::string _details_id;
    int _details_index = -1;
    std::string _details_view_name = "Overview";
    std::string _card_uid, _card_kind;
    bool _details_new_layout = true;
    bool _details_show_descriptions = false;
    QPointer<QWidget> _details_return_focus, _details_focus;
    bool _details_focus_pending = false;
    double _details_ratio = 1.5;
    bool _details_built = false;
    // The info text as its nine parts (the status line last).
    details::InfoText _details_info_parts;
    // Animation preview
    std::string _details_art = "idle";
    std::vector<QImage> _details_frames;
    int _details_frame_index = 0;
    std::map<std::string, std::vector<QImage>> _details_bogen_cache;
    std::map<std::string, std::vector<QImage>> _details_bright_cache;

    // ---- Controls
    QPointer<QPushButton> _details_waehlen;
    std::map<std::string, QPushButton*> _details_views;
    std::map<std::string, QLabel*> _details_stat_groups;
    std::vector<QPushButton*> _details_party_slots;
    std::map<std::string, QPushButton*> _details_slots;
    QPointer<SkinPanel> _details_panel;
    QVBoxLayout* _details_panel_column = nullptr;
    QPointer<QLabel> _details_title;
    QPointer<QPushButton> _details_revive, _details_prev, _details_next, _details_close;
    QPointer<QPushButton> _details_prev_fighter, _details_next_fighter;
    QPointer<QPushButton> _details_skill_points, _details_desc_toggle;
    QPointer<QLabel> _details_progress;
    QPointer<QWidget> _details_body;
    QHBoxLayout* _details_body_row = nullptr;
    QPointer<QScrollArea> _details_scroll;
    QVBoxLayout* _details_column = nullptr;
    QPointer<QWidget> _details_hero_frame;
    HeroPanel* _hero_panel = nullptr;
    QPointer<QWidget> _details_portrait;
    QPointer<PictureLabel> _details_picture;
    QPointer<QPushButton> _details_portrait_equipment;
    QPointer<ItemCard> _details_card;
    QPointer<QWidget> _details_slots_host;
    QPointer<QLabel> _details_info, _details_party_block, _details_title_text;
    QPointer<QWidget> _details_stats_panel;
    QGridLayout* _details_stats_grid = nullptr;
    QPointer<QWidget> _details_stats_grid_host;
    QPointer<QLabel> _details_descriptions;
    QPointer<QProgressBar> _details_health, _details_xp;
    QPointer<QPushButton> _details_summary;
    QPointer<QWidget> _details_action_row;
    std::map<std::string, QPushButton*> _details_action_buttons;
    QPointer<QLabel> _details_frame_label;
    QPointer<QWidget> _details_bottom_row;
    QPointer<QTimer> _details_timer;
};

}  // namespace qv::ui
