// MapWindow ("map_window", "Quorvanth — Map"): every stage of every league.
// A header line and the honour ladder; a world area that shows one league
// at a time as a province track of stations or as a chapter list; a
// destination panel about the selected stage with "Enter", the boss hold
// and the boss challenge; on wide windows a hero panel with one party
// member's gear. The window keeps only its selection: every refresh
// re-reads the port, and commands go out only from the player's input.
//
// map_window.cpp       build, triggers, the full refresh, header, ladder, layout
// map_track.cpp        province rows, stations, league buttons, chapter reward row
// map_destination.cpp  the destination panel and its equipment dialog
// map_chapters.cpp     the chapter view and its progress band
// map_hero_panel.cpp   the hero panel
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/signal.h"
#include "sim/snapshot_records.h"
#include "ui/frame/window_destination.h"
#include "ui/world/map_rules.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class ChapterNode;
class Kartenpfad;
class LookPanel;
class MapPicture;
class Station;
class Stationsbild;
struct MapProbe;

// The map's record per stage station.
struct MapStationEntry {
    Station* wurzel = nullptr;  // carries "available" and the tooltip
    bool boss = false;
    Stationsbild* bild = nullptr;
    std::string symbol;  // "guard" for the boss, else "blade"
    QLabel* label = nullptr;
};

class MapWindow : public QWidget, public WindowDestination {
    Q_OBJECT
public:
    static constexpr const char* KIND = "map_window";
    static constexpr const char* BACKDROP = "assets/ui/province_map_v1.png";
    static constexpr const char* SCENERY = "assets/ui/chapter_ashen_fortress.png";

    explicit MapWindow(view::SimPort& sim, QWidget* parent = nullptr);
    ~MapWindow() override;

    // The one map window: the open one restored, shown and focused, else a
    // new one placed by the cascade (1100 x 820, slot 1).
    static MapWindow* oeffnen(QWidget* parent, view::SimPort& sim);

    // The full refresh; safe at any time after creation.
    void _auffrischen();
    // Selects a stage; a key without a station does nothing.
    void _auswaehlen(int64_t liga, int64_t welle);
    // The chapter view on or off.
    void _toggle_chapter();

    // Stage key ("0:1") to its station.
    std::map<std::string, MapStationEntry> _karten;

    map::Stage ziel() const { return sel_.ziel; }
    int64_t liga_wahl() const { return sel_.liga_wahl; }
    bool chapter_mode() const { return _chapter_mode; }
    int64_t honour_cap() const { return _ehren_deckel; }
    int full_refreshes() const { return full_refreshes_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend struct MapProbe;

    struct ProvinceRow {
        MapPicture* wurzel = nullptr;
        QLabel* name = nullptr;
        QLabel* kanji = nullptr;
        Kartenpfad* path = nullptr;
        QProgressBar* progress = nullptr;
        QLabel* progress_text = nullptr;
        QLabel* reward_status = nullptr;
        QPushButton* reward_claim = nullptr;
    };
    struct HonourStep {
        LookPanel* wurzel = nullptr;
        QLabel* beschriftung = nullptr;
    };
    struct ChapterSection {
        QWidget* root = nullptr;
        QLabel* title = nullptr;
        QLabel* progress = nullptr;
        MapPicture* scenery = nullptr;
        QLabel* reward = nullptr;
        QPushButton* claim = nullptr;
    };
    struct ChapterRow {
        QPushButton* button = nullptr;
        ChapterNode* marker = nullptr;
    };

    // build (map_window.cpp)
    void build_widgets();
    void build_ladder(QVBoxLayout* column);
    void wire();
    void mark_dirty();
    void station_focus_changed(Station* station);
    QLabel* _text(const QString& text, const QColor& colour, int px = 14);
    QPushButton* _knopf(const QString& text, const QString& name = {});
    // refresh steps (map_window.cpp)
    void _ziel_layout();
    void refresh_header(const sim::WorldSnapshot& world, const sim::EconomySnapshot& economy);
    void refresh_ladder(int64_t honour);
    void retranslate_fixed();
    // province track (map_track.cpp)
    void _bauen(QVBoxLayout* column);
    Station* _knoten(Kartenpfad* path, const QString& label, bool boss, int64_t liga, int64_t welle);
    void build_league_buttons();
    void refresh_league(int64_t liga, const sim::WorldSnapshot& world);
    QString _chapter_reward_text(int64_t liga) const;
    void _refresh_chapter_reward(QLabel* status, QPushButton* claim, int64_t liga);
    void _claim_chapter_reward(int64_t liga);
    // destination panel (map_destination.cpp)
    void build_destination();
    void _ziel_auffrischen(const sim::WorldSnapshot& world);
    void _loot_auffrischen(const QString& league_name, const QString& stage_name);
    void _gegner_auffrischen();
    QString _erstsieg_text() const;
    void _reisen();
    void boss_hold_toggled(bool on);
    void challenge_boss();
    void open_loot_dialog();
    // chapter view (map_chapters.cpp)
    void _build_chapters(QVBoxLayout* column);
    void _stage_marker_input(QMouseEvent* event, int64_t liga, int64_t welle);
    void build_band();
    void refresh_band_state();
    void refresh_chapter(int64_t liga, const sim::WorldSnapshot& world);
    QString chapter_title(int64_t liga) const;
    // hero panel (map_hero_panel.cpp)
    void build_hero_panel();
    void _hero_refresh();
    std::vector<QImage> _hero_idle_frames(const std::string& hero_id);
    void _advance_hero_portrait();
    void _hero_equipment_open(const std::string& kind);
    void _hero_inventory_open(const std::string& uid);
    void hero_details_open();
    void hero_step(int step);
    void hero_picked(int index);
    void hero_roster_open();
    void wire_hero_panel();
    void show_portrait_frame();

    view::SimPort& sim_;
    std::vector<sim::ScopedConnection> connections_;
    bool built_ = false;
    bool dirty_ = false;
    int full_refreshes_ = 0;

    // selection and counts
    int64_t _ligen = 0;
    int64_t _wellen = 0;
    int64_t _ehren_deckel = 9;
    map::Selection sel_;
    bool _chapter_mode = false;
    std::vector<QWidget*> _kompakt_verbergen;

    // frame
    LookPanel* _back = nullptr;
    QVBoxLayout* _main = nullptr;
    QWidget* _header_plaque = nullptr;
    QLabel* _kopfzeile = nullptr;
    QPushButton* _chapter_toggle = nullptr;
    QWidget* _leiter = nullptr;
    std::map<int64_t, HonourStep> _ehren;
    QWidget* _welt = nullptr;
    QHBoxLayout* _welt_reihe = nullptr;
    QWidget* _liga_spalte = nullptr;
    QVBoxLayout* _liga_layout = nullptr;
    QButtonGroup* _liga_gruppe = nullptr;
    std::vector<QPushButton*> _liga_knoepfe;
    QScrollArea* _track_scroll = nullptr;
    QWidget* _province_column = nullptr;
    QWidget* _chapter_column = nullptr;
    std::vector<ProvinceRow> _zeilen;
    QWidget* _footer = nullptr;
    QHBoxLayout* _footer_row = nullptr;
    QPushButton* _zurueck = nullptr;

    // destination panel
    QWidget* _ziel_panel = nullptr;
    QVBoxLayout* _ziel_panel_layout = nullptr;
    QScrollArea* _ziel_scroll = nullptr;
    QVBoxLayout* _ziel_spalte = nullptr;
    QWidget* _ziel_reihe_w = nullptr;
    QHBoxLayout* _ziel_reihe = nullptr;
    bool _ziel_breit = true;
    QLabel* _ziel_titel = nullptr;
    QLabel* _ziel_kampf = nullptr;
    QLabel* _ziel_gegner = nullptr;
    QProgressBar* _ziel_balken = nullptr;
    QLabel* _loot_titel = nullptr;
    QWidget* _loot_icons = nullptr;
    QHBoxLayout* _loot_icons_row = nullptr;
    QLabel* _boss_titel = nullptr;
    QCheckBox* _boss_halten = nullptr;
    QPushButton* _boss_fordern = nullptr;
    QLabel* _erstsieg = nullptr;
    QLabel* _erstsieg_note = nullptr;
    QLabel* _ziel_text = nullptr;
    QPushButton* _loot_knopf = nullptr;
    QPushButton* _loot_confirm = nullptr;
    QPushButton* _reisen_knopf = nullptr;
    QDialog* _loot_dialog = nullptr;
    QLabel* _loot_hint = nullptr;
    QHBoxLayout* _loot_dialog_kinds = nullptr;
    QVBoxLayout* _loot_dialog_grades = nullptr;

    // chapter view
    std::map<int64_t, ChapterSection> _chapter_sections;
    std::map<std::string, ChapterRow> _chapter_rows;
    QWidget* _band = nullptr;
    QHBoxLayout* _band_row = nullptr;
    QLabel* _band_summary = nullptr;
    QProgressBar* _band_fill = nullptr;
    QLabel* _band_reward = nullptr;

    // hero panel
    QWidget* _hero_panel = nullptr;
    QComboBox* _hero_picker = nullptr;
    QLabel* _hero_portrait = nullptr;
    QTimer* _hero_timer = nullptr;
    QLabel* _hero_name = nullptr;
    QLabel* _hero_stats = nullptr;
    std::map<std::string, QPushButton*> _hero_slots;
    QPushButton* _hero_details = nullptr;
    QPushButton* _hero_roster = nullptr;
    QLabel* _hero_inventory_state = nullptr;
    QScrollArea* _hero_inventory_scroll = nullptr;
    QWidget* _hero_inventory_row_w = nullptr;
    QHBoxLayout* _hero_inventory_row = nullptr;
    std::string _hero_id;
    std::string _picker_snapshot;
    std::string _item_snapshot;
    std::map<std::string, std::vector<QImage>> _frame_cache;
    std::string _portrait_hero = "\x01";
    int _frame_index = 0;
};

}  // namespace qv::ui
