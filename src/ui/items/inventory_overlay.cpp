// The inventory's item inspection: the selected piece's detail card large
// and centred over a dimmed window. The dimmer takes every mouse event and
// the keyboard focus stays inside the panel (Tab and Shift+Tab wrap; focus
// that escapes is pulled back after the event); closing returns the focus
// to where it was, or to the card nearest the inspected piece.
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_scroll.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_texts.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// Covers the whole window and swallows the mouse, so nothing beneath it can
// be clicked; a click on it does nothing.
class OverlayDimmer : public QWidget {
public:
    // Without this attribute a mouse event the dimmer leaves unhandled would climb to the parent
    // window; the accepting handlers below cover the common event types as well.
    explicit OverlayDimmer(QWidget* parent) : QWidget(parent) {
        setObjectName("InventoryItemOverlay");
        setAttribute(Qt::WA_NoMousePropagation);
    }
    double opacity = 0.78;

protected:
    // Opacity is the alpha of a near-black fill from 0 to 1; place_overlay sets it on every layout
    // pass, so the value given at construction serves just until then.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgbF(0.015f, 0.015f, 0.02f, float(opacity)));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
};

}  // namespace

// Builds the overlay once, hidden and without detail content; place_overlay moves the details into
// its scroll area later. The panel is a child of the dimmer, so showing, hiding or raising the
// dimmer carries the whole panel with it.
void InventoryWindow::build_overlay() {
    auto* dimmer = new OverlayDimmer(this);
    _item_overlay = dimmer;
    _item_overlay_panel = new BoxPanel(MenuStyle::frame(), dimmer);
    _item_overlay_panel->setObjectName("InventoryItemOverlayPanel");
    _item_overlay_column = new QVBoxLayout(_item_overlay_panel);
    _item_overlay_column->setContentsMargins(12, 12, 12, 12);
    _item_overlay_column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    _item_overlay_title = _text(qv::ui::tr("ITEM INSPECTION"), palette::qcolor(palette::GOLD), 19);
    _item_overlay_title->setObjectName("InventoryItemOverlayTitle");
    heading->addWidget(_item_overlay_title, 1);
    _item_overlay_close = _knopf(qv::ui::tr("Close"), "InventoryItemOverlayClose");
    heading->addWidget(_item_overlay_close);
    _item_overlay_column->addLayout(heading);
    _item_overlay_scroll = new QScrollArea;
    _item_overlay_scroll->setObjectName("InventoryItemOverlayScroll");
    _item_overlay_scroll->setWidgetResizable(true);
    _item_overlay_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _item_overlay_scroll->setFrameShape(QFrame::NoFrame);
    // The panel has a fixed size over the window: its content scrolls here.
    _item_overlay_scroll->setProperty(W2WindowScroll::OWN_SCROLL, true);
    _item_overlay_column->addWidget(_item_overlay_scroll, 1);
    dimmer->hide();
    connect(_item_overlay_close, &QPushButton::clicked, this, &InventoryWindow::_item_inspection_close);
    // This signal reports focus changes in the whole application, so the slot itself has to sort
    // out whether an inspection is open and where the new focus lies.
    connect(qApp, &QApplication::focusChanged, this, &InventoryWindow::_item_overlay_focus_changed);
}

// ---- open and close

void InventoryWindow::_item_inspection_open() {
    // Looks the selection up in fresh loot data, so a uid whose piece has gone opens nothing. A
    // non-empty _item_overlay_uid is the mark of an open inspection that the other methods test.
    if (_filter == "materials" || _auswahl_uid.empty()) return;
    const std::vector<sim::LootView> loot = sim_.loot();
    const auto piece =
        std::find_if(loot.begin(), loot.end(), [&](const sim::LootView& l) { return l.uid == _auswahl_uid; });
    if (piece == loot.end()) return;
    _item_overlay_uid = piece->uid;
    // Must be read before the Close button takes the focus below, or closing would try to return
    // to that hidden button.
    _overlay_return_focus = QApplication::focusWidget();
    _overlay_return_uid = piece->uid;
    _overlay_return_index = _auswahl;
    // Numbers this opening, so that a focus return still queued from an earlier close can tell it
    // is out of date.
    ++_overlay_openings;
    overlay_title(*piece);
    _item_overlay->show();
    _item_overlay->raise();
    _spalten_anpassen();
    _item_overlay_scroll->verticalScrollBar()->setValue(0);
    // Comes after show(), because a hidden widget does not receive the focus at once.
    _item_overlay_close->setFocus(Qt::OtherFocusReason);
}

void InventoryWindow::overlay_title(const sim::LootView& piece) {
    _item_overlay_title->setText(Texts::qtr_fill(
        "%s · %s (Grade %d)", {items::kind_word(piece.art).toStdString(), qv::ui::tr(piece.name).toStdString(), piece.grad}));
}

// Does nothing when no inspection is open, so a repeated call is harmless. If hiding shifts the
// focus while the uid is still set, a repair may be queued; it then finds the uid empty and merely
// resets its flag.
void InventoryWindow::_item_inspection_close() {
    if (_item_overlay_uid.empty()) return;
    _item_overlay->hide();
    _item_overlay_uid.clear();
    _spalten_anpassen();
    const int opening = _overlay_openings;
    // Waits for the event loop, so that the current event and its layout changes finish first. If
    // the overlay is reopened before the timer fires, the counter has moved on, for example from 1
    // to 2, and the old return is dropped.
    QTimer::singleShot(0, this, [this, opening] {
        if (opening == _overlay_openings && _item_overlay_uid.empty()) _item_inspection_restore_focus();
    });
}

// The remembered control; else the card of the inspected piece; else the
// card nearest its old index; else the first usable button.
void InventoryWindow::_item_inspection_restore_focus() {
    // A remembered control counts if it is visible and not marked "gone", the property that
    // excludes a widget here even while it still exists.
    QWidget* target = nullptr;
    if (_overlay_return_focus && !_overlay_return_focus->property("gone").toBool() &&
        _overlay_return_focus->isVisible())
        target = _overlay_return_focus;
    if (target == nullptr) {
        QWidget *fallback = nullptr, *exact = nullptr, *nearest = nullptr;
        int64_t best = -1;
        for (QPushButton* b : findChildren<QPushButton*>()) {
            // Unusable buttons are dropped before any matching, so even the inspected piece's own
            // card is passed over when it is disabled or hidden.
            if (b->property("gone").toBool() || !b->isEnabled() || b->focusPolicy() == Qt::NoFocus ||
                !b->isVisible())
                continue;
            if (fallback == nullptr) fallback = b;
            // The empty check matters: a button without a loot_uid property yields an empty string
            // and would otherwise match an empty remembered uid.
            if (!_overlay_return_uid.empty() && b->property("loot_uid").toString().toStdString() == _overlay_return_uid) {
                exact = b;
                break;
            }
            const QVariant index = b->property("loot_index");
            if (!index.isValid() || index.toLongLong() < 0) continue;
            const int64_t distance = std::llabs(index.toLongLong() - _overlay_return_index);
            // The strict comparison keeps the first of equals: with old index 4 and cards met in
            // the order 2, 5, 3, the distances are 2, 1, 1 and card 5 wins.
            if (nearest == nullptr || distance < best) {
                nearest = b;
                best = distance;
            }
        }
        target = exact ? exact : nearest ? nearest : fallback;
    }
    if (target) target->setFocus(Qt::OtherFocusReason);
    // Resets the remembered place, so a later return cannot start from a stale widget, uid or
    // index.
    _overlay_return_focus = nullptr;
    _overlay_return_uid.clear();
    _overlay_return_index = -1;
}

// After a rebuild: the overlay stays only on the selected, still shown piece.
void InventoryWindow::overlay_after_refresh(const std::vector<sim::LootView>& shown) {
    if (_item_overlay_uid.empty()) return;
    const auto piece =
        std::find_if(shown.begin(), shown.end(), [&](const sim::LootView& l) { return l.uid == _item_overlay_uid; });
    // A piece can still exist and yet be missing from the shown list, for instance through a
    // filter; that closes the inspection too, as does a changed selection. Otherwise the title is
    // rewritten, since name or grade may differ.
    if (_auswahl_uid != _item_overlay_uid || piece == shown.end()) {
        _item_inspection_close();
        return;
    }
    overlay_title(*piece);
}

// ---- placement (the layout pass)

void InventoryWindow::place_overlay(const std::string& detail_place, int margin, bool big_view) {
    if (_item_overlay == nullptr) return;
    const bool inside = detail_place == "overlay";
    // The detail content lives in one of three places: the overlay's scroll
    // area, under the grid in the collection column, or the detail column.
    QScrollArea* target = inside ? _item_overlay_scroll : detail_place == "collection" ? nullptr : _detail_scroll;
    auto* collection = static_cast<QVBoxLayout*>(_sammlung->layout());
    // Skips the move when the details already sit in the right place, so repeated layout passes do
    // not reparent them.
    const bool placed = target ? target->widget() == _details : collection->indexOf(_details) >= 0;
    if (!placed) {
        // takeWidget releases the details from their scroll area without deleting them. It also
        // leaves them without a parent and hidden, hence the show() after the move.
        for (QScrollArea* area : {_detail_scroll, _item_overlay_scroll})
            if (area->widget() == _details) area->takeWidget();
        collection->removeWidget(_details);
        if (target) target->setWidget(_details);
        else collection->insertWidget(1, _details);
        _details->show();
    }
    static_cast<OverlayDimmer*>(_item_overlay)->opacity = big_view ? 0.52 : 0.78;
    _item_overlay->setGeometry(rect());
    // The inner margin lies inside the frame's own border.
    _item_overlay_column->setContentsMargins(margin + 10, margin + 10, margin + 10, margin + 10);
    // Keeps at least 12 pixels free on each side: a window of 1000 x 600 gives a panel of 740 x
    // 576 at position (130, 12).
    const QSize size(std::min(740, width() - 24), std::min(660, height() - 24));
    _item_overlay_panel->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    if (inside) _item_overlay->raise();
}

// ---- the focus trap

bool InventoryWindow::overlay_takes(const QWidget* w) const {
    // Accepts null and answers false, so callers may pass a remembered widget that no longer
    // exists.
    if (w == nullptr || !_item_overlay->isAncestorOf(w) || !w->isVisible() || w->property("gone").toBool()) return false;
    // StrongFocus is a combination of bits, so all of them must be present: controls reachable by
    // Tab alone or by click alone are left out, WheelFocus passes.
    if ((w->focusPolicy() & Qt::StrongFocus) != Qt::StrongFocus) return false;
    return !(qobject_cast<const QAbstractButton*>(w) && !w->isEnabled());
}

// Collected anew on every call, because rebuilt details, disabled buttons and hidden widgets
// change the answer.
std::vector<QWidget*> InventoryWindow::overlay_focusables() const {
    std::vector<QWidget*> out;
    // The focus chain, in order, from the window round to itself.
    QWidget* start = const_cast<InventoryWindow*>(this);
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain())
        if (overlay_takes(w)) out.push_back(w);
    return out;
}

QWidget* InventoryWindow::_item_overlay_first_focus(bool last) const {
    const std::vector<QWidget*> all = overlay_focusables();
    if (all.empty()) return nullptr;
    return last ? all.back() : all.front();
}

// Null is allowed and leaves the focus alone, which covers an overlay without any focusable
// control. The Close button lies outside the scroll area, so no scrolling is asked for it.
void InventoryWindow::focus_in_overlay(QWidget* w) {
    if (w == nullptr) return;
    w->setFocus(Qt::TabFocusReason);
    if (_item_overlay_scroll->isAncestorOf(w)) _item_overlay_scroll->ensureWidgetVisible(w);
}

void InventoryWindow::_item_overlay_focus_changed(QWidget*, QWidget* now) {
    if (_item_overlay_uid.empty()) return;
    if (now && _item_overlay->isAncestorOf(now)) {
        // Remembers the latest place inside, so a later escape can return there instead of to the
        // first control.
        _overlay_last_focus = now;
        return;
    }
    // One queued repair is enough for a burst of focus changes. A null new focus also gets here
    // and queues one.
    if (_overlay_fix_scheduled) return;
    _overlay_fix_scheduled = true;
    QTimer::singleShot(0, this, [this] { _item_overlay_restore_focus(); });
}

void InventoryWindow::_item_overlay_restore_focus() {
    // Cleared before the early returns, or no later escape would schedule a repair. The state is
    // checked again because the overlay may have closed, or the focus come back, in the meantime.
    _overlay_fix_scheduled = false;
    if (_item_overlay_uid.empty()) return;
    QWidget* focused = QApplication::focusWidget();
    if (focused && _item_overlay->isAncestorOf(focused)) return;
    focus_in_overlay(overlay_takes(_overlay_last_focus) ? _overlay_last_focus.data() : _item_overlay_first_focus());
}

// With controls A, B and C, Tab on C finds no next target and goes to A, and Shift+Tab on A goes
// to C. Focus outside the list enters at the same ends.
bool InventoryWindow::focusNextPrevChild(bool next) {
    if (_item_overlay_uid.empty()) return QWidget::focusNextPrevChild(next);
    const std::vector<QWidget*> all = overlay_focusables();
    // Returning true reports the key as handled, so Qt does not carry the focus out of the overlay
    // even when nothing inside can take it.
    if (all.empty()) return true;
    const auto at = std::find(all.begin(), all.end(), QApplication::focusWidget());
    QWidget* target = nullptr;
    if (at != all.end()) {
        const auto i = at - all.begin();
        if (next && i + 1 < int64_t(all.size())) target = all[size_t(i + 1)];
        if (!next && i > 0) target = all[size_t(i - 1)];
    }
    focus_in_overlay(target ? target : next ? all.front() : all.back());
    return true;
}

bool InventoryWindow::inspecting() const { return !_item_overlay_uid.empty(); }

}  // namespace qv::ui
