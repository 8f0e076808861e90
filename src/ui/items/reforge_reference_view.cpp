/*
 * Lays out the labels of two alternative groups once, then only rewrites their texts. The setters
 * store what they receive and call retranslate(), which derives the labels again from the stored
 * state, so new data and a language change take the same path. Which group is visible depends on
 * mode_ alone. build() has to run before set_equipment() and set_reforge(), which drop their
 * arguments until then, while a mode set earlier is kept and applied at the end of build().
 */
#include "ui/items/reforge_reference_view.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/items/item_texts.h"

namespace qv::ui {

namespace {

constexpr const char* GOLD = "e5cfac";
// These three fallbacks are kept as source texts and go through tr() in retranslate(), so they
// follow the language until set_reforge() replaces them.
constexpr const char* NO_EFFECTS = "Select equipment to see its effects.";
constexpr const char* NO_OPTIONS = "All effects are rerolled at once. Grade, bonus and owner stay.";
constexpr const char* NO_COST = "Select equipment to see the cost.";

// The label starts without a parent; the layout it is added to hands it to the widget that owns
// the layout. The colour is hex digits without the leading #, which is added here.
QLabel* note(const QString& text, const char* colour = items::DIM, int px = 13) {
    auto* l = new QLabel(text);
    l->setFont(MenuStyle::font(px));
    l->setStyleSheet(QString("color: #%1;").arg(colour));
    l->setWordWrap(true);
    // With plain text, an item name or pushed text that contains markup characters appears
    // literally and is not rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

ReforgeReferenceView::ReforgeReferenceView(QWidget* parent) : QWidget(parent) {
    setObjectName("ReforgeReferenceView");
}

// Rounding matters even for bonuses that look exact: 0.29 * 100.0 is slightly below 29 in binary
// floating point, so a plain cast would give 28, while llround gives 29.
int64_t ReforgeReferenceView::whole_percent(double fraction) { return int64_t(std::llround(fraction * 100.0)); }

// Adds a framed box to `into` and returns the box's inner layout through `content`, with the title
// already in it, so whatever the caller adds lands below the heading.
QWidget* ReforgeReferenceView::region(QVBoxLayout* into, const char* heading, QVBoxLayout** content) {
    auto* box = new BoxPanel(MenuStyle::box(QColor(0x15, 0x16, 0x1a), QColor(0x78, 0x61, 0x3c)));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(10, 6, 10, 6);
    col->setSpacing(2);
    auto* title = note(QString(), GOLD, 15);
    title->setProperty("region_title", true);
    title->setObjectName("ReferenceRegionTitle");
    // The pointer is stored, not the text, so headings must be string literals or live as long as
    // the view. The title stays blank until retranslate() fills it.
    headings_.emplace_back(title, heading);
    col->addWidget(title);
    *content = col;
    into->addWidget(box);
    return box;
}

void ReforgeReferenceView::build() {
    // A second pass would create another set of labels and redirect the member pointers to it.
    if (built_) return;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);

    decoration_ = new QWidget;
    decoration_->setObjectName("ReferenceDecoration");
    auto* deco = new QVBoxLayout(decoration_);
    deco->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* sockets = nullptr;
    region(deco, "DECORATION SOCKETS", &sockets);
    // The box is a widget of its own inside the region, so its content can be replaced while the
    // title, which sits outside it, stays.
    sockets_box_ = new QWidget;
    sockets_box_->setObjectName("ReferenceSocketsBox");
    auto* sb = new QVBoxLayout(sockets_box_);
    sb->setContentsMargins(0, 0, 0, 0);
    sockets_note_ = note(QString());
    sb->addWidget(sockets_note_);
    sockets->addWidget(sockets_box_);
    // The stretch takes the spare height, so the region stays at the top at its natural size.
    deco->addStretch(1);
    outer->addWidget(decoration_);

    reforge_ = new QWidget;
    reforge_->setObjectName("ReferenceReforge");
    auto* ref = new QVBoxLayout(reforge_);
    ref->setContentsMargins(0, 0, 0, 0);
    ref->setSpacing(6);
    QVBoxLayout* preview = nullptr;
    region(ref, "PREVIEW RESULT", &preview);
    current_ = note(QString(), GOLD);
    current_->setObjectName("ReferenceCurrent");
    preview->addWidget(current_);
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(12);
    col_attr_ = note(QString(), GOLD);
    col_current_ = note(QString(), GOLD);
    col_after_ = note(QString(), GOLD);
    row_bonus_ = note(QString());
    current_bonus_ = note(QString());
    current_bonus_->setObjectName("ReferenceCurrentBonus");
    after_bonus_ = note(QString());
    after_bonus_->setObjectName("ReferenceAfterBonus");
    table->addWidget(col_attr_, 0, 0);
    table->addWidget(col_current_, 0, 1);
    table->addWidget(col_after_, 0, 2);
    table->addWidget(row_bonus_, 1, 0);
    table->addWidget(current_bonus_, 1, 1);
    table->addWidget(after_bonus_, 1, 2);
    preview->addLayout(table);
    QVBoxLayout* effects = nullptr;
    region(ref, "POSSIBLE EFFECTS", &effects);
    effects_label_ = note(QString(), items::TEXT);
    effects_label_->setObjectName("ReferenceEffects");
    effects->addWidget(effects_label_);
    QVBoxLayout* options = nullptr;
    region(ref, "REROLL OPTIONS", &options);
    options_label_ = note(QString());
    options_label_->setObjectName("ReferenceOptions");
    options->addWidget(options_label_);
    QVBoxLayout* cost = nullptr;
    region(ref, "COST", &cost);
    cost_label_ = note(QString(), items::TEXT);
    cost_label_->setObjectName("ReferenceCost");
    cost->addWidget(cost_label_);
    ref->addStretch(1);
    outer->addWidget(reforge_);

    // The flag must be set before the next call, because retranslate() returns at once while it is
    // false and the labels would stay blank.
    built_ = true;
    retranslate();
    show_mode();
}

void ReforgeReferenceView::set_mode(const QString& mode) {
    if (mode != "Decoration" && mode != "Reforge") return;
    mode_ = mode;
    // Before build() the two groups are still null, so the mode is only remembered.
    if (built_) show_mode();
}

void ReforgeReferenceView::show_mode() {
    decoration_->setVisible(mode_ == "Decoration");
    reforge_->setVisible(mode_ == "Reforge");
}

void ReforgeReferenceView::set_equipment(const sim::LootView& item) {
    if (!built_) return;
    // Either field is enough to count as a selection: a record with a kind but no uid is still
    // shown as a piece.
    has_item_ = !item.uid.empty() || !item.art.empty();
    item_ = item;
    retranslate();
}

void ReforgeReferenceView::set_reforge(const QString& effects, const QString& options, const QString& cost) {
    if (!built_) return;
    effects_ = effects, options_ = options, cost_ = cost;
    // The flags, not the texts, decide what is shown, so an empty string also replaces its
    // fallback. Nothing here clears them again.
    custom_effects_ = custom_options_ = custom_cost_ = true;
    retranslate();
}

void ReforgeReferenceView::retranslate() {
    if (!built_) return;
    for (const auto& [label, heading] : headings_) label->setText(qv::ui::tr(heading).toUpper());
    // The pointer turns null by itself when the note is deleted with the other content of the
    // sockets box, so a later language change skips it.
    if (sockets_note_) sockets_note_->setText(qv::ui::tr("Select equipment to see its sockets."));
    col_attr_->setText(qv::ui::tr("Attribute"));
    col_current_->setText(qv::ui::tr("Current"));
    col_after_->setText(qv::ui::tr("After reforge"));
    row_bonus_->setText(qv::ui::tr("Equipment bonus"));
    if (has_item_) {
        // Both the summary line and the table cell use this one rounded value, so they cannot
        // disagree: a bonus of 0.25 gives 25 in both.
        const int64_t pct = whole_percent(item_.bonus);
        current_->setText(Texts::qtr_fill("Current: %s · %s · +%d%% bonus",
                                          {qv::ui::tr(item_.name).toStdString(),
                                           items::title_case(item_.art).toStdString(), pct}));
        current_bonus_->setText(Texts::qtr_fill("+%d%%", {pct}));
        // The bonus is not affected by a reforge, so this cell needs no number.
        after_bonus_->setText(qv::ui::tr("Unchanged"));
    } else {
        current_->setText(qv::ui::tr("Current: No equipment selected"));
        current_bonus_->setText(qv::ui::tr("No selection"));
        after_bonus_->setText(qv::ui::tr("Unavailable"));
    }
    // Pushed texts are shown as they came and are not translated here; after a language change
    // they stay in the old language until set_reforge() is called again.
    effects_label_->setText(custom_effects_ ? effects_ : qv::ui::tr(NO_EFFECTS));
    options_label_->setText(custom_options_ ? options_ : qv::ui::tr(NO_OPTIONS));
    cost_label_->setText(custom_cost_ ? cost_ : qv::ui::tr(NO_COST));
}

void ReforgeReferenceView::changeEvent(QEvent* event) {
    // The event can arrive before build(); retranslate() then does nothing, and build() fills the
    // labels in the language current at that time.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// The label pointers are null until build(), so this getter and the five below return an empty
// string up to then.
QString ReforgeReferenceView::current_line() const { return current_ ? current_->text() : QString(); }
QString ReforgeReferenceView::current_bonus() const { return current_bonus_ ? current_bonus_->text() : QString(); }
QString ReforgeReferenceView::after_bonus() const { return after_bonus_ ? after_bonus_->text() : QString(); }
QString ReforgeReferenceView::effects_text() const { return effects_label_ ? effects_label_->text() : QString(); }
QString ReforgeReferenceView::options_text() const { return options_label_ ? options_label_->text() : QString(); }
QString ReforgeReferenceView::cost_text() const { return cost_label_ ? cost_label_->text() : QString(); }

}  // namespace qv::ui
