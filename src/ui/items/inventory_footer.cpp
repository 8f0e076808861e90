// The inventory's footer (sell shown, market, gear sets, workshop, edit
// formation, close) and the bulk sale: one question for every shown,
// unworn, unlocked piece, answered only when nothing changed in between.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/frame/aux_window_layout.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_openers.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/items/inventory_window.h"
#include "ui/items/workshop_window.h"
#include "ui/items/item_texts.h"
#include "view/sim_port.h"

namespace qv::ui {

void InventoryWindow::_fusszeile(QVBoxLayout* column) {
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto* row = new QWidget;
    row->setObjectName("InventoryFooter");
    auto* flow = new FlowLayout(row, 8, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    _verkaufe_alle = _knopf(QString(), "InventorySellShown");
    _market = _knopf(QString(), "InventoryMarket");
    _gear_sets = _knopf(QString(), "InventoryGearSets");
    _workshop = _knopf(QString(), "InventoryWorkshop");
    _edit_formation = _knopf(QString(), "InventoryEditFormation");
    for (QPushButton* b : {_verkaufe_alle, _market, _gear_sets, _workshop, _edit_formation}) flow->addWidget(b);
    footer->addWidget(row, 1);
    _close = _knopf(QString(), "InventoryClose");
    footer->addWidget(_close, 0, Qt::AlignBottom);
    column->addLayout(footer);

    // The question, built once: a child dialog that leaves the window usable.
    // It is a window of its own, which takes no palette from the inventory:
    // without the shared style it shows the system's light background under
    // the light text.
    _sell_confirmation = new QDialog(this);
    _sell_confirmation->setObjectName("InventoryBulkSaleConfirm");
    _sell_confirmation->setModal(false);
    _sell_confirmation->setFixedSize(420, 150);
    MenuStyle::apply_to(_sell_confirmation);
    auto* q = new QVBoxLayout(_sell_confirmation);
    _sell_question = _text(QString(), palette::qcolor(items::TEXT), 14, false);
    _sell_question->setObjectName("InventoryBulkSaleQuestion");
    _sell_question->setWordWrap(true);
    q->addWidget(_sell_question, 1);
    auto* answers = new QHBoxLayout;
    answers->addStretch(1);
    _sell_yes = _knopf(QString(), "InventoryBulkSaleYes");
    _sell_no = _knopf(QString(), "InventoryBulkSaleNo");
    answers->addWidget(_sell_yes);
    answers->addWidget(_sell_no);
    q->addLayout(answers);
    retranslate_footer();
}

void InventoryWindow::retranslate_footer() {
    _market->setText(qv::ui::tr("Market"));
    _market->setToolTip(qv::ui::tr("Review the selected equipment at the local merchant"));
    _gear_sets->setText(qv::ui::tr("Gear sets"));
    _workshop->setText(qv::ui::tr("Workshop"));
    _edit_formation->setText(qv::ui::tr("Edit formation"));
    _edit_formation->setToolTip(
        qv::ui::tr("Open the current party formation. Opening does not deploy or replace fighters."));
    _close->setText(qv::ui::tr("Close"));
    _sell_confirmation->setWindowTitle(qv::ui::tr("Confirm sale"));
    _sell_yes->setText(qv::ui::tr("Yes"));
    _sell_no->setText(qv::ui::tr("No"));
}

void InventoryWindow::wire_footer() {
    connect(_verkaufe_alle, &QPushButton::clicked, this, &InventoryWindow::_bulk_sale_request);
    connect(_market, &QPushButton::clicked, this, &InventoryWindow::footer_market);
    connect(_gear_sets, &QPushButton::clicked, this, &InventoryWindow::footer_gear_sets);
    connect(_workshop, &QPushButton::clicked, this, &InventoryWindow::footer_workshop);
    connect(_edit_formation, &QPushButton::clicked, this, &InventoryWindow::footer_formation);
    connect(_close, &QPushButton::clicked, this, &QWidget::close);
    connect(_sell_yes, &QPushButton::clicked, this, &InventoryWindow::_bulk_sale_confirmed);
    connect(_sell_no, &QPushButton::clicked, _sell_confirmation, &QDialog::hide);
}

// ---- the other windows, by destination

void InventoryWindow::footer_market() {
    if (QWidget* w = WindowOpeners::oeffnen("market", this))
        if (WindowDestination* d = WindowDestination::of(w)) d->preview_equipment(_filter == "materials" ? -1 : _auswahl);
}

void InventoryWindow::footer_gear_sets() { EquipmentSetsWindow::open(this, sim_, _vergleich_held); }

void InventoryWindow::footer_workshop() {
    // Engravings on the materials tab, upgrades elsewhere, with the selected piece.
    const bool vault = _filter == "materials";
    Workshop* w = Workshop::oeffnen(this, sim_);
    if (w == nullptr) return;
    w->_search->clear();
    w->refresh(true);
    w->_mode(vault ? "Engraving" : "Upgrade");
    if (!vault && _auswahl >= 0 && _auswahl < int64_t(sim_.loot().size())) w->preview_equipment(_auswahl);
}

void InventoryWindow::footer_formation() {
    if (QWidget* w = WindowOpeners::oeffnen("roster", this))
        if (WindowDestination* d = WindowDestination::of(w)) d->_select("Formation");
}

// ---- bulk sale

void InventoryWindow::_bulk_sale_request() {
    if (_filter == "materials" || _filter == "sold") return;
    _pending_bulk_uids.clear();
    _pending_bulk_total = 0;
    for (const sim::LootView& l : _filtern(sim_.loot()))
        if (_angezeigt_uids.count(l.uid) && l.held.empty() && !l.locked) {
            _pending_bulk_uids.push_back(l.uid);
            _pending_bulk_total += l.wert;
        }
    if (_pending_bulk_uids.empty()) return;
    _sell_question->setText(
        Texts::qtr_fill("Sell %d items for %s gold?",
                        {int64_t(_pending_bulk_uids.size()), Texts::tausender(_pending_bulk_total)}));
    _sell_confirmation->move(mapToGlobal(rect().center()) - QPoint(210, 75));
    _sell_confirmation->show();
    _sell_confirmation->raise();
    // The game's windows stay above others; the question joins them, or a
    // window manager stacks it behind the inventory that asked it.
    AuxWindowLayout::vorne_solange_fokus(_sell_confirmation);
    _sell_yes->setFocus(Qt::OtherFocusReason);
}

void InventoryWindow::_bulk_sale_confirmed() {
    _sell_confirmation->hide();
    const std::vector<sim::LootView> loot = sim_.loot();
    std::vector<int64_t> indices;
    int64_t total = 0;
    for (const std::string& uid : _pending_bulk_uids) {
        const auto it = std::find_if(loot.begin(), loot.end(), [&](const sim::LootView& l) { return l.uid == uid; });
        if (it == loot.end() || !it->held.empty() || it->locked) break;
        indices.push_back(it->index);
        total += it->wert;
    }
    const bool unchanged = !indices.empty() && indices.size() == _pending_bulk_uids.size() && total == _pending_bulk_total;
    _pending_bulk_uids.clear();
    _pending_bulk_total = 0;
    if (!unchanged) {
        feedback(qv::ui::tr("Inventory changed. Review the shown items before selling."));
        _auffrischen();
        return;
    }
    // A sale that went through clears an earlier refusal line (the sum
    // alone cannot tell: a piece may be worth nothing).
    sim_.sell_loot_many(indices);
    if (sim_.loot().size() < loot.size()) feedback(QString());
    _auffrischen();
}

}  // namespace qv::ui
