#include "app/sheet_capture.h"

#include <QPainter>

#include <memory>

#include "ui/frame/main_window.h"
#include "view/mon.h"
#include "view/pixel_fx_catalog.h"
#include "view/qt_canvas.h"
#include "view/vfx_sheet.h"

namespace qv::app {

SheetView::SheetView(Paint paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {
    setObjectName("ContactSheet");
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SheetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    view::QtCanvas canvas(painter);
    if (paint_) paint_(canvas);
}

SheetView* show_sheet(ui::MainWindow& window, int w, int h, SheetView::Paint paint) {
    auto* sheet = new SheetView(std::move(paint), &window);
    sheet->setFixedSize(w, h);
    window.set_content(sheet);
    // A fixed size keeps a sheet taller than the screen whole: the capture
    // renders the widget tree at its own size, not what the screen shows.
    window.setFixedSize(w, h);
    window.show();
    window.setFixedSize(w, h);
    return sheet;
}

SheetView::Paint mon_sheet_paint(int64_t clan_seed) {
    view::MonSheet sheet;
    sheet.start_seed = clan_seed;
    return [sheet](view::Canvas& c) { sheet.draw(c); };
}

SheetView::Paint vfx_sheet_paint() {
    struct State {
        view::PixelFxCache sheets;
        view::VfxSheet sheet;
    };
    auto st = std::make_shared<State>();
    st->sheet.painter.hooks = view::PowerPainter::effect_art(st->sheets);
    return [st](view::Canvas& c) { st->sheet.draw(c); };
}

}  // namespace qv::app
