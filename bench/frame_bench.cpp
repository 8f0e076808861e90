// Benchmarks of the window frame on the offscreen platform: a 30-row menu
// panel (one paint at the popup scale; a press to the shown popup), the
// scroll wrapper's pass over a window of 500 controls, and 50 lacquer
// buttons (first and later paint, with the size of the tint cache).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>
#include <QVBoxLayout>

#include <QPainter>

#include "ui/frame/menu_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/window_scroll.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/tint_cache.h"

namespace {

// Mixes the row kinds so that one paint covers them all: rows 0, 5, 10 up to 25 carry a value, and
// row 3 is the slider. Every seventh row has a check state that alternates, on for 0, 14 and 28
// and off for 7 and 21; row 0 has both a value and a check.
qv::ui::MenuRows thirty_rows() {
    qv::ui::MenuRows rows;
    for (int i = 0; i < 30; ++i) {
        qv::ui::MenuRow r;
        r.id = "open:" + std::to_string(i);
        r.icon = i % 3 == 0 ? "sound" : "page";
        r.label = "Row number " + std::to_string(i);
        r.hint = "A hint line\nand a second one";
        if (i % 5 == 0) r.value = "12.5K";
        if (i % 7 == 0) r.checked = i % 2 == 0;
        if (i == 3) {
            r.range = true;
            r.number = 0.4;
        }
        rows.push_back(r);
    }
    return rows;
}

// Calls the panel's draw directly on an image of the panel's size, so no window system or event
// handling is timed. The painter is created anew in each pass, and its setup and end count towards
// the figure.
void BM_PanelPaint30(benchmark::State& state) {
    QWidget parent;
    qv::ui::MenuPanel* panel = qv::ui::MenuPanel::open(&parent, thirty_rows(), QRectF(0, 0, 10, 10), {});
    panel->_hover = static_cast<int>(state.range(0));
    QImage target(panel->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        panel->draw(painter);
        benchmark::DoNotOptimize(target.bits());
    }
    // Read before the panel is closed, because the list belongs to the panel.
    state.counters["texts"] = static_cast<double>(panel->letzte_zeilen.size());
    panel->_close();
    // No event loop is running here and processEvents leaves deferred deletions queued, so they
    // are sent explicitly while parent still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
// Arg: the hovered row (3, the slider; -1, none).
BENCHMARK(BM_PanelPaint30)->Arg(3)->Arg(-1)->Unit(benchmark::kMicrosecond);

// Times opening the panel and handling the events that follow; the rows are prepared once
// beforehand, and closing is kept off the clock.
void BM_PanelPressToShown(benchmark::State& state) {
    QWidget parent;
    const qv::ui::MenuRows rows = thirty_rows();
    for (auto _ : state) {
        qv::ui::MenuPanel* panel = qv::ui::MenuPanel::open(&parent, rows, QRectF(0, 0, 10, 10), {});
        QCoreApplication::processEvents();  // the first frame of the shown popup
        benchmark::DoNotOptimize(panel->menu_window()->isVisible());
        state.PauseTiming();
        panel->_close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Drains whatever closing has queued, which would otherwise be handled inside the next
        // pass's timed call.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PanelPressToShown)->Unit(benchmark::kMillisecond);

// The column gets 490 labels and 10 scroll areas, 500 direct children. The counter is higher than
// that because findChildren descends into the scroll areas, with their viewports, scroll bars and
// inner labels.
void BM_WrapperPass500(benchmark::State& state) {
    QWidget window;
    window.setProperty(qv::ui::W2WindowScroll::KIND, "roster_window");
    auto* column = new QVBoxLayout(&window);
    for (int i = 0; i < 490; ++i) column->addWidget(new QLabel(QString::number(i)));
    for (int i = 0; i < 10; ++i) {
        auto* area = new QScrollArea;
        area->setWidget(new QLabel("inner"));
        column->addWidget(area);
    }
    qv::ui::W2WindowScroll::install(&window);
    // Found by type and object name among the window's descendants, so both must match what
    // install creates.
    auto* driver = window.findChild<qv::ui::W2WindowScrollDriver*>("W2WindowScrollDriver");
    driver->_pass();  // settled: later passes only walk
    for (auto _ : state) driver->_pass();
    state.counters["widgets"] = static_cast<double>(window.findChildren<QWidget*>().size());
}
BENCHMARK(BM_WrapperPass500)->Unit(benchmark::kMicrosecond);

// Returns a window without a parent, which the caller must delete. Buttons 0, 10, 20, 30 and 40
// are disabled, so both states get painted; the height of 2,200 pixels allows 44 for each button.
QWidget* fifty_buttons() {
    auto* window = new QWidget;
    qv::ui::MenuStyle::apply_to(window);
    auto* column = new QVBoxLayout(window);
    for (int i = 0; i < 50; ++i) {
        auto* b = new QPushButton(QString("Lacquer %1").arg(i));
        if (i % 10 == 0) b->setEnabled(false);
        column->addWidget(b);
    }
    window->resize(300, 50 * 44);
    return window;
}

// Each pass grabs a newly built window, so layout and style setup count as part of the first
// paint. Building and deleting are not timed. The shared tint cache is not emptied between passes,
// and its size is reported at the end.
void BM_LacquerButtons50First(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QWidget* window = fifty_buttons();
        state.ResumeTiming();
        benchmark::DoNotOptimize(window->grab());
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
    state.counters["tint_cache"] = static_cast<double>(qv::view::TintCache::shared().size());
}
BENCHMARK(BM_LacquerButtons50First)->Unit(benchmark::kMillisecond);

void BM_LacquerButtons50Later(benchmark::State& state) {
    std::unique_ptr<QWidget> window(fifty_buttons());
    // This untimed grab takes the one-time layout and style work, leaving only repaints for the
    // loop.
    window->grab();
    for (auto _ : state) benchmark::DoNotOptimize(window->grab());
    state.counters["tint_cache"] = static_cast<double>(qv::view::TintCache::shared().size());
}
BENCHMARK(BM_LacquerButtons50Later)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes argc by reference and removes the options it recognises, so the benchmark
    // library parses what remains.
    QApplication app(argc, argv);
    // QV_ONE_THREAD=1: the toolkit's raster engine draws on this thread only
    // (its shared thread pool otherwise takes parts of large fills).
    if (qEnvironmentVariableIsSet("QV_ONE_THREAD")) QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The asset root and fonts are set up before any benchmark runs, since the benchmarks build
    // their widgets themselves.
    qv::view::Assets::set_root(QV_PACKAGE_DIR);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
