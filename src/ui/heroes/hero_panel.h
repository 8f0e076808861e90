// HeroPanel ("hero_detail_panel"): the centre of the hero details overlay.
// A header with class and level, the ring of the three equipment slots and
// the equipment-sets cell around the overlay's portrait, the party row with
// the class and element emblems, three tabs (loose pieces, materials and
// gems, formation) and a row of hexagonal action buttons. It issues no
// command: it reads the game's views and reports every press as one of its
// nine signals, which the overlay turns into actions.
//
// The loose-piece grid and the material grid are rebuilt only when their
// signatures change; the per-refresh work on the piece cells is the
// selection frame and the tooltip tags.
#pragma once

#include "ui/items/item_tip.h"

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sim/loot_records.h"
#include "view/canvas.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class FlowLayout;

// A cell of the ring or a grid: icon, selection frame "Sel", "Badge" and "Count".
class PanelCell : public ItemTip::Slot {
public:
    PanelCell(int px, const QString& name, QWidget* parent = nullptr);
    void set_grade(int grade, bool empty);
    void set_icon_texture(const view::Texture& icon);
    void set_selected(bool on);
    bool selected() const;
    int grade() const { return grade_; }
    bool is_empty() const { return empty_; }
    QLabel* badge = nullptr;
    QLabel* count = nullptr;
    QWidget* sel = nullptr;
    // Places the frame and the two labels after a relabelling.
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int px_;
    int grade_ = 0;
    bool empty_ = true;
    view::Texture icon_;
};

// A plain button drawn as a hexagon (fill, edge; lighter on hover and focus,
// darker when disabled), its icon or text centred.
class HexButton : public QPushButton {
public:
    HexButton(const QString& name, int px, const QString& fill, QWidget* parent = nullptr);
    void set_icon_texture(const view::Texture& icon, double alpha = 1.0);
    QString fill;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int px_;
    view::Texture icon_;
    double icon_alpha_ = 1.0;
    bool hover_ = false;
};

class HeroPanel : public QWidget {
    Q_OBJECT
    // The details overlay places the figure row, the party row and the lower
    // part into its own layout and adds its buttons to the party row.
    friend class HeroDetails;
    friend struct HeroPanelProbe;

public:
    static constexpr std::array<const char*, 3> KINDS = {"blade", "guard", "ki"};
    static constexpr std::array<const char*, 4> ROMAN = {"I", "II", "III", "IV"};
    static constexpr std::array<std::pair<const char*, const char*>, 5> ACTIONS = {
        {{"Upgrade", "forge"}, {"Reforge", "settings"}, {"Engraving", "skills"}, {"Decoration", "frost"},
         {"Synthesis", "stash"}}};
    static constexpr int CELL = 62;
    static constexpr const char* C_GOLD = "#f5b62b";
    static constexpr const char* C_DIM = "#b4aba0";
    // The gem colours; any other gem is drawn white.
    static view::Color gem_color(const std::string& gem);

    explicit HeroPanel(view::SimPort& sim, QWidget* parent = nullptr);

    void set_compact(bool compact);
    void set_tab_width(int px);
    void show_tab(const std::string& tab);
    std::string current_tab() const;
    const std::string& selected_uid() const { return _selected_uid; }
    void refresh(const std::string& hero_id, const std::string& selected_key, const std::string& selected_kind);

    // Columns of the two grids for a tab area of that width (3 .. 14).
    static int columns_for(int width);
    // The cells a grid of n pieces and c columns is filled up to.
    static int filled_cells(int n, int c);
    // The loose pieces, highest grade first, then highest bonus.
    static std::vector<sim::LootView> loose_pieces(const std::vector<sim::LootView>& loot);
    // The dominant element of ranks given in the order fire, frost,
    // lightning, wind (-1: the branch is missing): (branch, best rank).
    static std::pair<std::string, int> dominant_element(const std::array<int, 4>& ranks);

Q_SIGNALS:
    void slot_pressed(const QString& kind);
    void item_pressed(const QString& uid);
    void workshop_pressed(const QString& mode);
    void sets_pressed();
    void skills_pressed();
    void runes_pressed();
    void formation_pressed();
    void presets_pressed();
    void cosmetics_pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The class and element buttons in the party row.
    void emblems_bauen();

    // ---- Members, in the panel's order
    QPointer<QLabel> header;
    QPointer<QWidget> figure_row;
    QHBoxLayout* figure_layout = nullptr;
    QPointer<QWidget> left_column, right_column;
    std::map<std::string, PanelCell*> ring_slots;
    QPointer<PanelCell> sets_slot;
    QPointer<QWidget> party_row;
    QHBoxLayout* party_layout = nullptr;
    QPointer<HexButton> class_button, element_button;
    QWidget* emblem_gap = nullptr;
    QPointer<QWidget> lower;
    std::map<std::string, QPushButton*> tab_buttons;
    std::map<std::string, QWidget*> tab_pages;
    QPointer<QScrollArea> tab_scroll;
    QPointer<QWidget> loot_host;
    QGridLayout* loot_grid = nullptr;
    QPointer<QLabel> loot_empty;
    QPointer<QWidget> material_host;
    QGridLayout* material_grid = nullptr;
    std::map<std::string, HexButton*> action_buttons;
    QPointer<HexButton> cosmetics_button;
    std::string _selected_uid;
    std::string _loot_sig, _material_sig;
    std::string _hero_id;

    void _loot_auffrischen(const std::string& hero_id);
    void _materials_auffrischen();
    void _grids_anpassen();
    // Fills a grid up to full rows with empty frames (when n or c changed, or forced).
    void _auffuellen(QGridLayout* grid, bool force);
    // Piece cells (not the fillers) of a grid, in order.
    static std::vector<PanelCell*> cells_of(QGridLayout* grid);
    static int fillers_of(QGridLayout* grid);

    QPushButton* plain_button(const QString& text, const QString& name);
    view::SimPort& sim_;
    bool compact_ = false;
    int columns_ = 8;
    // The layout of the last filling per grid: (pieces, columns).
    std::map<QGridLayout*, std::pair<int, int>> filled_;
};

}  // namespace qv::ui
