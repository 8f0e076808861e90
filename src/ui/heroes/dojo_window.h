// DojoWindowScript ("Quorvanth — Dojo"): the dojo's buildings raised with
// gold on one drawn picture, a path of stepping stones climbing from the
// lower left to the upper right with a station per building (icon, name,
// level, price of the next level). Hovering a station or walking the
// stations with the arrow keys shows its effect in a box beside it; a
// click or the accept key buys the next level. The picture keeps records
// of every text it drew (letzte_zeilen, letzte_textaufrufe) and of its last
// effect box, for the text-fit checks.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <string>
#include <vector>

#include "sim/signal.h"
#include "view/canvas.h"
#include "view/drawn_text.h"

class QPainter;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

struct DojoStation {
    std::string id;
    QPointF mitte;
};

struct DrawnTextCall {
    std::string text;
    double breite = -1.0;
    double groesse = 0.0;
    QRectF rechteck;
};

class DojoWindowScript;

// The path picture: takes the mouse and the keyboard focus.
class DojoPath : public QWidget {
public:
    explicit DojoPath(DojoWindowScript& window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DojoWindowScript& window_;
};

class DojoWindowScript : public QWidget {
public:
    // The row of the openers' table with the window's kind, title, size and slot.
    // (900 x 550: the path's 430 px and 120 for the header.)
    static constexpr const char* DESTINATION = "dojo";
    static constexpr int MIN_BREITE = 720;
    static constexpr int MIN_HOEHE = 500;
    static constexpr int PFAD_MIN_H = 360;
    static constexpr const char* C_PAPIER = "#140e0c";
    static constexpr const char* C_TUSCHE = "#f1e8d7";
    static constexpr const char* C_GRAU = "#a8998a";
    static constexpr const char* C_WEG = "#b08a4a";
    static constexpr const char* C_STEMPEL = "#e0453a";
    static constexpr const char* C_GOLD = "#f0c060";
    static constexpr const char* C_MAX = "#6fcf6a";
    static constexpr double RADIUS = 22.0;
    static constexpr int TEXTGROESSE = 14;
    static constexpr double ZEILENHOEHE = 22.0;
    static constexpr const char* BACKDROP = "assets/ui/rune_path_backdrop_2026_09_25.png";

    static DojoWindowScript* oeffnen(QWidget* parent);
    static DojoWindowScript* find_open();

    explicit DojoWindowScript(view::SimPort& sim);
    ~DojoWindowScript() override;

    const std::vector<DojoStation>& stationen() const { return _stationen; }
    bool klick_station(const std::string& id);

    // The centres for n stations on a picture of w x h (each at least its minimum).
    static std::vector<QPointF> centres(int n, double w, double h);
    static QString _kurz(int64_t n);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The path picture draws through the window and reports hover, steps and clicks.
    friend class DojoPath;
    friend struct DojoWindowProbe;

    std::vector<view::DrawnTextLine> letzte_zeilen;
    std::vector<DrawnTextCall> letzte_textaufrufe;
    QRectF letzter_tooltip_kasten;
    int _hover = -1;
    QPointer<DojoPath> _pfad;
    std::vector<DojoStation> _stationen;

    void _stationen_setzen();
    void _zeichnen(QPainter& painter, QSizeF size);
    // The station within RADIUS + 4 of the point, -1 for none.
    int _station_bei(QPointF p) const;
    // Arrow steps: +1 forward, -1 back.
    void step(int delta);
    void set_hover(int index);

    void build_widgets();
    void wire();
    void _repaint_path();
    double _txt(QPainter& painter, QPointF pos, const QString& text, view::TextAlign align, double width,
                const QColor& colour);
    view::SimPort& sim_;
    std::vector<sim::ScopedConnection> connections_;
};

}  // namespace qv::ui
