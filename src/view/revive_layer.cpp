/*
 * Paints buttons with outlined text and hosts them in a layer whose mask is the union of its
 * visible children. A press calls on_revive with a slot number. The layer filters its buttons'
 * events: showing, hiding, moving or resizing one rebuilds the mask, and a show or hide then also
 * calls on_visibility_.
 */
#include "view/revive_layer.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "view/bundled_font.h"
#include "view/view_tr.h"

namespace qv::view {

ReviveButton::ReviveButton(const QString& name, Look look, QWidget* parent) : QPushButton(parent), look_(look) {
    setObjectName(name);
    setFlat(!look_.boxed);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setFont(BundledFont::font(12));
}

void ReviveButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border pen is 1 wide and centred on its path. Half a pixel of inset makes it cover whole
    // pixels and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (look_.boxed) {
        p.setPen(QPen(QColor::fromRgbF(0.72f, 0.75f, 0.80f, 0.78f), 1.0));
        p.setBrush(QColor::fromRgbF(0.07f, 0.08f, 0.10f, 0.76f));
        p.drawRoundedRect(box, 5, 5);
    }
    const QStringList lines = text().split('\n');
    const QFont f = font();
    const QFontMetricsF fm(f);
    const double line_h = fm.height();
    double y = (height() - line_h * lines.size()) / 2 + fm.ascent();
    const QColor fill = isEnabled() ? look_.text : look_.disabled_text;
    for (const QString& line : lines) {
        const double x = (width() - fm.horizontalAdvance(line)) / 2;
        QPainterPath path;
        path.addText(QPointF(x, y), f, line);
        if (look_.shadow) p.fillPath(path.translated(1, 1), QColor(0, 0, 0, 140));
        // The stroke is centred on the glyph edge and the fill painted later covers its inner
        // half, so a width of 2 shows about 1 outside the letter.
        if (look_.outline_width > 0) {
            p.strokePath(path, QPen(look_.outline, look_.outline_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        p.fillPath(path, fill);
        y += line_h;
    }
}

ReviveEbene::ReviveEbene(QWidget* parent, std::function<void(int64_t)> on_revive, std::function<void()> on_visibility)
    : QWidget(parent), on_visibility_(std::move(on_visibility)) {
    setObjectName("ReviveEbene");
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    const ReviveButton::Look hero_look{QColor("#ffe6a3"), QColor("#d5d9df"), QColor("#16110b"), 2.0, true, true};
    for (int i = 0; i < 4; ++i) {
        auto* b = new ReviveButton(QStringLiteral("ReviveHero%1").arg(i), hero_look, this);
        b->setText("+");
        b->setToolTip(QString::fromStdString(vtr("Revive hero")));
        b->setMinimumSize(34, 36);
        b->resize(34, 36);
        b->slot = i;
        b->hide();
        // Installed after the sizing and hiding above, so this setup does not run the filter.
        b->installEventFilter(this);
        connect(b, &QPushButton::pressed, this, [on_revive, i] { on_revive(i); });
        buttons[static_cast<std::size_t>(i)] = b;
    }
    const ReviveButton::Look bar_look{QColor("#f5b62b"), QColor("#77736a"), QColor::fromRgbF(0.05f, 0.03f, 0.02f, 0.95f),
                                      5.0, false, false};
    bar = new ReviveButton(QStringLiteral("ArenaReviveBar"), bar_look, this);
    bar->setMinimumSize(116, 28);
    bar->resize(150, 28);
    bar->hide();
    bar->installEventFilter(this);
    // The slot is read at the moment of the press, so a changed bar->slot takes effect without
    // reconnecting; until one is set, -1 is passed.
    connect(bar, &QPushButton::pressed, this, [on_revive, this] { on_revive(bar->slot); });
    update_mask();
}

void ReviveEbene::update_mask() {
    QRegion region;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // isVisibleTo ignores whether the layer itself is shown, so the mask comes out right while
        // the layer is still hidden.
        if (w->isVisibleTo(this)) region += w->geometry();
    }
    // An empty mask would mean the whole layer: a point off the window takes nothing.
    if (region.isEmpty()) region = QRegion(-2, -2, 1, 1);
    setMask(region);
}

bool ReviveEbene::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::ShowToParent || t == QEvent::HideToParent || t == QEvent::Move || t == QEvent::Resize) {
        update_mask();
        // Runs after the mask is rebuilt, so the callback meets the new one. Moves and resizes
        // change only the mask.
        if ((t == QEvent::ShowToParent || t == QEvent::HideToParent) && on_visibility_) on_visibility_();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv::view
