/*
 * Shows the dojo's buildings as stations on a rising path and lets the player upgrade one by mouse
 * or keyboard. The path widget takes input and size changes and passes them on; the window holds
 * the station list, the hovered index and the drawing. A click or Enter leads to klick_station,
 * which asks the simulation for the upgrade; the repaint that follows, also scheduled by the
 * simulation's signals, reads fresh levels and gold. Stations are laid out in the constructor and
 * at each resize of the path, and hit tests and painting share those positions.
 */
#include "ui/heroes/dojo_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/frame/aux_window.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/heroes/hero_windows.h"
#include "ui/frame/icons.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_scroll.h"
#include "view/assets.h"
#include "view/image_ops.h"
#include "view/qt_canvas.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

const char* atlas_icon(const std::string& id) {
    if (id == "schmiede") return "forge";
    if (id == "tor") return "dojo";
    if (id == "halle") return "skills";
    return nullptr;
}

}  // namespace

// ---- Path picture

DojoPath::DojoPath(DojoWindowScript& window) : window_(window) {
    setObjectName("DojoPath");
    setMinimumSize(DojoWindowScript::MIN_BREITE, DojoWindowScript::PFAD_MIN_H);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void DojoPath::paintEvent(QPaintEvent*) {
    QPainter p(this);
    window_._zeichnen(p, QSizeF(size()));
}

void DojoPath::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    window_._stationen_setzen();
    update();
}

void DojoPath::mouseMoveEvent(QMouseEvent* event) {
    const int at = window_._station_bei(event->position());
    // Only a change of station triggers a repaint, not each pixel of movement.
    if (at != window_._hover) window_.set_hover(at);
}

void DojoPath::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const int at = window_._station_bei(event->position());
    // A left press beside the stations ends here; as Qt delivers mouse events already accepted, it
    // does not travel on to the parent.
    if (at < 0) return;
    window_.set_hover(at);
    setFocus(Qt::MouseFocusReason);
    window_.klick_station(window_._stationen[size_t(at)].id);
    event->accept();
}

void DojoPath::leaveEvent(QEvent* event) {
    window_._hover = -1;
    update();
    QWidget::leaveEvent(event);
}

void DojoPath::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        // A held arrow key moves one step only; its repeats are swallowed here.
        if (event->isAutoRepeat() || window_._stationen.empty()) return event->accept();
        window_.step(key == Qt::Key_Right || key == Qt::Key_Down ? 1 : -1);
        event->accept();
        return;
    }
    // Repeats are excluded so that a held Enter or Space cannot buy one level after another. The
    // hover index is checked because it is -1 while no station is chosen.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat() &&
        window_._hover >= 0 && window_._hover < int(window_._stationen.size())) {
        window_.klick_station(window_._stationen[size_t(window_._hover)].id);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Window

DojoWindowScript* DojoWindowScript::find_open() { return AuxWindowLayout::find_open<DojoWindowScript>(); }

DojoWindowScript* DojoWindowScript::oeffnen(QWidget*) {
    return AuxWindow::open_single<DojoWindowScript>(
        DESTINATION,
        []() -> DojoWindowScript* {
            view::SimPort* sim = WindowContext::get().sim;
            return sim ? new DojoWindowScript(*sim) : nullptr;
        },
        [](DojoWindowScript* open) {
            // The zero timer sets the focus only once control is back in the event loop. Giving
            // open as the context drops the call if the window is destroyed first.
            QTimer::singleShot(0, open, [open] {
                if (open->_pfad) open->_pfad->setFocus(Qt::OtherFocusReason);
            });
        });
}

DojoWindowScript::DojoWindowScript(view::SimPort& sim) : sim_(sim) {
    AuxWindow::init(this, DESTINATION, {MIN_BREITE, MIN_HOEHE});
    build_widgets();
    wire();
    _stationen_setzen();
    QTimer::singleShot(0, this, [this] {
        if (_pfad) _pfad->setFocus(Qt::OtherFocusReason);
    });
}

void DojoWindowScript::build_widgets() {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 12);
    col->setSpacing(8);
    MenuStyle::header(col, this, "Dojo", qv::ui::tr("Dojo / buildings"),
                      qv::ui::tr("Upgrade existing buildings using earned gold."), true);
    _pfad = new DojoPath(*this);
    col->addWidget(_pfad, 1);
}

void DojoWindowScript::wire() {
    // An upgrade or a change of gold repaints the path (prices, levels, states).
    auto& s = sim_.sim_signals();
    // Both handlers capture this, so their connections are kept in connections_, which the
    // destructor empties. They only repaint: station positions depend on the size and the building
    // count, not on gold or level.
    connections_.push_back(s.dojo_upgraded.connect_scoped([this](const std::string&, int64_t) { _repaint_path(); }));
    connections_.push_back(s.gold_changed.connect_scoped([this](int64_t, int64_t) { _repaint_path(); }));
}

void DojoWindowScript::_repaint_path() {
    if (_pfad) _pfad->update();
}

DojoWindowScript::~DojoWindowScript() { connections_.clear(); }

// Spreads n points evenly from bottom left to top right, with each odd index 18 px lower so that
// the path zigzags. Sizes below the minimum count as the minimum. For n = 3 at 960 x 560 the
// centres are (80, 455), (480, 298) and (880, 105).
std::vector<QPointF> DojoWindowScript::centres(int n, double w, double h) {
    const double W = std::max(w, double(MIN_BREITE));
    const double H = std::max(h, double(PFAD_MIN_H));
    std::vector<QPointF> out;
    for (int i = 0; i < n; ++i) {
        // With a single station n - 1 is 0; the divisor 1 then avoids 0 / 0 and leaves it at t =
        // 0, the bottom left.
        const double t = double(i) / double(std::max(1, n - 1));
        out.emplace_back(80 + t * (W - 160), H - 105 - t * (H - 210) + (i % 2 == 1 ? 18.0 : 0.0));
    }
    return out;
}

void DojoWindowScript::_stationen_setzen() {
    const sim::DojoSnapshot dojo = sim_.dojo();  // a map: keys in sorted order
    const QSizeF size = _pfad ? QSizeF(_pfad->size()) : QSizeF(MIN_BREITE, PFAD_MIN_H);
    const std::vector<QPointF> c = centres(int(dojo.size()), size.width(), size.height());
    _stationen.clear();
    size_t i = 0;
    for (const auto& [id, rec] : dojo) _stationen.push_back({id, c[i++]});
    // The hover is an index, so it is dropped when the new list is too short for it.
    if (_hover >= int(_stationen.size())) _hover = -1;
}

bool DojoWindowScript::klick_station(const std::string& id) {
    const bool ok = sim_.upgrade_dojo(id);
    if (_pfad) _pfad->update();
    return ok;
}

int DojoWindowScript::_station_bei(QPointF p) const {
    for (size_t i = 0; i < _stationen.size(); ++i) {
        const QPointF d = _stationen[i].mitte - p;
        // The reach ends at the outer edge of the drawn ring: radius RADIUS + 3 plus half of its 2
        // px pen. Where two stations overlap, the first in the list wins.
        if (std::sqrt(d.x() * d.x() + d.y() * d.y()) <= RADIUS + 4) return int(i);
    }
    return -1;
}

void DojoWindowScript::set_hover(int index) {
    _hover = index;
    if (_pfad) _pfad->update();
}

void DojoWindowScript::step(int delta) {
    const int n = int(_stationen.size());
    if (n == 0) return;
    // With nothing hovered, a step forward starts at the first station and a step back at the
    // last. Otherwise n is added so that the remainder of a single step back cannot be negative:
    // hover 0, delta -1, n 4 gives 3.
    if (_hover < 0) _hover = delta > 0 ? 0 : n - 1;
    else _hover = (_hover + delta + n) % n;
    if (_pfad) _pfad->update();
}

QString DojoWindowScript::_kurz(int64_t n) { return HeroWindows::_kurz(n); }

// pos.y is the baseline. A positive width aligns the text in a box of that width starting at
// pos.x: 50 px of text centred in 120 moves 35 px right. Longer text is neither cut nor shrunk and
// sticks out. Without a width, align has no effect. Each call is recorded in letzte_textaufrufe,
// but in letzte_zeilen only with a width.
double DojoWindowScript::_txt(QPainter& painter, QPointF pos, const QString& text, view::TextAlign align,
                              double width, const QColor& colour) {
    const QFont f = MenuStyle::font(TEXTGROESSE);
    const QFontMetricsF fm(f);
    const double measured = fm.horizontalAdvance(text);
    double x = pos.x();
    if (width > 0) {
        if (align == view::TextAlign::Center) x += (width - measured) / 2.0;
        else if (align == view::TextAlign::Right) x += width - measured;
    }
    DrawnTextCall call;
    call.text = text.toStdString();
    call.breite = width > 0 ? width : -1.0;
    call.groesse = TEXTGROESSE;
    call.rechteck = QRectF(x, pos.y() - fm.ascent(), measured, fm.height());
    letzte_textaufrufe.push_back(call);
    if (width > 0) {
        view::DrawnTextLine line;
        line.text = call.text;
        line.breite = width;
        line.groesse = TEXTGROESSE;
        line.mitwachsend = false;
        line.gemessen = measured;
        line.position = {x, pos.y()};
        line.oben = pos.y() - fm.ascent();
        line.unten = pos.y() + fm.descent();
        letzte_zeilen.push_back(line);
    }
    painter.setFont(f);
    painter.setPen(colour);
    painter.drawText(QPointF(x, pos.y()), text);
    return measured;
}

void DojoWindowScript::_zeichnen(QPainter& p, QSizeF size) {
    // Cleared first, so that the records describe the latest paint alone.
    letzte_zeilen.clear();
    letzte_textaufrufe.clear();
    letzter_tooltip_kasten = QRectF();
    const double W = size.width();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(QPointF(0, 0), size), QColor(C_PAPIER));
    if (const view::Texture backdrop = view::Assets::load(BACKDROP)) {
        // The backdrop darkened by the colour multiplier (0.42, 0.36, 0.34).
        static QImage tinted;
        static qint64 tinted_key = 0;
        // The tint is computed again only when the backdrop's cache key changes, not at each
        // paint. Being static, the tinted picture is shared between instances of the window.
        if (tinted.isNull() || tinted_key != backdrop->cacheKey()) {
            tinted = view::ImageOps::multiplied(*backdrop, 0.42, 0.36, 0.34);
            tinted_key = backdrop->cacheKey();
        }
        p.drawImage(QRectF(QPointF(0, 0), size), tinted);
    }
    const sim::DojoSnapshot dojo = sim_.dojo();
    const int64_t gold = sim_.economy().gold;
    _txt(p, {14, 22}, qv::ui::tr("Dojo path"), view::TextAlign::Left, -1, QColor(C_TUSCHE));
    const QString gold_text = Texts::qtr_fill("%s gold", {_kurz(gold).toStdString()});
    // _txt ignores the alignment without a width, so the right-aligned position is worked out
    // here.
    const double gw = QFontMetricsF(MenuStyle::font(TEXTGROESSE)).horizontalAdvance(gold_text);
    _txt(p, {W - 14 - gw, 22}, gold_text, view::TextAlign::Left, -1, QColor(C_GOLD));
    _txt(p, {14, 44}, qv::ui::tr("Every building can be raised on its own - honour lifts the cap."),
         view::TextAlign::Left, -1, QColor(C_GRAU));
    // Stepping stones
    p.setPen(Qt::NoPen);
    p.setBrush(mix(QColor(C_WEG), QColor(C_PAPIER), 0.35));
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty list. The six
    // stones sit at 1/7 to 6/7 of the way, so none falls on a centre: centres 140 px apart give a
    // stone every 20 px.
    for (size_t i = 0; i + 1 < _stationen.size(); ++i) {
        const QPointF a = _stationen[i].mitte, b = _stationen[i + 1].mitte;
        for (int s = 1; s <= 6; ++s) {
            QPointF c = a + (b - a) * (double(s) / 7.0);
            c.ry() += s % 2 == 0 ? 4.0 : -4.0;
            p.drawRect(QRectF(c.x() - 7, c.y() - 4, 14, 8));
        }
    }
    // Stations
    view::QtCanvas canvas(p);
    for (size_t i = 0; i < _stationen.size(); ++i) {
        const DojoStation& st = _stationen[i];
        const auto it = dojo.find(st.id);
        // The station list may be older than this snapshot; a building that is not in it is
        // skipped.
        if (it == dojo.end()) continue;
        const sim::DojoBuildingSnapshot& b = it->second;
        const bool at_max = b.is_max;
        // Gold equal to the price is enough. The colour chosen from this serves both the ring and
        // the price line.
        const bool afford = !at_max && gold >= b.next_cost;
        const QColor status(at_max ? C_MAX : (afford ? C_STEMPEL : C_GRAU));
        const QPointF c = st.mitte;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(int(i) == _hover ? "#3a1c16" : "#1a1210"));
        p.drawEllipse(c, RADIUS + 3, RADIUS + 3);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(status, 2.0));
        p.drawEllipse(c, RADIUS + 3, RADIUS + 3);
        const char* icon = atlas_icon(st.id);
        const view::Texture tex = icon ? MenuStyle::icon(icon) : nullptr;
        if (tex) {
            p.drawImage(QRectF(c.x() - 20, c.y() - 20, 40, 40), *tex);
        } else {
            Icons::draw(canvas, st.id, {c.x(), c.y()}, RADIUS * 0.62, view::Color::hex("f1e8d7"));
        }
        const std::string_view name = HeroWindows::building_name(st.id);
        const QString title = qv::ui::tr(name.empty() ? std::string_view(st.id) : name);
        _txt(p, {c.x() - 60, c.y() + 42}, title, view::TextAlign::Center, 120, QColor(C_TUSCHE));
        _txt(p, {c.x() - 60, c.y() + 64}, Texts::qtr_fill("Lv %d / %d", {b.level, b.max_level}),
             view::TextAlign::Center, 120, QColor(C_GRAU));
        const QString price = at_max ? qv::ui::tr("Max") : Texts::qtr_fill("Raise · %s", {_kurz(b.next_cost).toStdString()});
        _txt(p, {c.x() - 60, c.y() + 86}, price, view::TextAlign::Center, 120, status);
    }
    // Effect box
    if (_hover >= 0 && _hover < int(_stationen.size())) {
        const DojoStation& st = _stationen[size_t(_hover)];
        const auto it = dojo.find(st.id);
        if (it != dojo.end()) {
            QStringList lines{QString::fromStdString(it->second.effect_text)};
            if (it->second.is_max) lines << qv::ui::tr("Maxed — more honour raises the cap");
            const QFontMetricsF fm(MenuStyle::font(TEXTGROESSE));
            double widest = 0;
            for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
            const double bw = widest + 16, bh = ZEILENHOEHE * lines.size() + 10;
            QRectF box(st.mitte.x() + RADIUS + 10, st.mitte.y() - 14, bw, bh);
            // A box that would cross the right margin is flipped to the left of the station. With
            // W 900, a station at x 820 and a 200 px box, the right edge would be at 1030 +
            // RADIUS, so it moves to 810 - RADIUS.
            if (box.right() > W - 6) box.moveRight(st.mitte.x() - RADIUS - 10);
            p.setPen(QPen(QColor(C_GOLD), 1.0));
            p.setBrush(QColor::fromRgbF(0.08f, 0.05f, 0.04f, 0.95f));
            p.drawRect(box);
            for (int k = 0; k < lines.size(); ++k)
                _txt(p, {box.left() + 8, box.top() + 17 + ZEILENHOEHE * k}, lines[k], view::TextAlign::Left, -1,
                     QColor(C_TUSCHE));
            // Stored after the flip; it stays an empty rectangle when no box is drawn.
            letzter_tooltip_kasten = box;
        }
    }
}

void DojoWindowScript::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    MenuStyle::frame().paint(p, QRectF(rect()));
}

void DojoWindowScript::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(qv::ui::tr(AuxWindow::spec_of(DESTINATION).title));
        // The path translates its texts while painting, so a repaint is enough to renew them.
        if (_pfad) _pfad->update();
    }
}

}  // namespace qv::ui
