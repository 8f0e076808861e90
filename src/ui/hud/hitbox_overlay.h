// The hitbox overlay: the main window's mouse-sensitive areas made visible.
// Green: the click area of the companion window (all of it when click-through
// is off or the window is framed); yellow: a frame with its name for every
// button; red: where another control lies over a button's centre and would
// take its clicks. It takes no input and redraws four times a second.
#pragma once

#include <QColor>
#include <QWidget>
#include <vector>

namespace qv::ui {

class HitboxOverlay : public QWidget {
    Q_OBJECT

public:
    static inline const QColor GRUEN = QColor::fromRgbF(0.2f, 0.9f, 0.35f, 0.18f);
    static inline const QColor GELB = QColor::fromRgbF(1.0f, 0.85f, 0.2f, 0.95f);
    static inline const QColor ROT = QColor::fromRgbF(1.0f, 0.15f, 0.1f, 0.45f);
    static constexpr double TAKT = 0.25;

    // Covers `main_window` (the window whose controls it shows).
    explicit HitboxOverlay(QWidget* main_window, QWidget* parent = nullptr);

    // The click catchers of `root` in drawing order, the topmost last.
    static std::vector<QWidget*> klickfaenger(QWidget* root);
    // The catchers after `knopf` in the list that cover its centre.
    static std::vector<QWidget*> verdecker(const std::vector<QWidget*>& faenger, QWidget* knopf);

    // Adds the frame time; redraws when 0.25 s have gathered.
    void tick(double dt);
    int redraws() const { return redraws_; }
    double _takt = 0.0;

    // The overlay's picture in the widget's coordinates.
    void paint_into(QPainter& p);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* main_;
    int redraws_ = 0;
};

}  // namespace qv::ui
