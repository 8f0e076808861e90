/*
 * Paints one full-size card from the values the SimPort reports and blocks input to what lies
 * beneath while it is open. show_over() reuses a view that is still open or creates one as a child
 * of the parent; the frame timer calls step(), which advances the elapsed time and asks for a
 * repaint, and paintEvent() hands over to draw(). draw() reads the game afresh each time and
 * places each line through _txt(), which records it in letzte_zeilen. Clicks, keys and the
 * ceremony timer all end in schliessen().
 */
#include "ui/world/clan_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "view/canvas.h"
#include "view/mon.h"
#include "view/qt_canvas.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

const view::Color C_GOLD = view::Color::hex("d4af37");
const view::Color C_GREY = view::Color::hex("8f8a80");
const view::Color C_LIGHT = view::Color::hex("efe6d2");
const view::Color C_BACK = view::Color::hex("0b0a09");

std::string trs(std::string_view english) { return qv::ui::tr(english).toStdString(); }

// Keeps the view the size of what it covers.
class FillParent : public QObject {
public:
    // Being a child of the view, the filter is deleted with it, and Qt then drops it from the
    // parent.
    FillParent(QWidget* view, QWidget* parent) : QObject(view), view_(view) { parent->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == view_->parentWidget())
            view_->setGeometry(view_->parentWidget()->rect());
        // The parent still has to handle its own resize.
        return false;
    }

private:
    QWidget* view_;
};

}  // namespace

ClanView::ClanView(view::SimPort& sim, QWidget* parent, bool ceremony, bool hint)
    : QWidget(parent), sim_(sim), _ceremony(ceremony), _hint(hint) {
    setObjectName("ClanView");
    // Qt may skip clearing the background, since draw() first fills the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    if (parent) {
        setGeometry(parent->rect());
        new FillParent(this, parent);
    }
    if (_ceremony) {
        _ceremony_timer = new QTimer(this);
        _ceremony_timer->setSingleShot(true);
        _ceremony_timer->setInterval(int(CEREMONY_S * 1000));
        connect(_ceremony_timer, &QTimer::timeout, this, [this] { schliessen(); });
        _ceremony_timer->start();
    }
    _frame_timer = new QTimer(this);
    _frame_timer->setInterval(16);
    _clock.start();
    connect(_frame_timer, &QTimer::timeout, this, [this] {
        const double dt = double(_clock.restart()) / 1000.0;
        step(dt);
    });
    _frame_timer->start();
    // Installed on the application, so keys are caught whichever widget has the focus.
    qApp->installEventFilter(this);
}

ClanView::~ClanView() {
    // qApp is null once the application object is gone.
    if (qApp) qApp->removeEventFilter(this);
}

ClanView* ClanView::open_over(const QWidget* parent) {
    if (!parent) return nullptr;
    // A view that is closing stays a child until its deferred delete runs, so it is passed over
    // and a new one can open.
    for (ClanView* v : parent->findChildren<ClanView*>(Qt::FindDirectChildrenOnly))
        if (!v->_closing) return v;
    return nullptr;
}

ClanView* ClanView::show_over(QWidget* parent, bool ceremony, bool hint) {
    view::SimPort* sim = WindowContext::get().sim;
    if (!sim) return nullptr;
    return show_over(parent, *sim, ceremony, hint);
}

ClanView* ClanView::show_over(QWidget* parent, view::SimPort& sim, bool ceremony, bool hint) {
    if (!parent) return nullptr;
    if (ClanView* open = open_over(parent)) {
        open->_hint = hint;
        open->update();
        return open;
    }
    auto* v = new ClanView(sim, parent, ceremony, hint);
    v->raise();
    v->show();
    return v;
}

void ClanView::schliessen() {
    if (_closing) return;
    _closing = true;
    // Keys must reach the rest of the program at once, not only after the deferred delete.
    qApp->removeEventFilter(this);
    _frame_timer->stop();
    if (_ceremony_timer) _ceremony_timer->stop();
    hide();
    // Deferred, since this runs from the view's own event handlers and timer.
    deleteLater();
}

void ClanView::step(double dt) {
    if (dt > 0) _elapsed += dt;
    update();
}

std::string ClanView::spielzeit(double seconds) {
    // Cut to whole seconds, negative values to 0: 3599 gives 59 min, 7500 gives 2 h 5 min.
    const int64_t s = std::max<int64_t>(0, int64_t(seconds));
    if (s < 3600) return Texts::tr_fill("%d min", {s / 60});
    return Texts::tr_fill("%d h %d min", {s / 3600, (s % 3600) / 60});
}

// Draws one line with its baseline at y, fitted to its room, and returns the width measured for
// what was drawn, so that a caller can put more text after it.
double ClanView::_txt(view::Canvas& canvas, double x, double y, const std::string& given, double width, int size,
                       const view::Color& colour) {
    // A line wider than its room (the 480 x 220 window, a long clan name, a
    // German line) steps down a pixel at a time to FIT_MIN_SIZE, then loses
    // its end to an ellipsis, so nothing runs past the window's edge.
    // The room keeps FIT_MARGIN px from the edge: drawn glyphs can come out
    // a little wider than measured.
    std::string text = given;
    const double room = width - FIT_MARGIN;
    double measured = canvas.text_width(text, size);
    while (measured > room && size > FIT_MIN_SIZE) measured = canvas.text_width(text, --size);
    if (measured > room) {
        const std::string dots = "\u2026";
        // Measured with the ellipsis attached. If no character fits beside it, the text runs empty
        // and the ellipsis alone is drawn.
        while (!text.empty() && canvas.text_width(text + dots, size) > room) {
            // Whole characters only: continuation bytes go with their lead byte.
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
            // Now the last byte is a lead byte or plain ASCII: a three-byte star loses two bytes
            // above and one here.
            if (!text.empty()) text.pop_back();
        }
        text += dots;
        measured = canvas.text_width(text, size);
    }
    view::TextStyle style;
    style.size = size;
    style.color = colour;
    canvas.text({x, y}, text, style);
    view::DrawnTextLine rec;
    rec.text = text;
    rec.breite = width;
    rec.groesse = size;
    rec.gemessen = measured;
    rec.position = {x, y};
    rec.oben = y - canvas.text_ascent(size);
    rec.unten = y + canvas.text_descent(size);
    letzte_zeilen.push_back(rec);
    return rec.gemessen;
}

void ClanView::draw(view::Canvas& canvas, double W, double H) {
    letzte_zeilen.clear();
    canvas.rect({0, 0, W, H}, C_BACK);
    const auto eco = sim_.economy();
    const auto world = sim_.world();
    const int64_t seed = sim_.clan_seed();

    const double r = std::clamp(0.34 * H, 16.0, 120.0);
    const view::Vec2 centre{0.17 * W, 0.46 * H};
    // g runs from 0 to 1 over RING_S: at 0.8 s it is 0.5, the ring's radius 1.45 r and its opacity
    // 0.3.
    if (_ceremony && _elapsed < RING_S) {
        const double g = _elapsed / RING_S;
        const double rr = r * (1 + 0.9 * g);
        std::vector<view::Vec2> ring;
        // One point more than segments: the last falls on the first and closes the circle.
        for (int i = 0; i <= RING_SEGMENTS; ++i) {
            const double a = 2 * M_PI * i / RING_SEGMENTS;
            ring.push_back({centre.x + rr * std::cos(a), centre.y + rr * std::sin(a)});
        }
        canvas.polyline(ring, C_GOLD.alpha((1 - g) * 0.6), 2.0, true);
    }
    view::Mon::draw(canvas, centre, r, seed, C_GOLD);

    const double x = 0.36 * W;
    double y = 0.17 * H;
    // In a 480 x 220 view this gives sizes 25 and 15, x = 172.8 and 307.2 px of room for a line.
    const int large = std::clamp(int(0.115 * H), 11, 26);
    const int small = std::clamp(int(0.072 * H), 8, 15);
    const double step = 1.65 * small;
    const double avail = W - x;

    _txt(canvas, x, y, Texts::tr_fill("%s Clan", {view::Mon::title(seed)}), avail, large, C_LIGHT);
    y += 1.15 * large;

    double lead = 0;
    if (eco.honor > 0) {
        std::string stars;
        // Ten or more are written as a number, such as ★ × 10, which keeps the row short.
        if (eco.honor <= 9)
            for (int64_t i = 0; i < eco.honor; ++i) stars += "★";
        else
            stars = Texts::fill("★ × %d", {eco.honor}).value_or("★");
        lead = _txt(canvas, x, y, stars, avail, small, C_GOLD);
    } else {
        lead = _txt(canvas, x, y, trs("no honour yet"), avail, small, C_GREY);
    }
    // The title's room is counted from where it starts, so it ends inside
    // the view as the lines below do.
    if (!eco.honor_title.empty())
        _txt(canvas, x + lead + 0.9 * small, y, trs(eco.honor_title), avail - lead - 0.9 * small, small, C_LIGHT);
    y += step;

    if (eco.honor > 0) {
        // Rounded, not cut: 1.15 - 1.0 lies just under 0.15 in binary, so a cut would show 14
        // instead of 15.
        const int64_t pct = int64_t(std::llround((eco.honor_multiplier - 1.0) * 100.0));
        _txt(canvas, x, y,
              Texts::tr_fill("+%d%%   ·   Gear +%d   ·   Dojo +%d",
                             {pct, eco.honor_equipment_bonus, eco.honor_dojo_bonus}),
              avail, small, C_GREY);
    } else {
        _txt(canvas, x, y, trs("Clear the Master league for one Honour. Nothing is lost."), avail, small, C_GREY);
    }
    y += step;

    // At least 1, because the bar divides by it.
    const int64_t leagues = std::max<int64_t>(1, world.league_count);
    // A cap of 0 or less counts as 9.
    const int64_t cap = eco.honor_cap > 0 ? eco.honor_cap : 9;
    if (eco.honor >= cap)
        _txt(canvas, x, y,
              Texts::fill(trs("%s — highest honour   ·   league %d of %d"),
                          {trs(eco.honor_title), world.league_index + 1, leagues})
                  .value_or(Texts::tr_fill("%s — highest honour   ·   league %d of %d",
                                           {eco.honor_title, world.league_index + 1, leagues})),
              avail, small, C_LIGHT);
    else
        _txt(canvas, x, y, Texts::tr_fill("Next honour: league %d of %d", {world.league_index + 1, leagues}), avail,
              small, C_LIGHT);
    y += 0.35 * step;

    const double bar_w = 0.8 * avail;
    const double bar_h = std::max(2.0, 0.018 * H);
    const double per = double(std::max<int64_t>(world.waves_per_league, 1));
    // The league index counts from 0, the wave from 1: index 2, wave 6 of 10 and 5 leagues give (2
    // + 5/10) / 5 = 0.5. The clamp keeps the bar inside its track.
    const double frac =
        std::clamp((double(world.league_index) + double(world.wave - 1) / per) / double(leagues), 0.0, 1.0);
    canvas.rect({x, y, bar_w, bar_h}, view::Color::white(0.08));
    if (frac > 0) canvas.rect({x, y, bar_w * frac, bar_h}, C_GOLD);
    y += step;

    _txt(canvas, x, y,
          Texts::fill(trs("%s foes fallen · %s played"), {Texts::tausender(eco.kills_total), spielzeit(eco.playtime)})
              .value_or(trs("%s foes fallen · %s played")),
          avail, small, C_GREY);

    // Placed from the bottom edge rather than after the last line; a ceremony shows no hint,
    // though a click closes it as well.
    if (!_ceremony && _hint) _txt(canvas, x, H - 0.6 * small, trs("click to close"), avail, 14, C_GREY);
}

void ClanView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    view::QtCanvas canvas(p);
    draw(canvas, width(), height());
}

void ClanView::mousePressEvent(QMouseEvent* event) {
    // Accepted for every button, as an ignored mouse event would pass on to the parent.
    event->accept();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) schliessen();
}

void ClanView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ClanView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void ClanView::wheelEvent(QWheelEvent* event) { event->accept(); }

bool ClanView::eventFilter(QObject*, QEvent* event) {
    if (_closing) return false;
    switch (event->type()) {
    // Accepting ShortcutOverride tells Qt that the key is wanted as plain input, so it does not
    // trigger a shortcut.
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::KeyRelease:
        event->accept();
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        event->accept();
        // Cancel (Esc) and accept (Enter, Space) close; every other key is swallowed.
        switch (key->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // A key held down since before the view opened sends repeats; these do not close it.
            if (!key->isAutoRepeat()) schliessen();
            break;
        default:
            break;
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace qv::ui
