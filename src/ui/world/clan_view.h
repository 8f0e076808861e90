// ClanView: a full card laid over the HUD with the clan's crest and record:
// the crest drawn from the run's seed, the clan's name, the honour stars
// with the rank title, what honour gives, how far the league has come and
// the lifetime totals. A plain view closes on a click or a key; the
// ceremony (honour rose) plays an expanding ring and closes itself after
// 7 s. While it is open it takes every key, so no HUD shortcut acts.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <vector>

#include "view/drawn_text.h"

class QTimer;

namespace qv::view {
class Canvas;
class SimPort;
}  // namespace qv::view

namespace qv::ui {

class ClanView : public QWidget {
    Q_OBJECT
public:
    static constexpr double CEREMONY_S = 7.0;
    static constexpr double RING_S = 1.6;
    static constexpr int RING_SEGMENTS = 48;
    // The smallest size a line steps down to before it is shortened.
    static constexpr int FIT_MIN_SIZE = 8;
    // The space a line keeps from the right edge when it had to fit.
    static constexpr double FIT_MARGIN = 6.0;

    ClanView(view::SimPort& sim, QWidget* parent, bool ceremony, bool hint);
    ~ClanView() override;

    // The parent's open view (its hint flag set to `hint`; kind and timer
    // unchanged), else a new one filling the parent as its last child. The
    // game is the windows' one (WindowContext); without one, nothing opens.
    static ClanView* show_over(QWidget* parent, bool ceremony = false, bool hint = true);
    static ClanView* show_over(QWidget* parent, view::SimPort& sim, bool ceremony = false, bool hint = true);
    // The open view over `parent`, if any.
    static ClanView* open_over(const QWidget* parent);

    bool ceremony() const { return _ceremony; }
    bool hint() const { return _hint; }
    double elapsed() const { return _elapsed; }
    // One frame: elapsed time forward by dt, then a redraw.
    void step(double dt);
    // The drawing pass over a W x H area; fills letzte_zeilen.
    void draw(view::Canvas& canvas, double w, double h);
    // Closes the view (once): input released, hidden, deleted later.
    void schliessen();

    // "%d min" below an hour, else "%d h %d min".
    static std::string spielzeit(double seconds);

    std::vector<view::DrawnTextLine> letzte_zeilen;
    QTimer* _ceremony_timer = nullptr;
    QTimer* _frame_timer = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    view::SimPort& sim_;
    bool _ceremony = false;
    bool _hint = true;
    bool _closing = false;
    double _elapsed = 0.0;
    QElapsedTimer _clock;
    double _txt(view::Canvas& canvas, double x, double y, const std::string& text, double width, int size,
                 const view::Color& colour);
};

}  // namespace qv::ui
