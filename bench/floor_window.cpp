// The toolkit's own floor for the companion window: a minimal Qt program that
// shows a translucent borderless window (480 × 220 unless given) and repaints
// it in full 30 times a second, as the game's window does. bench/window_floor
// runs it beside the game and compares the two; it links nothing but Qt.
// With a layer count it also blends that many window-sized translucent
// pictures over the fill each frame (at 80 % opacity, scrolled, in bands of
// 16 lines as the game draws its backdrop), to show what plain pixel work
// costs on top of the floor.
// Usage: floor_window [width height [layers]]
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

class FloorWindow : public QWidget {
public:
    explicit FloorWindow(int layers) {
        // Pictures a little wider than the window, with alpha varying over
        // them, so every blend does real work.
        for (int i = 0; i < layers; ++i) {
            QImage im(640, 240, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < im.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(im.scanLine(y));
                for (int x = 0; x < im.width(); ++x)
                    line[x] = qPremultiply(qRgba(x % 256, y % 256, 100, (y * 7 + x * 3 + i * 50) % 256));
            }
            layers_.push_back(std::move(im));
        }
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
        p.setOpacity(0.8);
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            const QImage& im = layers_[i];
            const int shift = static_cast<int>((frame_ * (i + 1)) % 100U);
            for (int y = 0; y < im.height(); y += 16) {
                const QImage band(im.constScanLine(y), im.width(), std::min(16, im.height() - y), im.bytesPerLine(),
                                  im.format());
                p.drawImage(QPointF(-shift, y), band);
            }
        }
        p.setOpacity(1.0);
        // Something that moves, so no frame is the same as the last.
        const int x = static_cast<int>(frame_ % static_cast<unsigned>(std::max(1, width() - 40)));
        p.fillRect(x, height() / 2 - 20, 40, 40, QColor(220, 80, 60));
    }

private:
    QTimer timer_;
    unsigned frame_ = 0;
    std::vector<QImage> layers_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int w = argc > 2 ? std::atoi(argv[1]) : 480;
    const int h = argc > 2 ? std::atoi(argv[2]) : 220;
    FloorWindow window(argc > 3 ? std::max(0, std::atoi(argv[3])) : 0);
    window.setGeometry(12, 12, w, h);
    window.show();
    return QApplication::exec();
}
