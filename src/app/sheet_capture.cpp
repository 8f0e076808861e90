/*
 * Paints sheets and store capsules through one widget that fills the main window. A sheet is a
 * paint function: the makers here return closures that own what they draw, and show_sheet() puts
 * such a closure into the window at a fixed size. render_capsules() is a coroutine that reuses one
 * widget for all sizes, waits for frames between resizing and rendering, and writes a PNG per
 * entry.
 */
#include "app/sheet_capture.h"

#include <QImageWriter>
#include <QPainter>

#include <memory>

#include "ui/frame/main_window.h"
#include "view/capsule.h"
#include "view/mon.h"
#include "view/pixel_fx_catalog.h"
#include "view/qt_canvas.h"
#include "view/vfx_sheet.h"

namespace qv::app {

SheetView::SheetView(Paint paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {
    setObjectName("ContactSheet");
    // Qt does not clear the background for such a widget, so the paint function has to cover the
    // whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SheetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    view::QtCanvas canvas(painter);
    if (paint_) paint_(canvas);
}

SheetView* show_sheet(ui::MainWindow& window, int w, int h, SheetView::Paint paint) {
    // The window is the parent and owns the sheet; the returned pointer is for use, not for
    // deletion.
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
    // Shared, because std::function copies its closure: all copies then use the same cache and
    // sheet.
    auto st = std::make_shared<State>();
    st->sheet.painter.hooks = view::PowerPainter::effect_art(st->sheets);
    return [st](view::Canvas& c) { st->sheet.draw(c); };
}

tools::WaitingCheck render_capsules(ui::MainWindow& window, std::filesystem::path folder, int64_t seed,
                                    tools::FrameSource& frames, std::ostream& out, std::ostream& err) {
    std::string dir = folder.string();
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    auto capsule = std::make_shared<view::Capsule>();
    SheetView* sheet = nullptr;
    const auto size_text = [](QSize s) { return std::to_string(s.width()) + " x " + std::to_string(s.height()); };
    for (const view::Capsule::Entry& e : view::Capsule::CAPSULES) {
        // The paint closure shares this capsule, so a new setup changes what the existing sheet
        // draws next.
        capsule->setup(e.w, e.h, seed);
        if (sheet == nullptr) {
            sheet = show_sheet(window, e.w, e.h, [capsule](view::Canvas& c) { capsule->draw(c); });
        } else {
            sheet->setFixedSize(e.w, e.h);
            window.setFixedSize(e.w, e.h);
        }
        // A few frames of the main loop, so the resize has reached the
        // window and its widgets before the picture is taken.
        for (int i = 0; i < CAPSULE_SETTLE_FRAMES; ++i) co_await tools::wait_for(frames, 0.0);
        const QSize want(e.w, e.h);
        // A wrong size is only reported. The picture is still written, at the size the sheet
        // really has.
        if (sheet->size() != want)
            err << "Kapsel " << e.name << ": Viewport ist " << size_text(sheet->size()) << " statt " << size_text(want)
                << "\n";
        QImage img(sheet->size(), QImage::Format_RGB32);
        img.fill(QColor::fromRgbF(0.05f, 0.05f, 0.05f));
        // DrawChildren alone leaves out the window background, so the fill above stays wherever
        // nothing is painted.
        sheet->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        const std::string path = dir + "/" + std::string(e.name) + ".png";
        QImageWriter writer(QString::fromStdString(path), "png");
        const bool ok = writer.write(img);
        out << "[kapsel] " << path;
        if (!ok) out << "  FEHLER " << int(writer.error());
        out << "\n";
    }
}

}  // namespace qv::app
