// The contact-sheet capture modes: a widget that paints one sheet (the crest
// sheet or the attack-effect sheet) over the whole main window, sized to the
// sheet, so the screenshot capture writes the sheet alone.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

#include "view/canvas.h"

namespace qv::ui {
class MainWindow;
}

namespace qv::app {

class SheetView : public QWidget {
public:
    using Paint = std::function<void(view::Canvas&)>;
    SheetView(Paint paint, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Paint paint_;
};

// Puts the sheet into the window and sizes window and drawing surface to
// w x h pixels, even when that is taller than the screen.
SheetView* show_sheet(ui::MainWindow& window, int w, int h, SheetView::Paint paint);
// The two sheets' painters; the crest sheet starts at the player's crest.
SheetView::Paint mon_sheet_paint(int64_t clan_seed);
SheetView::Paint vfx_sheet_paint();

}  // namespace qv::app
