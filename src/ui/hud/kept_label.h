// KeptLabel: a text label of the HUD that keeps its drawn text as a picture.
// The battle view below repaints it with every frame; the label's own
// drawing (style sheet, text layout, glyphs) runs only when its text, size,
// font, colour, alignment or enabling changed, and then twice (the first
// paints draw directly, as KeptLook does), after which the picture is made
// outside the paint event (a widget cannot render itself while it paints).
#pragma once

#include <QImage>
#include <QLabel>

namespace qv::ui {

class KeptLabel : public QLabel {
    Q_OBJECT

public:
    explicit KeptLabel(const QString& text, QWidget* parent = nullptr);

    bool holds_picture() const { return !picture_.isNull(); }
    // How often the picture was made (the tests count it).
    int pictures_made() const { return made_; }
    // Makes the picture now if the label has shown the same look long
    // enough (the deferred step; the tests call it to skip the event loop).
    void make_picture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QString text;
        QSize size;
        QFont font;
        QRgb colour = 0;
        int alignment = 0;
        bool enabled = false;
        qreal ratio = 1.0;
        bool operator==(const Look&) const = default;
    };
    Look current() const;

    Look look_;
    QImage picture_;
    QPointF at_;
    int steady_ = 0;
    int made_ = 0;
    bool rendering_ = false;
    bool pending_ = false;
};

}  // namespace qv::ui
