/*
 * Paints the map's controls and turns raw mouse and key input into callbacks. The window pushes
 * state in, through set_look or public fields, and the paint handlers only read it; set_look asks
 * for its own repaint, whereas whoever changes a field must call update(). Input goes the other
 * way, through std::function members that may be empty and are tested before each call. The track
 * places its stations first and derives its links from their geometry. The crop functions choose
 * which part of a picture is drawn.
 */
#include "ui/world/map_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/frame/menu_style.h"
#include "ui/world/map_rules.h"

namespace qv::ui {

using map::colour;

// ---- LookPanel

void LookPanel::set_look(const Look& look) {
    // A full refresh sets the look of each station again, so equal looks return early and cost no
    // repaint.
    if (look == look_) return;
    look_ = look;
    update();
}

void LookPanel::paintEvent(QPaintEvent*) {
    // A default Look has two invalid colours and paints nothing.
    if (!look_.fill.isValid() && !look_.edge.isValid()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the rectangle shrinks by half the edge to keep the stroke
    // inside the widget. A 48 px box with a 4 px edge draws a 44 px rectangle whose stroke ends
    // exactly at the border.
    const double half = look_.edge_width / 2;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    p.setBrush(look_.fill.isValid() ? QBrush(look_.fill) : Qt::NoBrush);
    // The width test matters because Qt draws a pen of width 0 as a hairline instead of nothing.
    p.setPen(look_.edge.isValid() && look_.edge_width > 0 ? QPen(look_.edge, look_.edge_width) : Qt::NoPen);
    p.drawRoundedRect(r, look_.radius, look_.radius);
}

// ---- OutlinedLabel

OutlinedLabel::OutlinedLabel(const QString& text, int px, QColor outline, double outline_px, QWidget* parent)
    : QLabel(text, parent), px_(std::max(px, 14)), outline_(std::move(outline)), outline_px_(outline_px) {
    // The label gets the same font that the painting uses, so the size hints of QLabel fit the
    // drawn text. Sizes below 14 px were raised to 14 above.
    setFont(MenuStyle::font(px_));
}

// Replaces the painting of QLabel altogether: the text is turned into a path, stroked with the
// outline and then filled. Of the alignment only horizontal centring is honoured; anything else
// starts at the left, and the text is centred vertically in both cases.
void OutlinedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(px_);
    const QFontMetrics fm(f);
    const QRect r = contentsRect();
    // Room for the outline is taken off before eliding: 132 px with a 6 px outline leaves 126 px
    // for text. The floor of 0 covers labels narrower than their outline.
    const QString shown = fm.elidedText(text(), Qt::ElideRight, std::max(0, r.width() - int(outline_px_)));
    const int w = fm.horizontalAdvance(shown);
    // Half the outline lies left of the first glyph, so the text starts that much further in.
    double x = r.left() + outline_px_ / 2;
    if (alignment() & Qt::AlignHCenter) x = r.left() + (r.width() - w) / 2.0;
    // This is the baseline that centres the span from ascent to descent. With height 22, ascent 15
    // and descent 4 it is 16.5, so the text reaches from 1.5 to 20.5 with equal margins.
    const double y = r.top() + (r.height() + fm.ascent() - fm.descent()) / 2.0;
    QPainterPath path;
    path.addText(QPointF(x, y), f, shown);
    p.setPen(QPen(outline_, outline_px_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // The fill has to come second: it covers the inner half of the stroke, so a 6 px outline shows
    // as 3 px around the glyphs.
    p.setPen(Qt::NoPen);
    p.setBrush(text_colour);
    p.drawPath(path);
}

// ---- Stationsbild

Stationsbild::Stationsbild(view::Texture icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon)) {
    // Lets presses through to the station box beneath, which does the click and drag handling.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Stationsbild::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // The ring keeps 5 px from the border: a 48 px station gets a radius of 19.
    const double radius = std::min(width(), height()) / 2.0 - 5;
    const QColor grey = colour("9a9388");
    if (active) {
        QColor glow = colour(map::C_HERE);
        glow.setAlpha(0x55);
        p.setPen(QPen(glow, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, radius + 7, radius + 7);
    }
    p.setPen(QPen(locked ? grey : colour("f7d28a"), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius, radius);
    if (locked) {
        // A shackle of radius 6 over a 16 x 13 body.
        p.setPen(QPen(grey, 2));
        const QRectF body(c.x() - 8, c.y() - 3, 16, 13);
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half circle.
        // Its square is centred on the top edge of the body, where both ends of the shackle meet
        // it.
        p.drawArc(QRectF(c.x() - 6, body.top() - 6, 12, 12), 0, 180 * 16);
        p.drawRect(body);
    } else if (icon_ && !icon_->isNull()) {
        // The 10 px inset gives a 28 px icon in a 48 px station and a 40 px one in a boss. Without
        // an icon only the ring is drawn.
        p.drawImage(QRectF(rect()).adjusted(10, 10, -10, -10), *icon_);
    }
}

// ---- Station

Station::Station(int side, QWidget* parent) : LookPanel(parent) {
    setFixedSize(side, side);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse events end at the station even if unhandled, so a press on it does not also reach the
    // widgets behind.
    setAttribute(Qt::WA_NoMousePropagation);
}

void Station::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // Remembers the start and clears the flag of an earlier drag. Selection waits for the release,
    // when it is known whether the press became a drag.
    karten_druck_start = event->position().toPoint();
    karten_gezogen = false;
}

void Station::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!karten_druck_start || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF d = event->position() - QPointF(*karten_druck_start);
    // Measures the straight distance from the press, so a move of 3 by 4 px counts as 5. Once set,
    // the flag holds until the button is released, even if the pointer returns to its start.
    if (std::hypot(d.x(), d.y()) > map::ZIEH_SCHWELLE) karten_gezogen = true;
}

void Station::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const bool pressed = karten_druck_start.has_value();
    const bool dragged = karten_gezogen;
    // The press is cleared before the callback runs, because selecting triggers a full refresh and
    // the station should be ready for a new press by then.
    karten_druck_start.reset();
    karten_gezogen = false;
    if (pressed && !dragged && on_select) on_select();
}

void Station::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space || k == Qt::Key_Select) {
        event->accept();
        if (on_select) on_select();
        return;
    }
    // Keys other than the accept keys go on to the base class, which keeps ordinary key handling
    // working.
    LookPanel::keyPressEvent(event);
}

void Station::focusInEvent(QFocusEvent* event) {
    LookPanel::focusInEvent(event);
    // Gain and loss are both reported, since the light edge has to leave one station as well as
    // appear on another.
    if (on_focus_change) on_focus_change();
}

void Station::focusOutEvent(QFocusEvent* event) {
    LookPanel::focusOutEvent(event);
    if (on_focus_change) on_focus_change();
}

// ---- Kartenpfad

void Kartenpfad::add_station(Station* station, QLabel* label) {
    station->setParent(this);
    label->setParent(this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both lists grow together, so index i means the same station in each, and link i joins
    // stations i - 1 and i.
    stations_.push_back(station);
    labels_.push_back(label);
}

void Kartenpfad::_anordnen() {
    // Needs one position per station, in the order in which they were added.
    const std::vector<QPointF> at = map::stationPositions(int(stations_.size()), width(), height());
    for (size_t i = 0; i < stations_.size(); ++i) {
        Station* s = stations_[i];
        s->move(at[i].toPoint());
        // The label is 16 px wider than its station on each side and starts 4 px below it: a 48 px
        // box at x = 100 gets a label from 84 to 164.
        labels_[i]->setGeometry(s->x() - 16, s->y() + s->height() + 4, s->width() + 32, 22);
    }
    update();
}

std::vector<QPointF> Kartenpfad::_route_points(int i) const {
    // The first station has no link leading into it, so index 0 gives an empty list, as does an
    // index past the end.
    if (i < 1 || i >= int(stations_.size())) return {};
    return map::route_points(QRectF(stations_[size_t(i - 1)]->geometry()).center(),
                             QRectF(stations_[size_t(i)]->geometry()).center(), i);
}

void Kartenpfad::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _anordnen();
}

void Kartenpfad::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Places the stations again on showing, so a row that was hidden is right even if no resize
    // follows.
    _anordnen();
}

void Kartenpfad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 1; i < int(stations_.size()); ++i) {
        const std::vector<QPointF> pts = _route_points(i);
        if (pts.size() < size_t(map::ROUTE_SAMPLES)) continue;
        // A link takes the state of the station it leads to, so the path is solid up to the last
        // available one.
        if (stations_[size_t(i)]->property("available").toBool()) {
            QPainterPath path(pts[0]);
            for (size_t k = 1; k < pts.size(); ++k) path.lineTo(pts[k]);
            p.setBrush(Qt::NoBrush);
            // The wide dark stroke goes first and the narrow light one on top, which leaves 1.5 px
            // of dark border on each side.
            p.setPen(QPen(colour("50351e"), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(path);
            p.setPen(QPen(colour("e1b96e"), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(path);
        } else {
            p.setPen(QPen(colour("b4a58b"), 1.5));
            // Joins every second pair of samples, 0-1, 2-3 up to 14-15, which gives eight dashes.
            // It reads pts[15], so the guard above has to demand at least 16 samples.
            for (size_t k = 0; k + 1 < 16; k += 2) p.drawLine(pts[k], pts[k + 1]);
        }
    }
}

// ---- ChapterNode

ChapterNode::ChapterNode(bool is_boss, QWidget* parent) : QWidget(parent), boss(is_boss) {
    // Wide enough for the selection ring: radius 20 plus half of its 2 px pen makes 21, within the
    // half width of 22.
    setFixedSize(44, 54);
    setCursor(Qt::PointingHandCursor);
}

QString ChapterNode::glyph() const {
    // The order is the priority: a boss shows the cross even when it is current or reached, and
    // only its colours tell those states.
    if (boss) return "cross";
    if (current) return "dot";
    return reached ? "tick" : "dash";
}

void ChapterNode::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    p.setPen(QPen(colour(reached ? "b58a45" : "514b42"), 3));
    // Drawn before the filled circle, which hides the middle of the line.
    p.drawLine(QPointF(c.x(), 0), QPointF(c.x(), height()));
    p.setBrush(colour(current ? "20170d" : "171719"));
    p.setPen(QPen(colour(reached || current ? map::C_HERE : "77716a"), 2.5));
    p.drawEllipse(c, 16, 16);
    if (selected) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour("f1e7d4"), 2));
        p.drawEllipse(c, 20, 20);
    }
    const QColor ink = colour(current ? "f1e7d4" : reached ? "e4b96b" : "77716a");
    const QString g = glyph();
    if (g == "cross") {
        p.setPen(QPen(ink, 2));
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
    } else if (g == "dot") {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(c, 4, 4);
    } else if (g == "tick") {
        p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF pts[3] = {c + QPointF(-6, 0), c + QPointF(-1, 5), c + QPointF(7, -5)};
        p.drawPolyline(pts, 3);
    } else {
        p.setPen(QPen(ink, 2));
        p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
    }
}

void ChapterNode::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (on_input) on_input(event);
}

void ChapterNode::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A release outside the marker is dropped, so a press can be cancelled by sliding off. Presses
    // are forwarded for any button; telling the events apart is left to the callback.
    if (on_input && rect().contains(event->position().toPoint())) on_input(event);
}

// ---- pictures

QRectF band_region(QSize picture, QSize box) {
    // An empty size would divide by zero below, so it yields an empty region.
    if (picture.isEmpty() || box.isEmpty()) return {};
    // The height that gives the full picture width the aspect of the box, at most the whole
    // picture. A 1000 x 600 picture in a 500 x 100 box shows a strip 200 high starting at y = 200.
    const double h = std::min(double(picture.height()), double(picture.width()) * box.height() / box.width());
    return QRectF(0, (picture.height() - h) / 2.0, picture.width(), h);
}

QRectF cover_region(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) return {};
    // The larger scale is the one that leaves no gap. A 1000 x 600 picture in a 500 x 500 box
    // compares 0.5 with 0.833, takes the latter and shows a 600 x 600 region starting at x = 200.
    const double scale = std::max(double(box.width()) / picture.width(), double(box.height()) / picture.height());
    const double w = box.width() / scale, h = box.height() / scale;
    return QRectF((picture.width() - w) / 2.0, (picture.height() - h) / 2.0, w, h);
}

MapPicture::MapPicture(view::Texture picture, bool band, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), band_(band) {}

QRectF MapPicture::visible_region() const {
    if (!has_picture()) return {};
    return band_ ? band_region(picture_->size(), size()) : cover_region(picture_->size(), size());
}

void MapPicture::paintEvent(QPaintEvent*) {
    if (!has_picture()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The region is worked out at each paint, so the crop follows a resize without stored state.
    p.drawImage(QRectF(rect()), *picture_, visible_region());
}

}  // namespace qv::ui
