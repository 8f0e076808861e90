// The contact-sheet capture modes: a widget that paints one sheet (the crest
// sheet or the attack-effect sheet) over the whole main window, sized to the
// sheet, so the screenshot capture writes the sheet alone.
#pragma once

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>

#include "tools/frame_wait.h"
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

// The store capsules: the window set to each size of Capsule::CAPSULES in
// turn (directly, not through the window service), CAPSULE_SETTLE_FRAMES
// frames of `frames` waited so the window has taken the size, then the
// capsule of the seed painted over it and written to "<folder>/<name>.png"
// (the folder without trailing "/" or "\"; it is not created). One
// "[kapsel] <path>" line per file, with "  FEHLER <code>" when it could not
// be written; a surface of another size is warned about on `err`. Window,
// frames and streams must outlive the returned check.
inline constexpr int CAPSULE_SETTLE_FRAMES = 3;
tools::WaitingCheck render_capsules(ui::MainWindow& window, std::filesystem::path folder, int64_t seed,
                                    tools::FrameSource& frames, std::ostream& out, std::ostream& err);

}  // namespace qv::app
