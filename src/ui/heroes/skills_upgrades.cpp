// The three upgrade sections of a skills page: the gold upgrade paths, the
// training progression along the skill tiers, and the three skill slots.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/lock_mark.h"
#include "ui/frame/menu_style.h"
#include "ui/heroes/skills_window.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// These three constants colour the tier labels in _refresh_tiers(); OPEN_PALE also serves the open
// slot labels and the hint under the slots.
constexpr const char* CURRENT_GOLD = "#efd29c";
constexpr const char* LOCKED_DIM = "#7a7468";
constexpr const char* OPEN_PALE = "#b9b19f";
constexpr const char* SLOT_HINT = "Each Ki release uses the best slotted skill for the fight.";
constexpr const char* TRAIN_TIP = "Spend one earned training point on this fighter.";

StyleBox highlighted() { return MenuStyle::box(QColor("#1d1a14"), QColor("#d2a666")); }
StyleBox plain_cell() { return MenuStyle::box(QColor("#15161a"), QColor("#3d3a35")); }

// The text colour through the palette, set only when it changes (a palette
// change re-polishes the widget, and the refresh runs five times a second).
void tint(QWidget* w, const char* colour) {
    // An unset property reads as an empty string, so the first call on a widget passes this test
    // and sets the colour.
    if (w->property("tint").toString() == colour) return;
    w->setProperty("tint", QString(colour));
    MenuStyle::set_text_colour(w, QColor(colour));
}

// Arguments go in as UTF-8 text, so callers translate names and units before passing them. When
// the pattern cannot be filled, the raw pattern is shown instead of an empty label.
QString filled(std::string_view pattern, const TextArgs& args) {
    const auto out = Texts::fill_in_language(pattern, args);
    return QString::fromStdString(out ? *out : std::string(pattern));
}

// The unit a path's figures are counted in, in the interface language.
QString unit_of(const std::string& path) {
    // The path names are compared one by one and whatever is left gets the Ki unit. The ability
    // path ends there, which matches the factor of 100 that _refresh_gold_paths() applies to it.
    if (path == "attack") return qv::ui::tr("damage");
    if (path == "health") return qv::ui::tr("health");
    if (path == "speed") return qv::ui::tr("attacks/s");
    return qv::ui::tr("% Ki/hit");
}

// Three spellings for one training kind: the stat on the training button, the capitals above the
// rank number, and the word in the rank tooltip. The pointers refer to string literals, so copies
// of the struct own nothing.
struct TrainingLabels {
    const char* button;
    const char* rank;
    const char* word;
};

// A kind other than blade or guard gets the Ki labels; a new kind would need its own line here.
TrainingLabels labels_of(const std::string& kind) {
    if (kind == "blade") return {"Damage", "BLADE", "Blade"};
    if (kind == "guard") return {"Health", "GUARD", "Guard"};
    return {"Ki rate", "KI", "Ki"};
}

QLabel* heading(const char* text) {
    auto* l = new QLabel(qv::ui::tr(text));
    l->setTextFormat(Qt::PlainText);
    MenuStyle::set_text_colour(l, QColor("#e5cfac"));
    return l;
}

}  // namespace

// ---- GOLD UPGRADES

QWidget* SkillsWindow::build_gold_paths(SkillsRow& row, const std::string& hero_id) {
    // Creates the widgets and stores them in the row; texts, colours and enabled states come later
    // from _refresh_gold_paths(). The offer is read here only to learn how many rank buttons a
    // path needs.
    auto* tree = new QWidget;
    tree->setObjectName("GoldUpgradeTree");
    auto* v = new QVBoxLayout(tree);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    v->addWidget(heading("GOLD UPGRADES"));
    for (const char* kind : PATHS) {
        GoldPathCell& cell = row.gold_paths[kind];
        cell.preview = new QLabel;
        cell.preview->setObjectName(QString("GoldPreview_") + kind);
        cell.preview->setWordWrap(true);
        cell.preview->setTextFormat(Qt::PlainText);
        v->addWidget(cell.preview);
        const auto offer = sim_.fighter_upgrade_offer(hero_id, kind);
        // Without an offer the path gets no buttons. A maximum rank above zero sets the count, so
        // 5 gives five buttons, while zero or less falls back to 8.
        const int64_t n = !offer ? 0 : offer->max_rank > 0 ? offer->max_rank : 8;
        auto* grid = new QGridLayout;
        grid->setSpacing(5);
        for (int64_t i = 0; i < n; ++i) {
            auto* b = new QPushButton;
            b->setObjectName(QString("GoldUpgrade_%1_%2").arg(kind).arg(i + 1));
            b->setFixedSize(42, 36);
            const int line = int(i / 4), col = int(i % 4) * 2;
            grid->addWidget(b, line, col);
            const std::string k = kind;
            const int rank = int(i + 1);
            // The hero id, kind and rank are captured by value because the click comes long after
            // this function and its loop variables are gone.
            connect(b, &QPushButton::clicked, this, [this, hero_id, k, rank] { _press_gold_rank(hero_id, k, rank); });
            cell.buttons.push_back(b);
            // A dash joins two neighbours on the same line, so none follows the fourth button of a
            // line or the last button. With six ranks, i = 3 and i = 5 get no dash.
            if ((i + 1) % 4 != 0 && i != n - 1) {
                auto* dash = new QLabel("—");
                dash->setObjectName("GoldDash");
                dash->setAlignment(Qt::AlignCenter);
                grid->addWidget(dash, line, col + 1);
            }
        }
        // Buttons and dashes end at column 6; the empty column 7 takes the spare width and keeps
        // them packed to the left.
        grid->setColumnStretch(7, 1);
        v->addLayout(grid);
    }
    return tree;
}

// The offer is read again at the click, because the button may show a state that has since
// changed. Rank 3 is bought only while the fighter stands at rank 2.
void SkillsWindow::_press_gold_rank(const std::string& hero_id, const std::string& kind, int rank) {
    const auto offer = sim_.fighter_upgrade_offer(hero_id, kind);
    // A missing offer counts as -1. Button ranks start at 1, so rank - 1 is never below 0 and the
    // press is dropped.
    if ((offer ? offer->rank : -1) != rank - 1) return;  // no longer the next rank
    const bool ok = sim_.buy_fighter_upgrade(hero_id, kind);
    // refresh() keeps this message as long as the shown fighter has already been announced; it
    // replaces the status line only for a newly shown one.
    set_status(qv::ui::tr(ok ? "Upgrade purchased." : "Upgrade unavailable. Check your gold."));
    refresh();
}

// Writes the current offer into the labels and buttons made by build_gold_paths(). The number of
// buttons is not changed here.
void SkillsWindow::_refresh_gold_paths(SkillsRow& row, const std::string& hero_id, int64_t gold) {
    for (auto& [kind, cell] : row.gold_paths) {
        const auto offer = sim_.fighter_upgrade_offer(hero_id, kind);
        // Without an offer the cell keeps its last texts and button states.
        if (!offer) continue;
        // The ability path is a fraction shown as a percentage, so 0.05 appears as 5.00. The other
        // paths are shown unscaled.
        const double scale = kind == "ability" ? 100.0 : 1.0;
        const QString unit = unit_of(kind);
        // The price and the gold in hand, grouped for the interface language.
        const QString second = offer->available ? Texts::qtr_fill("%s gold  ·  You have %s", {Texts::tausender(offer->cost),
                                                                                          Texts::tausender(gold)})
                                                : qv::ui::tr("Fully upgraded");
        // The values follow the order of the placeholders: name, before, after, unit, gain, then
        // the price line below. The gain is already a percentage and is not scaled; before 10 and
        // after 11 with a gain of 10 reads "10.00 → 11.00" and "+10%".
        cell.preview->setText(filled("%s  ·  %.2f → %.2f %s  ·  +%.0f%%\n%s",
                                     {qv::ui::tr(offer->name).toStdString(), offer->before * scale, offer->after * scale, unit.toStdString(),
                                      offer->gain_percent, second.toStdString()}));
        for (size_t i = 0; i < cell.buttons.size(); ++i) {
            QPushButton* b = cell.buttons[i];
            // The index starts at 0 while the rank counts bought steps. At rank 2 the buttons 1
            // and 2 are bought and button 3, with index 2, is next. A path without an available
            // offer has no next button.
            const bool bought = int64_t(i) < offer->rank;
            const bool next = int64_t(i) == offer->rank && offer->available;
            b->setText(bought ? QString("✓ %1").arg(i + 1) : QString::number(i + 1));
            // Missing gold only disables the next button. It keeps its white text and the tooltip
            // with the price, which sets it apart from the locked ranks behind it.
            b->setEnabled(next && offer->affordable);
            tint(b, bought ? "#e6bc73" : next ? "#ffffff" : "#777777");
            if (bought) b->setToolTip(qv::ui::tr("Unlocked"));
            else if (next)
                b->setToolTip(filled("Buy rank %d for %d gold: +%.0f%% %s",
                                     {int64_t(i + 1), offer->cost, offer->gain_percent, unit.toStdString()}));
            else b->setToolTip(qv::ui::tr("Locked: unlock the previous rank first"));
        }
    }
}

// ---- TRAINING PROGRESSION

QWidget* SkillsWindow::build_training(SkillsRow& row, const std::string& hero_id) {
    // Lays out the tier cells and one card per training kind, and records in the row each widget
    // that a refresh has to reach. Ranks, previews and tier texts stay blank until
    // refresh_training() and _refresh_tiers() fill them.
    auto* box = new BoxPanel(plain_cell().with_content(QMargins(10, 8, 10, 10)));
    box->setObjectName("SkillPath");
    box->setToolTip(qv::ui::tr("Spend earned points on the selected fighter. Each row shows its saved rank and next value."));
    auto* v = new QVBoxLayout(box);
    v->setSpacing(8);
    v->addWidget(heading("TRAINING PROGRESSION"));
    auto* tiers = new QWidget;
    tiers->setObjectName("SkillTiers");
    auto* th = new QHBoxLayout(tiers);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(6);
    // The cells are stored in the order of this list, because _refresh_tiers() pairs tier and cell
    // by index.
    for (const sim::SkillTierEntry& t : sim_.skill_tiers()) {
        TierCell cell;
        cell.id = t.id;
        cell.panel = new SkillCellBox(plain_cell().with_content(QMargins(6, 4, 6, 4)));
        cell.panel->setObjectName(QString::fromStdString("SkillTier_" + cell.id));
        auto* ch = new QHBoxLayout(cell.panel);
        ch->setSpacing(4);
        cell.lock = new LockMark;
        cell.lock->setFixedSize(14, 16);
        ch->addWidget(cell.lock);
        cell.label = new QLabel;
        cell.label->setWordWrap(true);
        cell.label->setTextFormat(Qt::PlainText);
        ch->addWidget(cell.label, 1);
        th->addWidget(cell.panel, 1);
        row.tiers.push_back(cell);
    }
    v->addWidget(tiers);

    auto* nodes = new QWidget;
    nodes->setObjectName("SkillPathNodes");
    auto* flow = new FlowLayout(nodes, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    StyleBox card_box;
    card_box.kind = StyleBox::Kind::TEXTURE;
    card_box.region = CARD_FRAME;
    card_box.slice = QMargins(6, 6, 6, 6);
    card_box.content = QMargins(8, 8, 8, 8);
    // The cut is tested first, so a frame picture that cannot be loaded leaves the texture unset.
    // The cards below receive copies of this one box.
    if (const QImage cut = sheet_region(CARD_FRAME); !cut.isNull()) card_box.texture = std::make_shared<const QImage>(cut);
    for (const char* kind : KINDS) {
        const TrainingLabels names = labels_of(kind);
        auto* card = new SkillCellBox(card_box);
        card->setObjectName(QString("TrainingCard_") + kind);
        auto* cv = new QVBoxLayout(card);
        cv->setSpacing(4);
        auto* head = new QHBoxLayout;
        auto* emblem = new QLabel;
        emblem->setFixedSize(36, 36);
        emblem->setScaledContents(true);
        // The emblem has a fixed size, so a kind without an icon leaves a gap and the rank text
        // stays where it is.
        if (const view::Texture t = MenuStyle::icon(kind)) emblem->setPixmap(QPixmap::fromImage(*t));
        head->addWidget(emblem);
        auto* rank = new QLabel;
        rank->setObjectName(QString("SkillRank_") + kind);
        rank->setMinimumWidth(86);
        rank->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        MenuStyle::set_text_colour(rank, QColor("#e6bc73"));
        head->addWidget(rank);
        // Rounding matters here: 0.29 * 100.0 comes out just below 29 in floating point, and a
        // plain cast would show 28. The bonus is written on the button once; refresh_training()
        // does not touch this text.
        const int64_t bonus = int64_t(std::llround(sim_.card_bonus(kind) * 100.0));
        auto* button = new QPushButton(Texts::qtr_fill("%s +%d%%", {std::string(names.button), bonus}));
        button->setObjectName(QString("TrainingChoice_") + kind);
        button->setProperty(MenuStyle::VARIATION, "CompactButton");
        if (const view::Texture t = MenuStyle::icon(kind)) button->setIcon(QIcon(QPixmap::fromImage(*t)));
        button->setIconSize(QSize(20, 20));
        button->setMinimumHeight(40);
        button->setToolTip(qv::ui::tr(TRAIN_TIP));
        const std::string k = kind;
        // The kind itself serves as the action name; _act() treats whatever is not "release" or
        // "revive" as a training kind.
        connect(button, &QPushButton::clicked, this, [this, hero_id, k] { _act(hero_id, k); });
        head->addWidget(button);
        cv->addLayout(head);
        auto* values = new QHBoxLayout;
        auto* invested = new QLabel;
        invested->setObjectName(QString("TrainingInvested_") + kind);
        values->addWidget(invested);
        values->addStretch(1);
        auto* preview = new QLabel;
        preview->setObjectName(QString("TrainingPreview_") + kind);
        preview->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        values->addWidget(preview);
        cv->addLayout(values);
        flow->addWidget(card);
        // The kind is the key in these four maps, and refresh_training() looks the widgets up by
        // the same names.
        row.choices[kind] = button;
        row.allocations[kind] = invested;
        row.skill_ranks[kind] = rank;
        row.previews[kind] = preview;
    }
    v->addWidget(nodes);
    return box;
}

// Updates the cards for one fighter. The number of points put into a kind is also its rank, so a
// single count feeds both labels.
void SkillsWindow::refresh_training(SkillsRow& row, const sim::PartySnapshot& f) {
    for (const char* kind : KINDS) {
        const std::string k = kind;
        const int64_t count = k == "blade" ? f.card_blade : k == "guard" ? f.card_guard : f.card_ki;
        const TrainingLabels names = labels_of(k);
        row.allocations[k]->setText(count == 1 ? qv::ui::tr("1 point invested")
                                               : Texts::qtr_fill("%d points invested", {count}));
        QLabel* rank = row.skill_ranks[k];
        rank->setText(Texts::qtr_fill("%s\nRank %d", {std::string(names.rank), count}));
        // One point has its own pattern, so that the singular can be translated as a sentence of
        // its own.
        rank->setToolTip(Texts::qtr_fill(count == 1 ? "%s training · %d saved point" : "%s training · %d saved points",
                                         {std::string(names.word), count}));
        // The gate decides whether the button works, and its reason selects the tooltip. _act()
        // asks for the gate again at the click, since it may have changed in between.
        const sim::TrainingGate gate = sim_.training_gate(f.hero_id, k);
        QPushButton* b = row.choices[k];
        b->setEnabled(gate.ok);
        if (gate.reason == "level")
            b->setToolTip(Texts::qtr_fill("Locked: rank %d needs hero level %d (%s tier).",
                                          {gate.rank, gate.need_level, gate.tier_name.value_or("")}));
        else if (gate.reason == "no point")
            b->setToolTip(qv::ui::tr("No training point to spend. A fighter earns one every few levels."));
        else b->setToolTip(qv::ui::tr(TRAIN_TIP));
        QLabel* preview = row.previews[k];
        // Ki values are fractions and are shown as percentages, so 0.05 reads 5.00%; damage and
        // health keep their own scale with one decimal. Without a preview the label is emptied, so
        // no old figure stays behind.
        if (const auto p = sim_.hero_training_preview(f.hero_id, k)) {
            preview->setText(k == "ki" ? Texts::qtr_fill("%.2f%% → %.2f%%", {p->before * 100.0, p->after * 100.0})
                                       : Texts::qtr_fill("%.1f → %.1f", {p->before, p->after}));
        } else {
            preview->clear();
        }
        preview->setToolTip(qv::ui::tr(k == "ki"      ? "Ki gained per landed hit."
                                       : k == "guard" ? "Maximum health; training does not restore current health."
                                                      : "Damage per attack, including current equipment and training."));
    }
}

// Colours the tier cells by hero level: the tier reached is gold with a highlighted box, tiers
// above the level are dim with a lock, the others pale.
void SkillsWindow::_refresh_tiers(SkillsRow& row, const sim::PartySnapshot& f) {
    const std::vector<sim::SkillTierEntry> list = sim_.skill_tiers();
    const std::optional<sim::SkillTierEntry> reached = sim_.skill_tier_for_level(f.level);
    const std::string current = reached ? reached->id : std::string();
    // Tiers and cells are matched by position, and the shorter of the two lists sets the limit, so
    // neither is read past its end.
    const size_t n = std::min(list.size(), row.tiers.size());
    for (size_t i = 0; i < n; ++i) {
        const sim::SkillTierEntry& t = list[i];
        TierCell& cell = row.tiers[i];
        const int64_t min_level = t.min_level;
        const int64_t last_level = t.last_level;
        const int64_t from_rank = t.from_rank;
        const std::string& name = t.name;
        // A last level of zero or less means the tier has no upper end. Levels 10 and 19 give "Lv.
        // 10-19"; 20 and 0 give "Lv. 20+".
        const QString range = last_level > 0 ? Texts::qtr_fill("Lv. %d-%d", {min_level, last_level})
                                             : Texts::qtr_fill("Lv. %d+", {min_level});
        cell.label->setText(qv::ui::tr(name) + " " + range);
        const bool locked = f.level < min_level;
        const bool is_current = cell.id == current;
        tint(cell.label, is_current ? CURRENT_GOLD : locked ? LOCKED_DIM : OPEN_PALE);
        cell.lock->setVisible(locked);
        const bool was = cell.panel->property("current").toBool();
        // The property is missing on the first pass, where a cell that is not current would look
        // unchanged; the isValid() test makes that pass set it too. Later the box is replaced only
        // on a real change, which spares a repaint on each refresh.
        if (was != is_current || !cell.panel->property("current").isValid()) {
            cell.panel->set_box((is_current ? highlighted() : plain_cell()).with_content(QMargins(6, 4, 6, 4)));
            cell.panel->setProperty("current", is_current);
        }
        cell.panel->setToolTip(
            locked ? Texts::qtr_fill("%s tier: unlocks training rank %d in each line at hero level %d. Locked until "
                                     "level %d (now %d).",
                                     {name, from_rank, min_level, min_level, f.level})
                   : Texts::qtr_fill("%s tier: unlocks training rank %d in each line at hero level %d. Open.",
                                     {name, from_rank, min_level}));
    }
}

// ---- SKILL SLOTS

QWidget* SkillsWindow::build_slots(SkillsRow& row, const std::string& hero_id) {
    // Builds three slot cells, each with a lock, a label and a list of skills. _refresh_slots()
    // sets the selection, the lock and the arrangement.
    auto* box = new BoxPanel(plain_cell().with_content(QMargins(10, 8, 10, 10)));
    box->setObjectName("SkillSlots");
    auto* v = new QVBoxLayout(box);
    v->setSpacing(8);
    v->addWidget(heading("SKILL SLOTS"));
    row.slot_grid = new QGridLayout;
    row.slot_grid->setSpacing(6);
    const std::optional<sim::SkillSlotsInfo> info = sim_.skill_slots_info(hero_id);
    // Without slot data the pool is empty, but the three cells are still built, so row.slots has
    // three entries that other code can index.
    const std::vector<std::string> pool = info ? info->pool : std::vector<std::string>{};
    for (int i = 0; i < 3; ++i) {
        SlotCell cell;
        cell.panel = new SkillCellBox(plain_cell().with_content(QMargins(6, 6, 6, 6)));
        cell.panel->setObjectName(QString("SkillSlot_%1").arg(i));
        // No real look is named by this value, so the first refresh sees a difference and sets the
        // box.
        cell.panel->setProperty("look", QString());
        cell.inner = new QGridLayout(cell.panel);
        cell.inner->setSpacing(4);
        cell.head = new QWidget;
        auto* hh = new QHBoxLayout(cell.head);
        hh->setContentsMargins(0, 0, 0, 0);
        hh->setSpacing(4);
        cell.lock = new LockMark;
        cell.lock->setFixedSize(14, 16);
        hh->addWidget(cell.lock);
        cell.label = new QLabel;
        cell.label->setMinimumWidth(56);
        hh->addWidget(cell.label, 1);
        cell.option = new QComboBox;
        cell.option->setObjectName(QString("SkillSlotOption_%1").arg(i));
        // The list takes the cell's width and elides its text; it asks for none.
        cell.option->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cell.option->setMinimumContentsLength(4);
        cell.option->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        cell.option->setMinimumWidth(72);
        for (const std::string& kind : pool)
            cell.option->addItem(qv::ui::tr(sim_.skill_kind_name(kind)), QString::fromStdString(kind));
        // The first slot gets no "Empty" entry, so it can be changed but not cleared from this
        // list.
        if (i > 0) cell.option->addItem(qv::ui::tr("Empty"), QString());
        // The activated signal comes from a choice by the user, not from setCurrentIndex(). The
        // row is found by hero id at that moment, so the lambda holds no reference to a row that a
        // rebuild might have removed.
        connect(cell.option, QOverload<int>::of(&QComboBox::activated), this, [this, hero_id, i](int index) {
            const auto it = _rows.find(hero_id);
            if (it == _rows.end()) return;
            const QString kind = it->second.slots[size_t(i)].option->itemData(index).toString();
            _set_slot(hero_id, i, kind.toStdString());
        });
        // Placed at once, so the window owns them even for a hero without
        // slot data; the refresh arranges them for the window's width.
        row.slot_grid->addWidget(cell.panel, 0, i);
        cell.inner->addWidget(cell.head, 0, 0);
        cell.inner->addWidget(cell.option, 1, 0);
        row.slots.push_back(cell);
    }
    v->addLayout(row.slot_grid);
    row.slot_next = new QLabel;
    row.slot_next->setObjectName("SkillSlotNext");
    MenuStyle::set_text_colour(row.slot_next, QColor("#e6bc73"));
    v->addWidget(row.slot_next);
    auto* hint = new QLabel(qv::ui::tr(SLOT_HINT));
    hint->setWordWrap(true);
    MenuStyle::set_text_colour(hint, QColor(OPEN_PALE));
    v->addWidget(hint);
    return box;
}

// The refresh runs whether or not the change was accepted. After a refusal it sets the list back
// to the skill the simulation still holds, so the display cannot drift from the real state.
void SkillsWindow::_set_slot(const std::string& hero_id, int slot, const std::string& kind) {
    const sim::SkillSlotResult result = sim_.set_skill_slot(hero_id, slot, kind);
    if (result.reason == "duplicate") set_status(qv::ui::tr("Already in another slot."));
    refresh();
}

void SkillsWindow::_refresh_slots(SkillsRow& row, const sim::PartySnapshot& f) {
    const std::optional<sim::SkillSlotsInfo> info = sim_.skill_slots_info(f.hero_id);
    // Without slot data the cells keep their present state and arrangement.
    if (!info) return;
    // 1. Three columns from 800 px, else one below the other.
    const int columns = width() >= 800 ? 3 : 1;
    // Cells move only when the column count changes. At 900 px they stand side by side with the
    // list below each label; at 700 px they are stacked with the list to the right of the label.
    if (columns != row.slot_columns) {
        row.slot_columns = columns;
        for (int i = 0; i < 3; ++i) {
            SlotCell& cell = row.slots[size_t(i)];
            // removeWidget() only takes the panel out of the grid; it stays alive and keeps its
            // parent, ready for its new place.
            row.slot_grid->removeWidget(cell.panel);
            row.slot_grid->addWidget(cell.panel, columns == 3 ? 0 : i, columns == 3 ? i : 0);
            cell.inner->removeWidget(cell.head);
            cell.inner->removeWidget(cell.option);
            cell.inner->addWidget(cell.head, 0, 0);
            cell.inner->addWidget(cell.option, columns == 3 ? 1 : 0, columns == 3 ? 0 : 1);
        }
    }
    const std::string& next = info->next;
    // Two slots may hold the same kind, so this flag limits the highlight to the first open one
    // that matches.
    bool next_taken = false;
    const std::vector<sim::SkillSlot>& slots = info->slots;
    // The bound covers both the three cells and the list received; cells beyond a shorter list are
    // left as they were.
    for (int i = 0; i < 3 && i < int(slots.size()); ++i) {
        const sim::SkillSlot& s = slots[size_t(i)];
        SlotCell& cell = row.slots[size_t(i)];
        const bool open = s.open;
        const std::string& kind = s.kind;
        {
            // A refresh never commands: the selection changes under a blocker.
            const QSignalBlocker block(cell.option);
            // A kind that the list does not contain gives index -1, and the box then shows no
            // selection.
            cell.option->setCurrentIndex(cell.option->findData(QString::fromStdString(kind)));
        }
        cell.option->setEnabled(open);
        cell.option->setToolTip(open ? qv::ui::tr(SLOT_HINT)
                                     : Texts::qtr_fill("Locked: slot %s opens at hero level %d (%s tier).",
                                                       {std::string(SLOT_NAMES[i]), s.need_level, s.tier_name}));
        cell.lock->setVisible(!open);
        cell.label->setText(Texts::qtr_fill("Slot %s", {std::string(SLOT_NAMES[i])}));
        tint(cell.label, open ? OPEN_PALE : LOCKED_DIM);
        QString look = "open";
        if (!open) look = "locked";
        else if (!next_taken && kind == next) {
            look = "next";
            next_taken = true;
        }
        // The box is set again only when the look changes. Open and locked slots share the plain
        // box; the lock mark and the dim label tell them apart.
        if (cell.panel->property("look").toString() != look) {
            cell.panel->setProperty("look", look);
            cell.panel->set_box((look == "next" ? highlighted() : plain_cell()).with_content(QMargins(6, 6, 6, 6)));
        }
    }
    row.slot_next->setText(Texts::qtr_fill("Next: %s", {sim_.skill_kind_name(next)}));
}

}  // namespace qv::ui
