// RosterWindow ("Quorvanth — Clan"): every hero of the game as a card in a
// scrolling grid (recruit a locked hero, send a bench hero to the front,
// revive a knocked-out party member), a search field with two filter
// lists, a preview column with the selected hero's idle animation, values
// and gear, the formation strip that chooses who leaves the party when a
// bench hero is deployed (drawn over a stage in the wide layout), the class
// synergy line, an equipment tray on very large windows, and a footer.
//
// It reads the game's views through the port and changes the game only by
// its commands; every press handler is connected to a user action, and the
// refreshes set states under signal blockers. The hero details overlay
// (HeroDetails, hero_details.h) lies over the whole window while it shows
// one hero.
//
// roster_window.cpp: opening, build, layout pass, preview column, footer.
// roster_cards.cpp: the cards, their states and the card action.
// roster_refresh.cpp: the refresh, formation strip, filter pass, tray, timer.
// hero_details.cpp, hero_details_values.cpp: the hero details overlay.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/signal.h"
#include "sim/loot_records.h"
#include "sim/snapshot_records.h"
#include "ui/heroes/details_rules.h"
#include "ui/frame/style_box.h"
#include "ui/frame/window_destination.h"

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class BoxPanel;
class FlowLayout;
class HeroDetails;

// A panel whose style box can change (the card skins by state).
class SkinPanel : public QWidget {
public:
    explicit SkinPanel(QWidget* parent = nullptr) : QWidget(parent) {}
    void set_box(const StyleBox& box);
    const StyleBox& box() const { return box_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyleBox box_;
};

// A picture kept in aspect and centred in its rectangle (less an inset).
class PictureLabel : public QWidget {
public:
    explicit PictureLabel(QWidget* parent = nullptr) : QWidget(parent) {}
    void set_image(const QImage& image);
    const QImage& image() const { return image_; }
    // The margin kept free on every side of the picture.
    void set_inset(int inset) { inset_ = inset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    int inset_ = 0;
};

// The formation strip's grid; draws the stage behind its slot buttons while
// it has exactly 2 columns, 4 buttons and at least 250 px of height.
class FormationStage : public QWidget {
public:
    explicit FormationStage(QWidget* parent = nullptr);
    QGridLayout* grid() const { return grid_; }
    int columns() const { return columns_; }
    void set_columns(int columns) { columns_ = columns; }
    // The slot buttons in slot order; the window adds one per party place.
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    void add_button(QPushButton* button) { buttons_.push_back(button); }
    bool formation_stage_active() const;
    // Places the shown buttons in `columns()` columns.
    void arrange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QGridLayout* grid_ = nullptr;
    int columns_ = 4;
    std::vector<QPushButton*> buttons_;
};

class RosterWindow : public QWidget, public WindowDestination {
    // The overlay builds with the window's button and label builders and
    // reaches its cards, preview and openers.
    friend class HeroDetails;
    friend struct RosterWindowProbe;

public:
    // "Formation": the formation stage, its first usable slot focused
    // (the inventory's "Edit formation" reaches it by destination);
    // "Details:<hero id>": the details overlay on that hero.
    void _select(const QString& what) override;
    // The row of the openers' table with the window's kind, title, size and slot.
    static constexpr const char* DESTINATION = "roster";
    static constexpr int SPALTEN_BREIT = 3;
    static constexpr int SPALTEN_SCHMAL = 2;
    static constexpr QSize KARTE{220, 340};
    static constexpr int BILD = 128;
    static constexpr const char* C_TEXT = "#d8d8d2";
    static constexpr const char* C_DIM = "#b4aba0";
    static constexpr const char* C_GOLD = "#f5b62b";
    // The strength a locked hero's portrait is greyed with.
    static constexpr double LOCKED_GREY = 0.7;
    static constexpr const char* HERO_BLANK = "assets/ui/hero_blank_original.png";
    static constexpr QRect HERO_BLANK_REGION{592, 118, 264, 370};
    static constexpr QRect PARTY_CARD{974, 568, 96, 80};
    static constexpr QRect GEAR_SLOT{1490, 654, 104, 80};
    static constexpr QRect SLOT_NORMAL{1184, 146, 208, 48};
    static constexpr QRect SLOT_PRESSED{974, 146, 208, 48};
    static constexpr int REFRESH_MS = 250;

    // The open window, raised, or a new one at 1200 x 780 in slot 0; with
    // `add_fighter` the add-fighter preselection runs once the current input
    // is handled (a new window then opens at 760 x 500 at the bottom right).
    // Null before the program handed the windows a game.
    static RosterWindow* oeffnen(QWidget* parent, bool add_fighter = false);
    static RosterWindow* find_open();

    explicit RosterWindow(view::SimPort& sim);
    ~RosterWindow() override;

    // Every card, the formation strip, the preview and the tray read anew
    // from the game.
    void _auffrischen();
    // Open, browse and switch the view of the hero details overlay (other
    // windows and the self-checks reach the overlay through these).
    void _details_oeffnen(const std::string& hero_id);
    void _details_blaettern(int step);
    void _details_view(const std::string& name);
    // The overlay, built once with the window and shown over it while it
    // shows one hero.
    HeroDetails* details_overlay() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // ---- One card
    struct Karte {
        std::string id;
        QPointer<SkinPanel> wurzel;
        QPointer<QPushButton> knopf;
        double material = 0.0;  // the portrait's grey strength
        QPointer<PictureLabel> bild;
        QPointer<QLabel> party_details;
        QPointer<QPushButton> revive;
        QPointer<QWidget> gate_row;
        QPointer<QLabel> gate_label;
        QPointer<QLabel> name, class_label, favour_label, cost_label;
        bool locked = true;
        int64_t revive_price = -1;  // the price the revive button shows
    };
    std::map<std::string, Karte> _karten;

    // ---- Window state
    int _auswahl = 0;
    int _treffer = -1;
    std::string _vorschau_id;
    std::vector<QImage> _vorschau_bilder;
    int _vorschau_bild_index = 0;
    int _formation_bild_index = 0;
    // The replace choice: (label, hero id), one entry selected.
    std::vector<std::pair<QString, std::string>> _swap_target;
    int _swap_index = -1;
    std::string _equipment_tray_signature;
    std::map<std::string, std::vector<QImage>> _vorschau_bilder_cache;
    std::map<std::string, QImage> _bildnis_cache;
    // The brightened portraits and their greyed copies, by hero id.
    std::map<std::string, QImage> _bright_cache, _grey_cache;
    // The party as the last refresh read it.
    std::vector<sim::PartySnapshot> _party;
    QString _synergy_full_text;

    // ---- Steps of the refresh, the layout and the actions
    void _filtern();
    void _formation_auffrischen(const std::vector<sim::PartySnapshot>& party);
    void _open_add_fighter();
    void _formation_bilder_weiter();
    void _equipment_tray_auffrischen();
    void _equipment_tray_oeffnen(const std::string& uid);
    void _ton_beschriften();
    void _vorschau_zeigen(const std::string& hero_id);
    void _auswahl_zeigen(const std::string& hero_id);
    void _ausruestung_oeffnen(const std::string& hero_id = "", const std::string& kind = "");
    void _formation_presets_open();
    void _spalten_anpassen();
    void _bauen();
    void _waehlen(const std::string& hero_id);
    // `pressed`: the revive button pressed (its shown price is the one paid);
    // none: the hero's card button.
    void _revive_hero(const std::string& hero_id, QPushButton* pressed = nullptr);
    void _update_revive_button(QPushButton* button, const std::string& hero_id);
    void _slot_pressed(int index);
    void _tick();
    void _portrait_grau(Karte& karte, bool grau);
    QImage portrait_look(const std::string& hero_id, bool grau);
    // The idle frames brightened, cut and brightened once per hero.
    const std::vector<QImage>& bright_frames(const std::string& hero_id);
    std::map<std::string, std::vector<QImage>> _bright_frames_cache;
    QImage _bildnis(const std::string& hero_id);
    std::vector<QImage> _vorschau_idle_bilder(const std::string& hero_id);
    static QString _kurz(int64_t n);
    QString _klassenname(const std::string& class_id) const;
    QString _gebaeudename(const std::string& building_id) const;
    QString _details_truppeninfo(const std::string& hero_id) const;
    QString _getragenes_stueck(const std::string& hero_id) const;
    static QString gate_card_text(const sim::HeroGate& gate);
    static QString gate_reason_text(const sim::HeroGate& gate);
    static QString synergy_text(int64_t classes, double mult, const std::vector<double>& tiers);
    static StyleBox _formation_slot_style(bool selected);
    // The hero id of the selected replace choice, empty for none or "Fill free slot".
    std::string swap_target_id() const;
    int party_max() const;

    // ---- Controls
    QPointer<QWidget> _root;
    QVBoxLayout* _layout_column = nullptr;
    QPointer<QWidget> _layout_heading;
    QPointer<QLabel> _kopf;
    QPointer<QLineEdit> _suche;
    QPointer<QComboBox> _availability_filter;
    QPointer<QComboBox> _class_filter;
    QPointer<QLabel> _suchstand;
    QPointer<QPushButton> _reset;
    QPointer<FormationStage> _formation;
    QPointer<QLabel> _synergy;
    QHBoxLayout* _main_row = nullptr;
    QPointer<QWidget> _main_host;
    QPointer<QScrollArea> _card_scroll;
    QPointer<QWidget> _card_host;
    QGridLayout* _card_grid = nullptr;
    int _card_columns = SPALTEN_BREIT;
    // Preview column
    QPointer<QScrollArea> _preview_column_scroll;
    QPointer<QLabel> _v_name, _v_summary, _v_gear_text, _v_info;
    QPointer<QPushButton> _v_action, _v_inspect, _v_details;
    QPointer<QWidget> _v_frame;
    QPointer<PictureLabel> _v_picture;
    QPointer<QLabel> _v_gear_icon;
    std::map<std::string, QPushButton*> _v_slots;
    // Side panel and tray
    QPointer<QWidget> _side;
    QPointer<QPushButton> _side_presets;
    QVBoxLayout* _side_column = nullptr;
    QPointer<QWidget> _tray;
    QPointer<QLabel> _tray_count, _tray_empty;
    QPointer<QScrollArea> _tray_scroll;
    QPointer<QWidget> _tray_items;
    QGridLayout* _tray_grid = nullptr;
    int _tray_columns = 3;
    // Footer
    QPointer<QPushButton> _music, _sfx, _pause, _presets, _close_button;
    QPointer<QTimer> _timer;
    // The layout decided by the last pass.
    bool _compact = false, _wide_formation = false, _bottom_tray = false, _wide_preview = false;

    std::map<std::string, QPushButton*> _ausruestungsplaetze(QWidget* parent, bool details);
    void _plaetze_auffrischen(const std::map<std::string, QPushButton*>& slots, const std::string& hero_id);

    // ---- Hero details overlay (hero_details.h): built once with the window,
    //      shown over it while it shows one hero
    QPointer<HeroDetails> _ueberlagerung;
    void _details_bauen();
    bool details_shown() const;
    // Closes the overlay if shown and focuses the first usable formation slot.
    void show_formation();

    void build_widgets();
    void wire();
    // The cards built, the columns fitted, every widget state derived, the
    // first hero previewed and the tick started.
    void refresh();
    QWidget* build_preview();
    QWidget* build_side();
    QWidget* build_footer();
    void arrange_cards();
    void set_card_state(Karte& k, const sim::RosterEntry& e, const sim::EconomySnapshot& eco,
                        const std::vector<sim::PartySnapshot>& party);
    void place(QWidget* widget, QBoxLayout* into, int index);
    QLabel* _text(const QString& text, const char* colour, int size);
    QPushButton* _knopf(const QString& text);
    void register_skins();

    // ---- Slots
    void _search_text_changed(const QString& text);
    void _availability_chosen(int index);
    void _reset_filters();
    void _choose_previewed();
    void _details_of_previewed();
    void _inventory_open();
    void _toggle_channel(const char* channel);
    void _toggle_pause();
    void _keep_focus_in_view(QWidget* before, QWidget* now);
    QPointer<QPushButton> _open_inventory;

    view::SimPort& sim_;
    std::vector<sim::ScopedConnection> connections_;
    bool languages_ready_ = false;
};

}  // namespace qv::ui
