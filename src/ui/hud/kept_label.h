// KeptLabel: a text label of the HUD that keeps its drawn text as a picture.
// The battle view below repaints it with every frame; the label's own
// drawing (style sheet, text layout, glyphs) runs only when its text, size,
// font, colour, alignment or enabling changed, and then twice (the first
// paints draw directly, as KeptLook does), after which the picture is made
// outside the paint event (a widget cannot render itself while it paints).
// A styled background (the loot badge's) is kept as a picture of its own
// under the text's, made on its first paint and again when its size, state,
// style sheet, style or palette change. Its border's strokes overlap its
// fill, so the picture blended over the window's pixels differs from the
// style's own drawing by at most one in a channel (the blends round in
// another order), as the heal buttons' frames do.
#pragma once

#include <QImage>
#include <QLabel>

#include "ui/hud/kept_look.h"


namespace qv::ui {

class KeptLabel : public QLabel {
    Q_OBJECT

public:
    explicit KeptLabel(const QString& text, QWidget* parent = nullptr);

    bool holds_picture() const { return made_look_; }
    // How often the picture was made (the tests count it).
    int pictures_made() const { return made_; }
    // How often the styled background's picture was made.
    int backgrounds_made() const { return ground_kept_.made_count(); }
    // Makes the picture now if the label has shown the same look long
    // enough (the deferred step; the tests call it to skip the event loop).
    void make_picture();

protected:
    void paintEvent(QPaintEvent* event) override;
    // A new style or palette draws the background anew.
    void changeEvent(QEvent* event) override;

private:
    struct Look {
        QString text;
        QSize size;
        QFont font;
        QRgb colour = 0;
        int alignment = 0;
        bool enabled = false;
        qreal ratio = 1.0;
        QString style_sheet;
        bool operator==(const Look&) const = default;
    };
    Look current() const;
    // What the styled background's drawing depends on.
    struct Ground {
        QSize size;
        qreal ratio = 1.0;
        int state = 0;
        QString style_sheet;
        bool operator==(const Ground&) const = default;
    };

    void paint_background(const QRegion& region);

    KeptLook ground_kept_{1};
    Ground ground_;

    Look look_;
    QImage text_;  // the text's picture, cut to its pixels
    QPointF text_at_;
    bool made_look_ = false;
    int steady_ = 0;
    int made_ = 0;
    bool rendering_ = false;  // the picture's render: the label's own text
    bool pending_ = false;
};

}  // namespace qv::ui
