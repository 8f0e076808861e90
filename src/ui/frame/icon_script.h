// IconScript: a 28 x 28 control that draws a coin, an ingot or a coloured
// gem (hero panel material cells, the item card's sale line); takes no input.
#pragma once

#include <QWidget>
#include <string>

#include "view/canvas.h"

namespace qv::ui {

class IconScript : public QWidget {
    Q_OBJECT

public:
    explicit IconScript(QWidget* parent = nullptr);

    const std::string& kind() const { return kind_; }
    const view::Color& color() const { return color_; }
    // Either redraws the control.
    void set_kind(std::string kind);
    void set_color(const view::Color& color);

    // The symbol of `kind` (anything but "coin" and "ingot": a gem in `color`)
    // in a control of this size.
    static void draw(view::Canvas& canvas, double width, double height, const std::string& kind,
                     const view::Color& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string kind_ = "coin";
    view::Color color_ = view::Color::hex("e0584c");
};

}  // namespace qv::ui
