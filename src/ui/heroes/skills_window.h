// The skills and training window ("Quorvanth — Skills & training"): one
// page per fighter of the party (and of the bench when "Include reserve
// fighters" is ticked) with his portrait, equipment, ability card, STATUS
// box, Ki bar, release and revive, and the three upgrade sections: gold
// upgrade paths, training along the skill tiers and the three skill slots
// (skills_upgrades.cpp). Two paid heals for the party sit above the pages.
//
// It changes the game only through the port's commands, each after reading
// the state again. Refreshes (every 0.2 s, on training_changed, after each
// action, on resize) only read: lists take their selection under signal
// blockers, and a slot is set only when the player picks an entry.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "sim/signal.h"
#include "sim/loot_records.h"
#include "sim/snapshot_records.h"
#include "ui/frame/style_box.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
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

class LockMark;

// A widget that draws a replaceable style box behind its children.
class SkillCellBox : public QWidget {
public:
    explicit SkillCellBox(StyleBox box, QWidget* parent = nullptr);
    void set_box(StyleBox box);
    const StyleBox& box() const { return box_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyleBox box_;
};

struct GoldPathCell {
    QLabel* preview = nullptr;
    std::vector<QPushButton*> buttons;  // rank 1 first
};

struct TierCell {
    std::string id;
    SkillCellBox* panel = nullptr;
    LockMark* lock = nullptr;
    QLabel* label = nullptr;
};

struct SlotCell {
    SkillCellBox* panel = nullptr;
    LockMark* lock = nullptr;
    QLabel* label = nullptr;
    QComboBox* option = nullptr;
    QGridLayout* inner = nullptr;  // head and list: stacked or side by side
    QWidget* head = nullptr;
};

// The widgets of one fighter's page.
struct SkillsRow {
    std::string hero_id;
    QWidget* panel = nullptr;
    QHBoxLayout* body = nullptr;
    QWidget* column = nullptr;
    QVBoxLayout* column_layout = nullptr;
    QWidget* portrait_column = nullptr;
    QLabel* portrait = nullptr;
    QWidget* portrait_area = nullptr;
    QPushButton* equipment = nullptr;
    std::map<std::string, QPushButton*> equipment_slots;  // blade, guard, ki
    QLabel* ability_icon = nullptr;
    QProgressBar* experience = nullptr;
    QLabel* experience_text = nullptr;
    QWidget* state = nullptr;
    std::map<QString, QLabel*> stat_values;
    QProgressBar* charge = nullptr;
    QPushButton* release = nullptr;
    QPushButton* revive = nullptr;  // tag "quoted_cost"
    std::map<std::string, GoldPathCell> gold_paths;
    std::vector<TierCell> tiers;
    std::map<std::string, QPushButton*> choices;
    std::map<std::string, QLabel*> allocations;
    std::map<std::string, QLabel*> skill_ranks;
    std::map<std::string, QLabel*> previews;
    std::vector<SlotCell> slots;
    QGridLayout* slot_grid = nullptr;
    int slot_columns = 0;
    QLabel* slot_next = nullptr;
    QString layout;  // "narrow", "wide", "reference"
};

class SkillsWindow : public QWidget {
    Q_OBJECT
public:
    // The row of the openers' table with the window's kind, title, size and slot.
    static constexpr const char* DESTINATION = "skills";
    static constexpr const char* SHEET = "assets/ui/skills_original.png";
    static constexpr QRect PAGE_FRAME{1176, 55, 464, 834};
    static constexpr QRect BACKDROP{530, 145, 618, 337};
    static constexpr QRect CARD_FRAME{1306, 220, 67, 67};
    static constexpr int REFRESH_MS = 200;
    static constexpr int FRAME_MS = 1000 / 7;
    static constexpr double PORTRAIT_BRIGHT = 1.16;
    static constexpr const char* PATHS[4] = {"attack", "health", "speed", "ability"};
    static constexpr const char* KINDS[3] = {"blade", "guard", "ki"};
    static constexpr const char* SLOT_NAMES[3] = {"I", "II", "III"};

    static SkillsWindow* find_open();
    // Raises the single window or creates it (cascade slot 4, 1100 x 760).
    static SkillsWindow* oeffnen(QWidget* parent);
    // The icon id of a power kind.
    static std::string ability_icon(const std::string& kind);
    // A region of the art sheet, decoded once for the run (a null image when
    // the sheet is missing, which is looked up again next time).
    static QImage sheet_region(const QRect& region);

    explicit SkillsWindow(view::SimPort& sim);
    ~SkillsWindow() override;

    bool preview_hero(const std::string& hero_id);
    void refresh();

    // The pages by hero id; the defeat notice's offer focuses a rank button
    // of a gold path through it.
    const std::map<std::string, SkillsRow>& rows() const { return _rows; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend struct SkillsWindowProbe;

    // ---- State (the tests read it through the probe)
    std::map<std::string, SkillsRow> _rows;
    std::map<std::string, QPushButton*> _selectors;
    std::string _selected;
    std::string _announced;
    std::string _revealed;
    QPointer<QLabel> _status;
    QPointer<QLabel> _deaths;
    std::vector<QPushButton*> _recovery;  // focus heal, group heal
    QPointer<QCheckBox> _include_reserve;
    QPointer<QPushButton> _progression_button;
    QPointer<QLabel> _empty;
    QPointer<QPushButton> _open_heroes;
    QPointer<QWidget> _plaque;
    QPointer<QWidget> _selector_column;
    QPointer<QScrollArea> _body;
    QPointer<QTimer> _refresh_timer;
    QPointer<QTimer> _frame_timer;
    // Portrait animation.
    std::string _anim_hero;
    int _idle_index = 0;
    std::string _attack_hero;
    int _attack_index = 0;
    int refresh_count = 0;

    // ---- Commands of the buttons, the slot choices and the portrait timer
    void _act(const std::string& hero_id, const std::string& action);
    void _set_slot(const std::string& hero_id, int slot, const std::string& kind);
    void _press_gold_rank(const std::string& hero_id, const std::string& kind, int rank);
    void _open_equipment(const std::string& hero_id, const std::string& kind = "");
    void _show_selected_fighter(bool focus = false);
    void _start_attack_preview(const std::string& hero_id);
    // One tick of the 7 fps portrait timer.
    void advance_frame();

    void build_frame();
    void build_pages(const std::vector<sim::PartySnapshot>& list);
    void build_page(const sim::PartySnapshot& f);
    QWidget* build_portrait_column(SkillsRow& row, const sim::PartySnapshot& f);
    QWidget* build_status_box(SkillsRow& row);
    QWidget* build_ability_card(SkillsRow& row, const sim::PowerAttackInfo& info);
    void clear_pages();
    void set_status(const QString& text);
    void select(const std::string& hero_id);
    void layout_page(SkillsRow& row);
    void refresh_equipment(SkillsRow& row, const std::vector<sim::LootView>& loot);
    void refresh_battle(SkillsRow& row, const sim::PartySnapshot& f, bool foes, int64_t gold, int64_t revive_cost);
    void refresh_values(SkillsRow& row, const sim::PartySnapshot& f);
    void sync_portrait();
    void show_frame(const std::string& hero_id, const std::vector<QImage>& frames, int index);
    const std::vector<QImage>& frames_of(const std::string& hero_id, const std::string& action);
    void heal(bool focus);
    void open_details(const std::string& hero_id);
    void language_changed();

    // ---- Upgrade sections (skills_upgrades.cpp)
    QWidget* build_gold_paths(SkillsRow& row, const std::string& hero_id);
    QWidget* build_training(SkillsRow& row, const std::string& hero_id);
    QWidget* build_slots(SkillsRow& row, const std::string& hero_id);
    void _refresh_gold_paths(SkillsRow& row, const std::string& hero_id, int64_t gold);
    void _refresh_tiers(SkillsRow& row, const sim::PartySnapshot& f);
    void _refresh_slots(SkillsRow& row, const sim::PartySnapshot& f);
    void refresh_training(SkillsRow& row, const sim::PartySnapshot& f);

    view::SimPort& sim_;
    bool built_ = false;
    bool frame_built_ = false;
    QString signature_;
    bool reveal_pending_ = false;
    bool reveal_focus_ = false;
    std::map<std::string, std::vector<QImage>> strips_;
    QWidget* page_area_ = nullptr;
    QVBoxLayout* page_layout_ = nullptr;
    QVBoxLayout* selector_layout_ = nullptr;
    QHBoxLayout* workspace_ = nullptr;
    StyleBox page_frame_;
    std::vector<sim::ScopedConnection> connections_;
};

}  // namespace qv::ui
