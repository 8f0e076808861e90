// The workshop's Engraving and Inscription modes: one lasting effect put on
// the selected piece for Tamahagane, from the game's two catalogues. Both
// run the same steps with their own text table.
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "sim/canonical_json.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/items/item_texts.h"
#include "ui/items/workshop_window.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

using TextTable = std::map<std::string_view, const char*>;

// Both tables need the same keys, because the shared steps read them with at(), which throws on a
// missing key. The placeholders must agree too: "action_cost" takes one number and "replaces" one
// name.
const TextTable ENGRAVING_TEXT = {
    {"current", "CURRENT ENGRAVING"},
    {"after", "AFTER ENGRAVING"},
    {"cost", "ENGRAVING COST"},
    {"pick", "Select equipment and an engraving."},
    {"choose", "Choose an engraving."},
    {"choose_button", "Choose an engraving"},
    {"choose_tip", "Choose an engraving on the right."},
    {"select", "Select equipment to engrave."},
    {"action", "Engrave"},
    {"action_cost", "Engrave · %d Tamahagane"},
    {"replaces", "Replaces %s. The old engraving is lost."},
    {"changed", "Equipment changed. Review the engraving again."},
    {"done", "Engraved. It works while the piece is worn."},
    {"failed", "Not engraved. Equipment or Tamahagane changed."},
};
const TextTable INSCRIPTION_TEXT = {
    {"current", "CURRENT INSCRIPTION"},
    {"after", "AFTER INSCRIPTION"},
    {"cost", "INSCRIPTION COST"},
    {"pick", "Select equipment and an inscription."},
    {"choose", "Choose an inscription."},
    {"choose_button", "Choose an inscription"},
    {"choose_tip", "Choose an inscription on the right."},
    {"select", "Select equipment to inscribe."},
    {"action", "Inscribe"},
    {"action_cost", "Inscribe · %d Tamahagane"},
    {"replaces", "Replaces %s. The old inscription is lost."},
    {"changed", "Equipment changed. Review the inscription again."},
    {"done", "Inscribed. It works while the piece is worn."},
    {"failed", "Not inscribed. Equipment or Tamahagane changed."},
};

// The kind is the id used in code and object names; the label is the English text for display.
struct KindButton {
    const char* kind;
    const char* label;
};
constexpr KindButton KIND_BUTTONS[] = {{"blade", "Weapon"}, {"guard", "Armor"}, {"ki", "Accessory"}};

// Makes a label without text; _update_engraving fills the marking, cost and materials texts later.
QLabel* panel_label(const char* name, const char* colour, int px) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setFont(MenuStyle::font(px));
    l->setStyleSheet(QString("color: #%1;").arg(colour));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

// Creates the widgets that Engraving and Inscription share. Texts that depend on mode or language
// are not set here, and _after and _cost are put into no layout here.
void Workshop::build_engraving_widgets() {
    _kind_row = new QWidget;
    _kind_row->setObjectName("WorkshopKindRow");
    auto* kinds = new QHBoxLayout(_kind_row);
    kinds->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(_kind_row);
    group->setExclusive(true);
    for (const KindButton& k : KIND_BUTTONS) {
        auto* b = new QPushButton;
        b->setObjectName(QString("WorkshopKind_") + k.kind);
        // kind_button and _engraving_category find a button by this property, so it has to hold
        // the bare id.
        b->setProperty("kind", QString(k.kind));
        // The label is stored untranslated and the button gets no text here, so the text can be
        // set for whichever language is active.
        b->setProperty("label", QString(k.label));
        b->setCheckable(true);
        b->setChecked(_engraving_kind == k.kind);
        b->setFont(MenuStyle::font(14));
        b->setMinimumHeight(32);
        group->addButton(b);
        kinds->addWidget(b);
        _kind_buttons.push_back(b);
        // clicked() is used rather than toggled(), so the setChecked() calls in
        // _engraving_category do not call it again.
        connect(b, &QPushButton::clicked, this, [this, kind = std::string(k.kind)] { _engraving_category(kind); });
    }

    const StyleBox frame = MenuStyle::box(QColor(0x15, 0x16, 0x1a), QColor(0x78, 0x61, 0x3c));
    _materials_panel = new BoxPanel(frame);
    _materials_panel->setObjectName("WorkshopMaterials");
    auto* mat = new QVBoxLayout(_materials_panel);
    mat->setContentsMargins(12, 10, 12, 10);
    _materials_heading = panel_label("WorkshopMaterialsHeading", "e5cfac", 16);
    _materials_text = panel_label("WorkshopMaterialsText", items::TEXT, 14);
    mat->addWidget(_materials_heading);
    mat->addWidget(_materials_text);
    mat->addStretch(1);

    _effects_panel = new BoxPanel(frame);
    _effects_panel->setObjectName("WorkshopEffects");
    auto* eff = new QVBoxLayout(_effects_panel);
    eff->setContentsMargins(12, 10, 12, 10);
    eff->setSpacing(6);
    _effects_heading = panel_label("WorkshopEffectsHeading", "e5cfac", 16);
    eff->addWidget(_effects_heading);
    // The choices have a box of their own, so they can be replaced without disturbing the heading
    // above or the current marking below.
    _choices_box = new QWidget;
    _choices_box->setObjectName("WorkshopChoices");
    auto* choices = new QVBoxLayout(_choices_box);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(4);
    eff->addWidget(_choices_box);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet("color: #78613c;");
    eff->addWidget(line);
    _current_marking = panel_label("WorkshopCurrentMarking", items::TEXT, 14);
    eff->addWidget(_current_marking);
    eff->addStretch(1);

    _after = panel_label("WorkshopAfter", items::TEXT, 14);
    _cost = panel_label("WorkshopCost", items::TEXT, 14);
}

// Returns null for a kind without a button.
QPushButton* Workshop::kind_button(const std::string& kind) const {
    for (QPushButton* b : _kind_buttons)
        if (b->property("kind").toString().toStdString() == kind) return b;
    return nullptr;
}

void Workshop::_engraving_category(const std::string& kind) {
    // Other kinds are ignored and leave the present filter as it is.
    if (kind != "blade" && kind != "guard" && kind != "ki") return;
    _engraving_kind = kind;
    // An exclusive group refuses to uncheck its checked button, but checking the new one releases
    // the old. The result is therefore right whichever of the two comes first in the loop.
    for (QPushButton* b : _kind_buttons) b->setChecked(b->property("kind").toString().toStdString() == kind);
    // Forgotten before refresh() runs, so that refresh() does not meet the filter remembered from
    // the previous kind.
    _rendered_filter.clear();
    refresh();
}

QString Workshop::_shards_text() const {
    return Texts::qtr_fill("Tamahagane: %d", {sim_.economy().tamahagane}) + "\n" +
           qv::ui::tr("Salvage equipment to gain more.");
}

QString Workshop::_engraving_effect(const sim::StateJson& entry) {
    // An entry that is not an object yields an empty stat, and a value that is absent or not a
    // number counts as 0.
    const std::string stat = entry.is_object() ? entry.value("stat", std::string()) : std::string();
    const double value = entry.is_object() && entry.contains("value") && entry["value"].is_number()
                             ? entry["value"].get<double>()
                             : 0.0;
    // One function serves both catalogues: the engraving formats are tried first, then the
    // inscription ones. A stat found in neither shows a bare percentage.
    std::optional<std::string_view> format = items::lookup(items::ENGRAVING_EFFECTS, stat);
    if (!format) format = items::lookup(items::INSCRIPTION_EFFECTS, stat);
    return Texts::qtr_fill(format.value_or("%s%%"), {_signed_percent(value).toStdString()});
}

void Workshop::_update_engraving() {
    const bool engraving = _current_mode == "Engraving";
    if (!engraving && _current_mode != "Inscription") return;
    const TextTable& text = engraving ? ENGRAVING_TEXT : INSCRIPTION_TEXT;
    // For texts without placeholders. Those with %s or %d are passed to qtr_fill untranslated.
    const auto t = [&](std::string_view key) { return qv::ui::tr(text.at(key)); };
    const sim::LootView* p = selected();
    const sim::StateJson catalogue = engraving ? sim_.engraving_catalog() : sim_.inscription_catalog();
    const int64_t shards = sim_.economy().tamahagane;
    const std::string current = p ? (engraving ? p->engraving : p->inscription) : std::string();
    _materials_text->setText(_shards_text());

    // Without a piece this stays JSON null, which gives the key a value of its own, so selecting
    // or deselecting a piece rebuilds the choices.
    sim::StateJson piece_json = nullptr;
    if (p) sim::to_json(piece_json, *p);
    // Holds what the choice buttons depend on, with the mode included because it decides how
    // prices are shown. The Tamahagane balance is left out: the buttons do not show it, and the
    // labels that do are written on each update.
    const std::string key = _current_mode.toStdString() + "|" + sim::canonical_json(catalogue) + "|" +
                            sim::canonical_json(piece_json) + "|" + _engraving_choice + "|" + Texts::language();
    if (key != _choices_key) {
        _choices_key = key;
        _build_engraving_choices(catalogue, p);
    }

    _current_marking->setText(t("current") + "\n" +
                              (p == nullptr       ? qv::ui::tr("Select equipment.")
                               : current.empty() ? qv::ui::tr("None")
                                                 : display_name(current)));
    // Disabled until a piece and a choice are both there; the two early returns below rely on it
    // or set their own prompt.
    set_action(t("action"), false, QString());
    const QString tamahagane = Texts::qtr_fill("Tamahagane: %d", {shards});
    if (p == nullptr) {
        _action->setToolTip(t("select"));
        _after->setText(t("after") + "\n" + t("pick"));
        _cost->setText(t("cost") + "\n" + tamahagane);
        return;
    }
    // Also catches a choice carried over from the other mode: an engraving id that the inscription
    // catalogue lacks counts as nothing chosen.
    if (!catalogue.is_object() || !catalogue.contains(_engraving_choice)) {
        set_action(t("choose_button"), false, t("choose_tip"));
        _after->setText(t("after") + "\n" + t("choose"));
        _cost->setText(t("cost") + "\n" + tamahagane);
        return;
    }
    const int64_t cost = engraving ? sim_.engraving_cost(p->index, _engraving_choice)
                                   : sim_.inscription_cost(p->index, _engraving_choice);
    const std::string reason = engraving ? sim_.engraving_block_reason(p->index, _engraving_choice)
                                         : sim_.inscription_block_reason(p->index, _engraving_choice);
    // The reasons are matched word for word against what the sim returns, so a reworded reason
    // there needs the same change here.
    const QString why = reason == "same engraving"          ? qv::ui::tr("This engraving is already on the piece.")
                        : reason == "same inscription"      ? qv::ui::tr("This inscription is already on the piece.")
                        : reason == "not ancient"           ? qv::ui::tr("Only Ancient pieces can be inscribed.")
                        : reason == "not enough tamahagane" ? qv::ui::tr("Not enough Tamahagane. Salvage equipment to gain more.")
                        : reason == "invalid item"          ? t("select")
                                                            : qv::ui::tr("Works while a fighter wears the piece.");
    QString after = t("after") + "\n" +
                    Texts::qtr_fill("%s · %s", {display_name(_engraving_choice).toStdString(),
                                               _engraving_effect(catalogue[_engraving_choice]).toStdString()});
    // The loss is mentioned only when a different marking goes onto a marked piece. Choosing the
    // one already there adds no such line.
    if (!current.empty() && current != _engraving_choice)
        after += "\n" + Texts::qtr_fill(text.at("replaces"), {display_name(current).toStdString()});
    _after->setText(after);
    _cost->setText(t("cost") + "\n" + Texts::qtr_fill("%s Tamahagane · Available: %s", {Texts::tausender(cost), Texts::tausender(shards)}) + "\n" + why);
    // Only an empty block reason enables the button; the tooltip repeats the sentence shown under
    // the cost.
    set_action(Texts::qtr_fill(text.at("action_cost"), {cost}), reason.empty(), why);
}

void Workshop::_build_engraving_choices(const sim::StateJson& catalogue, const sim::LootView* piece) {
    // The focused choice is remembered by its id before hide() takes the focus away, because the
    // id can be found again among the new buttons.
    QString focused;
    for (QPushButton* b : _choices)
        if (b->hasFocus()) focused = b->property("choice_id").toString();
    // A click on one of these buttons can lead here, so they are deleted later and not at once.
    // They leave the layout by themselves when they are destroyed.
    for (QPushButton* b : _choices) {
        b->hide();
        b->deleteLater();
    }
    _choices.clear();
    if (!catalogue.is_object()) return;
    const bool engraving = _current_mode == "Engraving";
    std::vector<std::string> ids;
    for (auto it = catalogue.begin(); it != catalogue.end(); ++it) ids.push_back(it.key());
    // Sorting fixes the order of the buttons, whatever order the catalogue iterates in.
    std::sort(ids.begin(), ids.end());
    auto* group = new QButtonGroup(_choices_box);
    group->setExclusive(true);
    for (const std::string& id : ids) {
        const sim::StateJson& entry = catalogue[id];
        const int64_t base = entry.is_object() ? entry.value("shards", int64_t{0}) : 0;
        // An inscription shows its flat price. An engraving's depends on the piece, so the sim is
        // asked for it; without a piece the rule is shown instead, a base of 20 as "20 × (grade +
        // 1)".
        const QString price = !engraving ? Texts::qtr_fill("%d Tamahagane", {base})
                              : piece    ? Texts::qtr_fill("%d Tamahagane", {sim_.engraving_cost(piece->index, id)})
                                         : Texts::qtr_fill("%d × (grade + 1)", {base});
        QPushButton* b = _wrap_toggle(Texts::qtr_fill("%s · %s\n%s", {display_name(id).toStdString(),
                                                                       _engraving_effect(entry).toStdString(),
                                                                       price.toStdString()}),
                                      QString::fromStdString("WorkshopChoice_" + id));
        b->setProperty("choice_id", QString::fromStdString(id));
        b->setChecked(id == _engraving_choice);
        // Overrides the 32 pixels from _wrap_toggle, as these texts have at least two lines.
        b->setMinimumHeight(46);
        group->addButton(b);
        _choices_box->layout()->addWidget(b);
        _choices.push_back(b);
        // The id is captured by value, since the list it comes from ends with this call. A new
        // choice changes the key, so the update builds the buttons again.
        connect(b, &QPushButton::clicked, this, [this, id] {
            _engraving_choice = id;
            _update_engraving();
        });
        if (!focused.isEmpty() && focused == QString::fromStdString(id)) b->setFocus(Qt::OtherFocusReason);
    }
}

void Workshop::_engrave() {
    const bool engraving = _current_mode == "Engraving";
    if ((!engraving && _current_mode != "Inscription") || !_action->isEnabled() || !selection_valid()) return;
    const TextTable& text = engraving ? ENGRAVING_TEXT : INSCRIPTION_TEXT;
    // If the piece changed since it was listed, nothing is paid: the view is refreshed and the
    // player decides again.
    if (stale()) {
        refresh();
        _description->setText(qv::ui::tr(text.at("changed")));
        return;
    }
    const sim::LootView piece = _items[size_t(_selected_index)];
    // The cost is not checked again here: the sim has the last word, and false leads to the
    // "failed" text. The choice is kept either way, unlike the gem choice in _decorate.
    const bool ok = engraving ? sim_.engrave_loot(piece.index, piece.uid, _engraving_choice)
                              : sim_.inscribe_loot(piece.index, piece.uid, _engraving_choice);
    refresh();
    _description->setText(qv::ui::tr(text.at(ok ? "done" : "failed")));
}

}  // namespace qv::ui
