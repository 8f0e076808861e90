/*
 * Paints a rounded, translucent panel with centred status lines and turns a left press on it into
 * a window drag. Each paint calls lines(), which takes a new snapshot from the simulation, so no
 * text is kept between paints. Press, move and release reach the window manager as begin_drag,
 * update_drag and end_drag; while that pointer is null the mouse does nothing.
 */
#include "ui/arena_placeholder.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "services/window_manager.h"
#include "sim/sim_api.h"
#include "ui/tr.h"

namespace qv::ui {

namespace {

// Replaces only the first "%s" and returns a pattern without one unchanged. In "Catching up: %s %"
// the last percent sign therefore survives: 45 gives "Catching up: 45 %".
QString fill(QString pattern, const QString& value) {
    const qsizetype at = pattern.indexOf(QLatin1String("%s"));
    if (at >= 0) pattern.replace(at, 2, value);
    return pattern;
}

}  // namespace

ArenaPlaceholder::ArenaPlaceholder(const sim::SimAPI& sim, services::WindowManager* window_manager)
    : QWidget(nullptr), sim_(sim), wm_(window_manager) {
    setObjectName("ArenaPlaceholder");
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QStringList ArenaPlaceholder::lines() const {
    const sim::WorldSnapshot world = sim_.world();
    QString wave = world.is_boss ? ui::tr("Boss wave")
                                 : fill(ui::tr("Wave %s"), QString::number(world.wave));
    if (!world.league_name.empty()) wave = QString::fromStdString(world.league_name) + QStringLiteral(" · ") + wave;
    QStringList out{wave, fill(ui::tr("Tick %s"), QString::number(sim_.core().sim_tick))};
    // Shown only strictly between 0 and 1; the cast cuts the fraction, so 0.456 reads 45.
    if (sim_.offline_anteil() > 0.0 && sim_.offline_anteil() < 1.0)
        out << fill(ui::tr("Catching up: %s %"), QString::number(static_cast<int>(sim_.offline_anteil() * 100.0)));
    out << ui::tr("The battle view is not built yet.");
    return out;
}

void ArenaPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Source mode replaces the pixels; filling with transparent under SourceOver would leave the
    // old ones standing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    p.fillPath(panel, QColor(18, 20, 16, 215));
    p.setPen(QPen(QColor(181, 150, 92), 1.5));
    p.drawPath(panel);

    const QStringList text = lines();
    QFont big = font();
    // At a height of 180 the headline gets 20 px; at 90 the division gives 10 and the floor of 14
    // applies.
    big.setPixelSize(std::max(14, height() / 9));
    big.setBold(true);
    QFont small = font();
    small.setPixelSize(std::max(11, height() / 16));

    const QRect inner = rect().adjusted(16, 12, -16, -12);
    int y = inner.top() + inner.height() / 3;
    for (int i = 0; i < text.size(); ++i) {
        // Relies on lines() putting the wave and the tick first.
        const bool headline = i < 2;
        p.setFont(headline ? big : small);
        p.setPen(headline ? QColor(241, 211, 155) : QColor(200, 190, 170));
        const QFontMetrics fm(p.font());
        const QString line = fm.elidedText(text[i], Qt::ElideRight, inner.width());
        p.drawText(QRect(inner.left(), y, inner.width(), fm.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += fm.height() + 4;
    }
}

void ArenaPlaceholder::mousePressEvent(QMouseEvent* event) {
    if (wm_ && event->button() == Qt::LeftButton) wm_->begin_drag(event->globalPosition().toPoint());
}

void ArenaPlaceholder::mouseMoveEvent(QMouseEvent* event) {
    if (wm_) wm_->update_drag(event->globalPosition().toPoint());
}

void ArenaPlaceholder::mouseReleaseEvent(QMouseEvent* event) {
    if (wm_ && event->button() == Qt::LeftButton) wm_->end_drag();
}

}  // namespace qv::ui
