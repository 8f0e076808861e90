// The toolkit's own floor for the companion window: a minimal Qt program that
// shows a translucent borderless window (480 × 220 unless given) and repaints
// it in full 30 times a second, as the game's window does. bench/window_floor
// runs it beside the game and compares the two; it links nothing but Qt.
// Usage: floor_window [width height]
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

class FloorWindow : public QWidget {
public:
    FloorWindow() {
        setWindowTitle("Floor");
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_TranslucentBackground);
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(33);
        connect(&timer_, &QTimer::timeout, this, [this] {
            ++frame_;
            update();
        });
        timer_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), QColor(20, 24, 32, 180));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Something that moves, so no frame is the same as the last.
        const int x = static_cast<int>(frame_ % static_cast<unsigned>(std::max(1, width() - 40)));
        p.fillRect(x, height() / 2 - 20, 40, 40, QColor(220, 80, 60));
    }

private:
    QTimer timer_;
    unsigned frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int w = argc > 2 ? std::atoi(argv[1]) : 480;
    const int h = argc > 2 ? std::atoi(argv[2]) : 220;
    FloorWindow window;
    window.setGeometry(12, 12, w, h);
    window.show();
    return QApplication::exec();
}
