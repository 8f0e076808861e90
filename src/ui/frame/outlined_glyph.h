// A glyph drawn with a dark outline and a shadow, centred in its control:
// the music toggle's note and its slash. The toolkit's labels and buttons
// draw no outlined text, so these two draw their text themselves.
#pragma once

#include <QPushButton>
#include <QWidget>

#include "view/canvas.h"

namespace qv::ui {

struct GlyphLook {
    double size = 20;
    view::Color color = view::Color::hex("f2eee4");
    double outline = 6;                          // 0: none
    view::Color outline_color{0, 0, 0, 0.9};
    view::Vec2 shadow{1, 2};                     // (0, 0): none
    view::Color shadow_color{0, 0, 0, 0.6};
    double opacity = 1.0;

    void paint(QWidget* on, const QString& text) const;
};

// A label that takes no mouse events.
class OutlinedGlyph : public QWidget {
    Q_OBJECT

public:
    OutlinedGlyph(QString text, GlyphLook look, QWidget* parent = nullptr);
    GlyphLook look;
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A flat button drawing its text as an outlined glyph.
class OutlinedButton : public QPushButton {
    Q_OBJECT

public:
    OutlinedButton(const QString& text, GlyphLook look, QWidget* parent = nullptr);
    GlyphLook look;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qv::ui
