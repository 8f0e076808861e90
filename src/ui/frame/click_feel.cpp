/*
 * Plays the press feel by hanging a graphics effect on the control and letting tweens on one
 * shared clock drive it. A click starts a scale tween and a ring tween; their callbacks store the
 * new value and ask the effect to repaint, and the effect reads the rings from the control's
 * children as it draws. The tweens move only when the clock is advanced. When the scale or a ring
 * finishes, a queued check removes the effect if nothing else is running.
 */
#include "ui/frame/click_feel.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>
#include <QVariant>

#include <algorithm>

#include "view/qt_canvas.h"

namespace qv::ui {

namespace {

// One ring: its progress, driven by its own tween.
class Ring : public QObject {
public:
    explicit Ring(QObject* parent) : QObject(parent) { setObjectName(ClickFeel::RING_NAME); }
    // The tween runs on the shared clock, not on the ring, so a ring that ends early with its
    // control has to stop it here.
    ~Ring() override {
        if (tween) tween->stop();
    }
    double f = 0.0;
    view::TweenHandle tween;
};

// The running scale animation of a control (held in its TAG_TWEEN).
class ScaleTween : public QObject {
public:
    explicit ScaleTween(QObject* parent) : QObject(parent) {}
    ~ScaleTween() override {
        if (tween) tween->stop();
    }
    view::TweenHandle tween;
};

// The live rings of a control, oldest first.
QList<Ring*> rings_under(const QObject* w) {
    QList<Ring*> out;
    if (!w) return out;
    for (QObject* o : w->children()) {
        // A plain dynamic_cast, because Ring has no Q_OBJECT and qobject_cast could not tell it
        // apart. Children are listed in the order they were added, which gives oldest first.
        if (auto* r = dynamic_cast<Ring*>(o)) out.push_back(r);
    }
    return out;
}

// Paints the control scaled about its centre and then its rings on top. It finds the rings through
// the owner at each paint, so a ring needs no registration here.
class FeelEffect : public QGraphicsEffect {
public:
    explicit FeelEffect(QWidget* owner) : QGraphicsEffect(owner), owner_(owner) {}
    double scale = 1.0;

    QRectF boundingRectFor(const QRectF& rect) const override {
        // A ring reaches 1.30 of half the smaller side; the pop adds 4 %.
        const double grow = 0.35 * std::max(rect.width(), rect.height()) / 2 + 3;
        return rect.adjusted(-grow, -grow, grow, grow);
    }

protected:
    void draw(QPainter* p) override {
        const QRectF src = sourceBoundingRect(Qt::LogicalCoordinates);
        const QPointF c = src.center();
        if (scale == 1.0) {
            drawSource(p);
        } else {
            QPoint offset;
            const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
            p->save();
            // Moving the centre to the origin before scaling and back afterwards keeps it fixed:
            // at 0.94 a point 50 right of the centre lands 47 right of it.
            p->translate(c);
            p->scale(scale, scale);
            p->translate(-c);
            p->drawPixmap(offset, pm);
            p->restore();
        }
        const auto rings = rings_under(owner_);
        if (rings.isEmpty()) return;
        p->save();
        const QTransform wt = p->worldTransform();
        view::QtCanvas canvas(*p);
        // The canvas takes over the painter's current offset and scale, so the rings line up with
        // the control wherever it is painted.
        canvas.set_transform({{wt.dx(), wt.dy()}, {wt.m11(), wt.m22()}});
        const double r = (std::min(src.width(), src.height()) / 2 - 1) * scale;
        for (const Ring* ring : rings) ClickFeel::ring_hex(canvas, {c.x(), c.y()}, r, ring->f, ClickFeel::GOLD);
        p->restore();
    }

private:
    QPointer<QWidget> owner_;
};

FeelEffect* effect_of(QWidget* w) { return dynamic_cast<FeelEffect*>(w->graphicsEffect()); }

// Drops the effect once nothing runs, so an idle control paints directly.
void settle_later(QWidget* w) {
    QPointer<QWidget> guard(w);
    // Queued, because the callers are tween callbacks and removing the effect deletes it; the
    // check runs once control is back in the event loop. A new click in the meantime is seen as a
    // running tween or a live ring, and the effect stays.
    QMetaObject::invokeMethod(
        w,
        [guard] {
            if (!guard) return;
            FeelEffect* fx = effect_of(guard);
            if (!fx) return;
            const bool rings = !rings_under(guard).isEmpty();
            auto* tw = qobject_cast<QObject*>(guard->property(ClickFeel::TAG_TWEEN).value<QObject*>());
            const auto* st = dynamic_cast<ScaleTween*>(tw);
            const bool scaling = st && st->tween && st->tween->running();
            if (!rings && !scaling) guard->setGraphicsEffect(nullptr);
        },
        Qt::QueuedConnection);
}

}  // namespace

view::Animator& ClickFeel::animator() {
    static view::Animator clock;
    return clock;
}

void ClickFeel::advance(double dt) { animator().advance(dt); }

void ClickFeel::knopf(QAbstractButton* button) {
    if (!button) return;
    button->setProperty(TAG_ON_PRESSED, true);
    QPointer<QAbstractButton> guard(button);
    // The button is also the connection's context, so the connection ends with it. Each call
    // connects anew, so pass a button once.
    QObject::connect(button, &QAbstractButton::clicked, button, [guard] {
        if (guard) klick_knopf(guard);
    });
}

void ClickFeel::klick_knopf(QWidget* control) {
    if (aus || !control) return;
    // 2. A scale animation still running stops.
    if (auto* old = dynamic_cast<ScaleTween*>(control->property(TAG_TWEEN).value<QObject*>())) {
        if (old->tween) old->tween->stop();
        delete old;
    }
    // An effect left by an earlier click is reused, so quick clicks share one effect and their
    // rings overlap.
    FeelEffect* fx = effect_of(control);
    if (!fx) {
        if (control->graphicsEffect()) {
            // Another effect draws this control: only the sound.
            ton();
            return;
        }
        fx = new FeelEffect(control);
        control->setGraphicsEffect(fx);
    }
    // 3.-4. Jump to PRESS, pop to POP, settle at 1.
    fx->scale = PRESS;
    fx->update();
    // The control owns the holder as its child; the property only points to it, so that the next
    // click can find and stop it.
    auto* holder = new ScaleTween(control);
    QPointer<QWidget> guard(control);
    QPointer<FeelEffect> fx_guard(fx);
    holder->tween = animator().start(
        {{PRESS, POP, POP_HOCH, view::Curve::SineOut}, {POP, 1.0, POP_ZURUECK, view::Curve::SineInOut}},
        [guard, fx_guard](double v) {
            // The clock can outlast the control and its effect, so both are checked at every step.
            if (!guard || !fx_guard) return;
            fx_guard->scale = v;
            fx_guard->update();
            if (v == 1.0) settle_later(guard);
        });
    control->setProperty(TAG_TWEEN, QVariant::fromValue<QObject*>(holder));
    // 5. A ring of its own.
    auto* ring = new Ring(control);
    QPointer<Ring> ring_guard(ring);
    ring->tween = animator().start({{0.0, 1.0, RING_ZEIT, view::Curve::Linear}}, [ring_guard, guard, fx_guard](double v) {
        if (!ring_guard) return;
        ring_guard->f = v;
        if (fx_guard) fx_guard->update();
        if (v >= 1.0) {
            // Letting go of the handle first keeps the ring's destructor from stopping the tween
            // that is calling this function.
            ring_guard->tween.reset();
            delete ring_guard.data();
            if (guard) settle_later(guard);
        }
    });
    // 6. The click sound.
    ton();
}

// A null control, or one drawn by another effect or none, counts as unscaled.
double ClickFeel::scale_of(const QWidget* control) {
    if (!control) return 1.0;
    const auto* fx = dynamic_cast<const FeelEffect*>(control->graphicsEffect());
    return fx ? fx->scale : 1.0;
}

std::vector<double> ClickFeel::rings_of(const QWidget* control) {
    std::vector<double> out;
    if (!control) return out;
    for (const Ring* r : rings_under(control)) out.push_back(r->f);
    return out;
}

}  // namespace qv::ui
