/*
 * Walks a window's widget tree for the visible widgets that accept the mouse, sorts them as they
 * are drawn, and paints marks over them. klickfaenger() builds that list, and verdecker() reads
 * "later in the list" as "lies on top", so it needs the list in the order klickfaenger() gave it.
 * tick() gathers time and asks for a repaint; the walk itself happens afresh in paint_into(), so
 * no widget pointer is kept from one paint to the next.
 */
#include "ui/hud/hitbox_overlay.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "services/window_manager.h"
#include "ui/frame/draw_layer.h"
#include "view/bundled_font.h"

namespace qv::ui {

namespace {

// A control ignores the mouse when it or a container of it is transparent
// for mouse events (the toolkit then delivers none to its children either).
void visit(QWidget* w, QWidget* root, bool transparent, int64_t& i, std::vector<std::pair<int64_t, QWidget*>>& out) {
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c) continue;
        ++i;
        const bool ignores = transparent || c->testAttribute(Qt::WA_TransparentForMouseEvents);
        // The sort key is the layer times a million plus the place in the walk: the 5th widget of
        // layer 2 gets 2,000,005 and lands above the whole of layer 1. Within a layer a parent
        // comes before its children and an older sibling before a younger one.
        if (c->window() == root && c->isVisible() && !ignores)
            out.emplace_back(int64_t(DrawLayer::of(c)) * 1'000'000 + i, c);
        visit(c, root, ignores, i, out);
    }
}

QRect rect_in(const QWidget* w, const QWidget* root) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); }

}  // namespace

HitboxOverlay::HitboxOverlay(QWidget* main_window, QWidget* parent) : QWidget(parent), main_(main_window) {
    setObjectName("HitboxOverlayControl");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

std::vector<QWidget*> HitboxOverlay::klickfaenger(QWidget* root) {
    std::vector<std::pair<int64_t, QWidget*>> keyed;
    if (!root) return {};
    int64_t i = 0;
    visit(root, root, false, i, keyed);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> out;
    out.reserve(keyed.size());
    for (const auto& [key, w] : keyed) out.push_back(w);
    return out;
}

std::vector<QWidget*> HitboxOverlay::verdecker(const std::vector<QWidget*>& faenger, QWidget* knopf) {
    std::vector<QWidget*> out;
    const auto at = std::find(faenger.begin(), faenger.end(), knopf);
    if (at == faenger.end()) return out;
    const QPoint centre = QRect(knopf->mapToGlobal(QPoint(0, 0)), knopf->size()).center();
    for (auto it = at + 1; it != faenger.end(); ++it) {
        QWidget* c = *it;
        if (knopf->isAncestorOf(c) || c->isAncestorOf(knopf)) continue;
        if (!QRect(c->mapToGlobal(QPoint(0, 0)), c->size()).contains(centre)) continue;
        // A control with a mask takes clicks only inside it (the revive layer).
        if (!c->mask().isEmpty() && !c->mask().contains(c->mapFromGlobal(centre))) continue;
        out.push_back(c);
    }
    return out;
}

void HitboxOverlay::tick(double dt) {
    // A zero or negative frame time adds nothing. At the limit the sum goes back to 0 instead of
    // keeping the rest, so one long stall leads to a single repaint.
    if (dt > 0) _takt += dt;
    if (_takt >= TAKT) {
        _takt = 0.0;
        ++redraws_;
        update();
    }
}

void HitboxOverlay::paint_into(QPainter& p) {
    if (!main_) return;
    // 1. The click area, from the window service's polygon (window pixels).
    std::vector<QPoint> poly;
    if (auto* wm = main_->findChild<services::WindowManager*>("WindowManager", Qt::FindDirectChildrenOnly))
        poly = wm->klick_polygon();
    // Fewer than three points enclose no area; the whole overlay is then filled, which also covers
    // a missing window service.
    if (poly.size() >= 3) {
        QPolygon q;
        for (const QPoint& pt : poly) q << mapFrom(main_, pt);
        p.setPen(Qt::NoPen);
        p.setBrush(GRUEN);
        p.drawPolygon(q);
    } else {
        p.fillRect(rect(), GRUEN);
    }
    // 2.-3. Buttons and what covers them.
    const std::vector<QWidget*> faenger = klickfaenger(main_);
    p.setFont(view::BundledFont::font(8));
    for (QWidget* w : faenger) {
        if (!qobject_cast<QAbstractButton*>(w)) continue;
        const QRect r(mapFrom(main_, rect_in(w, main_).topLeft()), w->size());
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(GELB, 1));
        // A 1 px pen draws one pixel past a rectangle's width and height, so a 40x20 button is
        // framed as 39x19 to stay inside its own edge.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawText(QPointF(r.x() + 1, r.y() + 9), w->objectName().left(14));
        for (QWidget* c : verdecker(faenger, w)) {
            const QRect cr(mapFrom(main_, rect_in(c, main_).topLeft()), c->size());
            p.fillRect(cr.intersected(r), ROT);
            p.setPen(QPen(QColor(255, 0, 0), 1));
            p.drawText(QPointF(r.x() + 1, r.bottom() + 1 - 2), QStringLiteral("X ") + c->objectName().left(12));
            p.setPen(QPen(GELB, 1));
        }
    }
}

void HitboxOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_into(p);
}

}  // namespace qv::ui
