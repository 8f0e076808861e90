// The live window self-check over the real window service on the offscreen
// platform: synthetic drags on a resize grip wired as the HUD wires it
// resize the window on an 800 x 600 work area (420 x 130 -> 600 x 220 ->
// 420 x 130), the whole runner passes there, a covered grip does not stop the
// mouse, and the service's placement keeps stored positions on the screen.
#include <algorithm>
#include <sstream>

#include "app/griptest_window.h"
#include "tools/griptest_runner.h"
#include "ui/hud/resize_grip.h"
#include "desktop_support.h"

using namespace desktop_test;
using qv::app::GripTestWindow;

namespace {

struct GripRig {
    Rig rig;
    qv::ui::ResizeGrip* grip = nullptr;

    explicit GripRig(QRect work = QRect(0, 0, 800, 600), bool with_grip = true) {
        rig.screens = one_screen(QRect(0, 0, 800, 600), work);
        rig.start();
        // A layer over the window, the grip in its bottom-right corner (as the HUD has it).
        auto* layer = new QWidget(rig.main.get());
        layer->setObjectName("Layer");
        layer->setGeometry(rig.main->rect());
        if (with_grip) {
            grip = new qv::ui::ResizeGrip([this] { return rig.main->size(); },
                                          [this](QSize s) { rig.wm->resize_to(s); }, layer);
        }
        rig.main->installEventFilter(new ResizeFollower(layer, rig.main.get()));
        rig.main->show();
        rig.wm->resize_to(WindowManager::MIN_SIZE);
        QApplication::processEvents();
    }

    // Keeps the layer over the whole window and the grip in its corner.
    struct ResizeFollower : QObject {
        ResizeFollower(QWidget* layer, QObject* parent) : QObject(parent), layer_(layer) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Resize) {
                auto* w = static_cast<QWidget*>(o);
                layer_->setGeometry(w->rect());
                if (auto* g = layer_->findChild<QWidget*>("ResizeGrip"))
                    g->move(w->width() - qv::ui::ResizeGrip::SIZE, w->height() - qv::ui::ResizeGrip::SIZE);
            }
            return false;
        }
        QWidget* layer_;
    };
};

struct Output {
    std::ostringstream out, err;
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }
};

}  // namespace

TEST(GripTestWindow, DragsResizeThroughTheWindowServiceOnAnEightHundredBySixHundredArea) {
    GripRig g;
    GripTestWindow w(g.rig.main.get(), g.rig.wm);
    ASSERT_TRUE(w.find_grip());
    EXPECT_EQ(w.grip(), g.grip);
    EXPECT_TRUE(w.grip_visible());
    EXPECT_TRUE(w.grip_stops_mouse());
    EXPECT_EQ(w.window_size(), (qv::tools::GripSize{420, 130}));
    w._send_drag(180, 90);
    EXPECT_EQ(w.window_size(), (qv::tools::GripSize{600, 220}));
    EXPECT_FALSE(g.grip->_dragging) << "the release ends the drag";
    w._send_drag(-260, -140);
    EXPECT_EQ(w.window_size(), (qv::tools::GripSize{420, 130}));
    // The whole window stays on the work area.
    const QRect r = g.rig.geometry();
    EXPECT_TRUE(QRect(0, 0, 800, 600).contains(r)) << r.x() << "," << r.y();
    // The drag stored the position (in memory; see the settings' own tests).
    const qv::services::Point2i stored = g.rig.settings->get_point(K::WINDOW_POSITION);
    EXPECT_EQ(QPoint(stored.x, stored.y), r.topLeft());
}

// The harvest's stand-in: the window at its smallest size, no wait.
qv::tools::WaitingCheck smallest_window(WindowManager& wm) {
    wm.resize_to(WindowManager::MIN_SIZE);
    co_return;
}

TEST(GripTestWindow, TheRunnerPassesOnTheRealWindow) {
    GripRig g;
    GripTestWindow w(g.rig.main.get(), g.rig.wm);
    Output o;
    qv::tools::ToolContext c{*g.rig.sim, o.out, o.err, fs::path(QV_SOURCE_DIR), {}};
    qv::tools::FrameSource frames;
    qv::tools::GripRun run{c, w, frames};
    qv::tools::WaitingCheck mode = qv::tools::run_griptest_mode(
        run, [&g] { return smallest_window(*g.rig.wm); });
    frames.fire(1.0 / 30.0);
    ASSERT_TRUE(mode.done());
    EXPECT_EQ(c.fails, 0) << o.out.str();
    const std::vector<std::string> lines = o.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  [ok] Ziehen vergrössert ((420, 130) → (600, 220))"), lines.end())
        << o.out.str();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "=== ANFASSER GRÜN ==="), lines.end());
}

TEST(GripTestWindow, MissingOrCoveredGripFails) {
    {
        GripRig g(QRect(0, 0, 800, 600), false);
        GripTestWindow w(g.rig.main.get(), g.rig.wm);
        EXPECT_FALSE(w.find_grip());
        EXPECT_FALSE(w.grip_visible());
        EXPECT_FALSE(w.grip_stops_mouse());
        w._send_drag(180, 90);  // nothing to drag: nothing happens
        EXPECT_EQ(w.window_size(), (qv::tools::GripSize{420, 130}));
    }
    {
        GripRig g;
        auto* cover = new QWidget(g.rig.main.get());
        cover->setGeometry(g.rig.main->rect());
        cover->show();
        GripTestWindow w(g.rig.main.get(), g.rig.wm);
        ASSERT_TRUE(w.find_grip());
        EXPECT_FALSE(w.grip_stops_mouse()) << "a control over the grip takes its mouse";
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        EXPECT_TRUE(w.grip_stops_mouse());
        g.grip->setAttribute(Qt::WA_TransparentForMouseEvents);
        EXPECT_FALSE(w.grip_stops_mouse());
    }
    {
        GripRig g;
        g.grip->parentWidget()->hide();
        GripTestWindow w(g.rig.main.get(), g.rig.wm);
        ASSERT_TRUE(w.find_grip());
        EXPECT_FALSE(w.grip_visible()) << "a hidden parent hides the grip";
    }
}

TEST(GripTestWindow, StoredPositionsComeBackWholeOntoTheWorkArea) {
    struct Case {
        const char* name;
        QPoint stored;
        QPoint expected;
    };
    // Work area 800 x 560 below a 40-px panel at the top; the smallest window.
    const Case cases[] = {
        {"far beyond the bottom-right corner", QPoint(4800, 3600), QPoint(380, 470)},
        {"5000 px before the top-left corner", QPoint(-5000, -4960), QPoint(0, 40)},
        {"3 px before the right edge", QPoint(797, 40), QPoint(380, 40)},
        {"a valid position", QPoint(40, 80), QPoint(40, 80)},
    };
    GripRig g(QRect(0, 40, 800, 560));
    GripTestWindow w(g.rig.main.get(), g.rig.wm);
    const qv::tools::GripRect r = w.usable_rect();
    EXPECT_EQ(QRect(r.x, r.y, r.w, r.h), QRect(0, 40, 800, 560));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const qv::tools::GripPoint p = w.clamp_to_screen(qv::tools::GRIP_MIN_SIZE, {k.stored.x(), k.stored.y()});
        EXPECT_EQ(QPoint(p.x, p.y), k.expected);
    }
}

TEST(GripTestWindow, NoScreensMeansNoWorkArea) {
    GripRig g;
    g.rig.screens.clear();
    GripTestWindow w(g.rig.main.get(), g.rig.wm);
    const qv::tools::GripRect r = w.usable_rect();
    EXPECT_LE(r.w, 0);
    EXPECT_LE(r.h, 0);
}
