// Where the inventory's comparison panel sits (in the card, or in the dock
// beside the grid) and which arrangement it takes: compact as built, the big
// view with an identity column beside a larger portrait, or the focus
// arrangement of four full-height columns (Hero, Current, Next,
// Alternative). Nothing is rebuilt: the panel's controls, found by their
// names, move between containers, show or hide and get larger pictures;
// every move can be undone, so a resize works on a live panel both ways.
// Also the synthesis block's place in the card and the view switch.
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/tr.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_texts.h"

namespace qv::ui {

using namespace items;

namespace {

template <class W = QWidget>
W* named(QWidget* root, const char* name) {
    if (!root) return nullptr;
    for (W* w : root->findChildren<W*>(name))
        if (!w->property("gone").toBool()) return w;
    return nullptr;
}

QBoxLayout* box_of(QWidget* w) { return w ? qobject_cast<QBoxLayout*>(w->layout()) : nullptr; }

bool remove_from(QLayout* layout, QWidget* w) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) {
            delete layout->takeAt(i);
            return true;
        }
        if (item->layout() && remove_from(item->layout(), w)) return true;
    }
    return false;
}

// Moves w to position `at` of the layout (-1: the end), out of wherever it was.
// A widget hidden on purpose stays hidden; any other shows at once in its
// new place (a new parent would hide it until the next turn of the loop,
// and the sizes the layout pass reads would leave it out).
void put(QBoxLayout* layout, QWidget* w, int at = -1, int stretch = 0) {
    if (!layout || !w) return;
    const bool hidden = w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
    if (w->parentWidget()) remove_from(w->parentWidget()->layout(), w);
    layout->insertWidget(at, w, stretch);
    if (!hidden) w->setVisible(true);
}

constexpr const char* FOCUS_COLUMNS[] = {"CompareFocusHero", "CompareFocusCurrent", "CompareFocusNext",
                                         "CompareFocusAlternative"};

}  // namespace

// ---- the view switch and the synthesis block

void InventoryWindow::view_tab_pressed(bool item_view) {
    _item_view = item_view;
    _detail_scroll->verticalScrollBar()->setValue(0);
    _spalten_anpassen();
}

void InventoryWindow::synthese_platzieren(const inventory::LayoutDecision& d) {
    QWidget* block = _synthese_block && !_synthese_block->property("gone").toBool() ? _synthese_block.data() : nullptr;
    if (!block) return;
    block->setVisible(!inspecting() && !(d.wide_recipe && _item_view));
    QWidget* card = block->parentWidget();
    QBoxLayout* col = box_of(card);
    if (!col) return;
    // First in the card at docked size, else just before the inscription slot.
    int at = 0;
    if (!d.docked) {
        QWidget* slot = named(card, "ItemInscriptionSlot");
        at = slot ? col->indexOf(slot) : col->count();
        if (col->indexOf(block) >= 0 && col->indexOf(block) < at) --at;
    }
    if (col->indexOf(block) != at) put(col, block, at);
}

// ---- the panel's place

void InventoryWindow::vergleich_platzieren(const inventory::LayoutDecision& d) {
    QWidget* panel = _vergleich_panel && !_vergleich_panel->property("gone").toBool() ? _vergleich_panel.data() : nullptr;
    const bool docked = panel && d.comparison_in_dock;
    if (panel) {
        // The arrangement first (a new panel is not yet in the window, where
        // moves are cheap): identity column off, focus on or off, identity column on.
        if (!d.big_view || d.focus) _vergleich_rezept_portrait(false);
        _vergleich_fokus_anordnen(d.focus);
        if (d.big_view && !d.focus) _vergleich_rezept_portrait(true);
        // Then its place: the dock, or its place in the card.
        if (docked && panel->parentWidget() != _vergleich_dock) {
            put(_vergleich_dock_layout, panel, 0);
        } else if (!docked && _vergleich_ursprung && panel->parentWidget() != _vergleich_ursprung) {
            put(box_of(_vergleich_ursprung), panel, _vergleich_ursprung_index);
        }
        if (QWidget* party = named(panel, "CompareParty")) party->setVisible(d.big_view && !d.focus);
        if (_vg.summary) _vg.summary->setVisible(d.big_view);
        if (QWidget* alt = named(panel, "CompareAlternative"))
            alt->setVisible(d.focus || (d.big_view && _vg.alt_select && _vg.alt_select->isEnabled()));
        vergleich_bilder(d.focus ? 2 : d.big_view ? 1 : 0);
        // In focus the panel fills the height of the dock.
        _vergleich_dock_tail->changeSize(0, 0, QSizePolicy::Minimum, d.focus ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        _vergleich_dock_layout->setStretchFactor(panel, d.focus ? 1 : 0);
        _vergleich_dock_layout->invalidate();
    }
    _vergleich_scroll->setVisible(docked);
    _vergleich_dock->setVisible(docked);
    // Focus: the dock takes the whole row; else its own width.
    _content_row->setStretchFactor(_vergleich_scroll, d.focus ? 1 : 0);
    if (docked && !d.focus) {
        const int bar = _vergleich_scroll->verticalScrollBar()->sizeHint().width();
        const int width = std::max(d.dock_min_width, _vergleich_dock->minimumSizeHint().width() + bar);
        _vergleich_scroll->setMinimumWidth(width);
        _vergleich_scroll->setMaximumWidth(width);
    } else {
        _vergleich_scroll->setMinimumWidth(0);
        _vergleich_scroll->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Docked, the Equip button is scrolled into view once the frame is laid out.
    if (docked && _vg.equip)
        QTimer::singleShot(0, this, [this, equip = QPointer<QPushButton>(_vg.equip)] {
            if (equip && !equip->property("gone").toBool()) _sicht_sichern(_vergleich_scroll, equip);
        });
}

// Portrait and card icons: compact, larger in the big view, largest in focus.
void InventoryWindow::vergleich_bilder(int size_class) {
    if (!_vg.portrait) return;
    static constexpr QSize PORTRAIT[] = {{56, 64}, {112, 128}, {168, 192}};
    static constexpr int CARD_ICON[] = {40, 64, 112};
    static constexpr int ALT_ICON[] = {32, 32, 72};
    const int c = std::clamp(size_class, 0, 2);
    if (_vg.picture == c && _vg.portrait->size() == PORTRAIT[c]) return;
    _vg.picture = c;
    _vg.portrait->setFixedSize(PORTRAIT[c]);
    for (CompareCard* card : {&_vg.current, &_vg.next})
        if (card->icon) card->icon->setFixedSize(CARD_ICON[c], CARD_ICON[c]);
    if (_vg.alt_icon) _vg.alt_icon->setFixedSize(ALT_ICON[c], ALT_ICON[c]);
    if (_vg.frames && !_vg.frames->empty())
        _vg.portrait->setPixmap(QPixmap::fromImage((*_vg.frames)[size_t(_vg.frame) % _vg.frames->size()].scaled(
            _vg.portrait->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

// ---- the big view's identity column

void InventoryWindow::_vergleich_rezept_portrait(bool on) {
    QWidget* panel = _vergleich_panel;
    QWidget* recipient = named(panel, "CompareRecipient");
    QWidget* picker = named(panel, "CompareHero");
    QWidget* summary = named(panel, "CompareHeroSummary");
    QWidget* alternative = named(panel, "CompareAlternative");
    QWidget* party = named(panel, "CompareParty");
    QWidget* loadout = named(panel, "CompareLoadout");
    if (!recipient || !picker || !summary || !alternative || !party || !loadout) return;
    QWidget* identity = named(panel, "CompareIdentity");
    QBoxLayout* col = box_of(panel);
    if (on) {
        if (identity) return;
        identity = new QWidget;
        identity->setObjectName("CompareIdentity");
        auto* icol = new QVBoxLayout(identity);
        icol->setContentsMargins(0, 0, 0, 0);
        icol->setSpacing(4);
        for (QWidget* w : {picker, summary, party, loadout, alternative}) put(icol, w);
        icol->addStretch(1);
        put(box_of(recipient), identity, -1, 1);
        return;
    }
    if (!identity) return;
    put(box_of(recipient), picker, -1, 1);
    put(col, summary, col->indexOf(recipient) + 1);
    put(col, party, col->indexOf(summary) + 1);
    put(col, loadout, col->indexOf(party) + 1);
    if (QWidget* cards = named(panel, "CompareCards")) put(col, alternative, col->indexOf(cards) + 1);
    remove_from(box_of(recipient), identity);
    identity->setProperty("gone", true);
    identity->hide();
    identity->deleteLater();
}

// ---- focus: four columns

void InventoryWindow::_vergleich_fokus_anordnen(bool on) {
    QWidget* panel = _vergleich_panel;
    if (!panel || !_vg.picker) return;
    QBoxLayout* col = box_of(panel);
    QWidget* columns = named(panel, "CompareFocusColumns");
    if (on == (columns != nullptr)) return;
    QWidget* heading = named(panel, "CompareHeading");
    QWidget* recipient = named(panel, "CompareRecipient");
    QWidget* loadout = named(panel, "CompareLoadout");
    QWidget* cards = named(panel, "CompareCards");
    QWidget* current = named(panel, "CompareCardCurrent");
    QWidget* next = named(panel, "CompareCardNext");
    QWidget* alternative = named(panel, "CompareAlternative");
    QWidget* alt_row = named(panel, "CompareAlternativeRow");
    QWidget* values = named(panel, "CompareValues");
    auto* title = named<QLabel>(panel, "CompareTitle");
    if (!col || !heading || !recipient || !loadout || !cards || !current || !next || !alternative || !alt_row || !values)
        return;
    QWidget* summary = _vg.summary;
    QWidget* details = _vg.loadout_details;
    QWidget* equip = _vg.equip;
    QWidget* replacement = _vg.replacement;
    if (on) {
        _vg.focus = true;
        columns = new QWidget;
        columns->setObjectName("CompareFocusColumns");
        auto* row = new QHBoxLayout(columns);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        std::vector<QVBoxLayout*> c;
        for (const char* name : FOCUS_COLUMNS) {
            auto* frame = new BoxPanel(MenuStyle::thin_frame());
            frame->setObjectName(name);
            auto* v = new QVBoxLayout(frame);
            v->setSpacing(6);
            row->addWidget(frame, 1);
            c.push_back(v);
        }
        col->addWidget(columns, 1);
        // Hero.
        if (title) title->setText(qv::ui::tr("HERO LOADOUT"));
        for (QWidget* w : {heading, recipient, summary, loadout, details}) put(c[0], w);
        details->show();
        QPushButton* sets = _knopf(qv::ui::tr("Gear sets"), "CompareFocusGearSets");
        connect(sets, &QPushButton::clicked, this, [this] { EquipmentSetsWindow::open(this, sim_, _vergleich_held); });
        c[0]->addWidget(sets);
        c[0]->addStretch(1);
        QPushButton* back = _knopf(qv::ui::tr("Back to inventory"), "CompareFocusBack");
        connect(back, &QPushButton::clicked, this, [this] {
            _item_view = false;
            _spalten_anpassen();
        });
        c[0]->addWidget(back);
        // Current.
        put(c[1], current, -1, 1);
        // Next.
        QPushButton* inspect = _knopf(qv::ui::tr("Inspect selected"), "CompareFocusInspectItem");
        connect(inspect, &QPushButton::clicked, this, [this] { _item_inspection_open(); });
        c[2]->addWidget(inspect);
        put(c[2], next, -1, 1);
        for (QWidget* w : {equip, values, replacement}) put(c[2], w);
        // Alternative: its row gives way to a column of the same controls.
        put(c[3], alternative, -1, 1);
        alt_row->hide();
        auto* body = new QWidget;
        body->setObjectName("CompareAlternativeFocusBody");
        auto* b = new QVBoxLayout(body);
        b->setContentsMargins(0, 0, 0, 0);
        b->setSpacing(6);
        b->addWidget(_text(qv::ui::tr("ANOTHER AVAILABLE"), palette::qcolor(palette::GOLD), 16));
        put(b, _vg.alt_icon);
        put(b, _vg.alt_name);
        _vg.alt_name->show();
        _vg.alt_name->setWordWrap(true);
        put(b, _vg.alt_impact);
        _vg.alt_features = _text(QString(), palette::qcolor(ACCENT), 14, false);
        _vg.alt_features->setObjectName("CompareAlternativeFeatures");
        _vg.alt_features->setWordWrap(true);
        b->addWidget(_vg.alt_features);
        b->addStretch(1);
        for (QWidget* w : {static_cast<QWidget*>(_vg.alt_picker), static_cast<QWidget*>(_vg.alt_next),
                           static_cast<QWidget*>(_vg.alt_select)})
            put(b, w);
        put(box_of(alternative), body, -1, 1);
        vergleich_update();
        return;
    }
    // Leaving focus: everything back into the panel, in the compact order.
    _vg.focus = false;
    for (QWidget* w : {heading, recipient, summary, loadout, details, cards, alternative, values, replacement, equip})
        put(col, w);
    put(box_of(cards), current, -1, 1);
    put(box_of(cards), next, -1, 1);
    details->hide();
    QBoxLayout* arow = box_of(alt_row);
    for (QWidget* w : {static_cast<QWidget*>(_vg.alt_icon), static_cast<QWidget*>(_vg.alt_name),
                       static_cast<QWidget*>(_vg.alt_select), static_cast<QWidget*>(_vg.alt_picker),
                       static_cast<QWidget*>(_vg.alt_next)})
        put(arow, w, -1, w == _vg.alt_select || w == _vg.alt_name ? 1 : 0);
    put(box_of(alternative), _vg.alt_impact);
    _vg.alt_name->hide();
    alt_row->show();
    if (QWidget* body = named(panel, "CompareAlternativeFocusBody")) {
        remove_from(box_of(alternative), body);
        body->setProperty("gone", true);
        body->hide();
        body->deleteLater();
    }
    _vg.alt_features = nullptr;
    // The order of the compact arrangement.
    int at = 0;
    for (const char* name : {"CompareHeading", "CompareRecipient", "CompareParty", "CompareHeroSummary",
                             "CompareLoadout", "CompareLoadoutDetails", "CompareCards", "CompareAlternative",
                             "CompareEquip", "CompareValues", "CompareReplacement"})
        if (QWidget* w = named(panel, name)) put(col, w, at++);
    col->removeWidget(columns);
    columns->setProperty("gone", true);
    for (QWidget* child : columns->findChildren<QWidget*>()) child->setProperty("gone", true);
    columns->hide();
    columns->deleteLater();
    if (title) title->setText(qv::ui::tr("Compare equipment"));
    vergleich_update();
}

}  // namespace qv::ui
