// The progression window ("Quorvanth — Progression"): the account-wide
// mastery section and the per-fighter element tree ("Runes") with its
// drawn overview, branch rows, build summary, the party's element
// synergies and a details dialog. It changes the game only through
// raise_element and reset_elements; a 0.5 s timer refreshes the element
// panel while it is visible. A branch the data lacks hides its button, row,
// node chain and synergy line.
//
// The mastery section holds the mastery view (mastery_reference_view.h).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/frame/window_destination.h"
#include "ui/heroes/mastery_reference_view.h"
#include "view/geom.h"

class QComboBox;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class BoxPanel;

// The drawn element tree: four branches out of a hub, one node per rank,
// caption boxes at the ends. A press near an end point or Left/Right picks
// a branch.
class RuneOverview : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<const char*, 4> COLORS = {"d85348", "6499e5", "e1ae55", "70b889"};
    static constexpr std::array<const char*, 4> CAPTIONS = {"FIRE", "FROST", "LIGHTNING", "WIND"};
    static const std::array<double, 4>& angles();

    explicit RuneOverview(QWidget* parent = nullptr);
    int selected_index = 0;
    // The raised rank of each branch; -1 for a branch the data lacks (not drawn).
    std::array<int, 4> ranks{0, 0, 0, 0};
    int max_rank = 5;
    int caption_font_size = 14;

    // The end point of branch i in a tree of w x h.
    static view::Vec2 end_point(int i, double w, double h);
    // The branch whose end point lies within 28 px of p (first in order), or -1.
    int branch_at(view::Vec2 p) const;

Q_SIGNALS:
    void path_chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class ProgressionWindow : public QWidget, public WindowDestination {
    Q_OBJECT
    friend struct ProgressionWindowProbe;

public:
    // The row of the openers' table with the window's kind, title, size and slot.
    static constexpr const char* DESTINATION = "progression";
    static constexpr const char* RUNES_SHEET = "assets/ui/runes_original.png";
    static constexpr const char* BACKDROP = "assets/ui/rune_path_backdrop_2026_09_25.png";
    // Display name to branch id, in the order of buttons, rows, lines and branches.
    static constexpr std::array<std::pair<const char*, const char*>, 4> PATHS = {
        {{"Fire", "fire"}, {"Frost", "frost"}, {"Lightning", "lightning"}, {"Wind", "wind"}}};
    using RuneOverview = qv::ui::RuneOverview;

    static ProgressionWindow* oeffnen(QWidget* parent);
    static ProgressionWindow* find_open();
    // Opens the window on one fighter's element tree.
    static ProgressionWindow* show_runes(QWidget* parent, const std::string& hero_id);

    explicit ProgressionWindow(view::SimPort& sim);
    ~ProgressionWindow() override;

    // Shows a section ("Mastery" or "Runes"); other names are ignored.
    void _select(const QString& section) override;
    bool preview_mastery_fighter(const std::string& hero_id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _select_path(const QString& name);
    void _layout();
    QString _effect_text(const std::string& branch, int ranks = -1) const;
    void _refresh_elements();
    void _refresh_synergies();
    QString _rune_path_description() const;
    // "+5%", "-2.5%": the amount rounded to 0.1, a trailing ".0" removed.
    static QString percent_text(double value);
    // The effect word of an effect id ("damage_mult" -> "damage"), translated.
    static QString effect_word(const std::string& effect);

    // ---- Window state
    QString _selected_path = "Fire";
    std::string _element_hero_id;
    QString _element_choices;
    QPointer<MasteryReferenceView> _mastery;
    QString _section = "Mastery";

    // ---- Controls
    QPointer<QWidget> _header;
    std::map<QString, QPushButton*> _tabs;
    QPointer<QWidget> _path_panel;
    QPointer<QLabel> _path_heading;
    std::map<QString, QPushButton*> _path_buttons;
    QPointer<QWidget> _scenery;
    QPointer<BoxPanel> _main_frame;
    QPointer<QWidget> _backdrop;
    QPointer<QScrollArea> _content_scroll;
    QVBoxLayout* _content = nullptr;
    QPointer<QLabel> _tree_heading, _tree_state, _section_icon, _section_title, _description;
    QPointer<RuneOverview> _tree;
    QPointer<QWidget> _element_panel;
    QPointer<QComboBox> _fighter;
    QPointer<QLabel> _points_line;
    QGridLayout* _branch_grid = nullptr;
    std::map<std::string, QWidget*> _branch_rows;
    std::map<std::string, QLabel*> _branch_texts;
    std::map<std::string, QPushButton*> _raise;
    QPointer<QPushButton> _details_button;
    QPointer<QWidget> _summary;
    QPointer<QScrollArea> _summary_scroll;
    QPointer<QLabel> _bonuses, _points_state;
    QPointer<QWidget> _synergy_list;
    std::map<std::string, QLabel*> _synergy_labels;
    QPointer<QPushButton> _reset;
    QPointer<QPushButton> _action;
    QPointer<QDialog> _dialog;
    QPointer<QLabel> _dialog_text;
    QPointer<QTimer> _timer;
    QHBoxLayout* _body = nullptr;
    bool _built = false;

    void build_widgets();
    QHBoxLayout* build_tabs();
    QWidget* build_path_panel();
    QWidget* build_main_frame();
    QWidget* build_element_panel();
    QWidget* build_summary();
    void build_details_dialog();
    void wire();

    // ---- Slots
    void _tree_path_chosen(int index);
    void _fighter_chosen(int index);
    void _raise_branch(const std::string& branch, const QString& path);
    void _reset_elements();
    void _show_details_dialog();
    void _keep_focus_in_view(QWidget* before, QWidget* now);
    void _follow_game();

    QPointer<QPushButton> _dialog_close;
    view::SimPort& sim_;
};

}  // namespace qv::ui
