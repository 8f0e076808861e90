// HealButton: a button of the HUD's heal row. Its styled look (frame, gold
// or dim cost) is drawn once into a picture and then only copied: the
// battle view below redraws every frame, and with it every control over it,
// so the style's drawing would otherwise run thirty times a second for a
// look that changes only with the cost, the enabling, the press or the hover.
#pragma once

#include <QPixmap>
#include <QPushButton>

namespace qv::ui {

class HealButton : public QPushButton {
    Q_OBJECT

public:
    explicit HealButton(const QString& text, QWidget* parent = nullptr);

    // How often the look was drawn anew (the tests count it).
    int looks_drawn() const { return looks_drawn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A new style, palette or font draws the look anew.
    void changeEvent(QEvent* event) override;

private:
    struct Look {
        QString text;
        QSize size;
        QFont font;
        qreal ratio = 1.0;
        bool enabled = false, down = false, hovered = false, focused = false;
        bool operator==(const Look&) const = default;
    };
    Look current() const;

    QPixmap picture_;
    Look drawn_;
    int looks_drawn_ = 0;
};

}  // namespace qv::ui
