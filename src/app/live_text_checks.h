// The live text-fit and translation checks of the live window self-check,
// over the program's window: the harvest of the views' drawn lines in both
// languages at the smallest window, the checks on them, the toast, menu,
// bottom-bar and gold-label rooms, the catch-up ceremony on fresh HUDs, and
// the menu texts' catalogue keys. The toast source check of the headless
// self-check measures with the same font.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/frame_wait.h"
#include "tools/live_text_checks.h"

class QWidget;

namespace qv::services {
class Settings;
class Translations;
class WindowManager;
}
namespace qv::sim {
class SimAPI;
}
namespace qv::ui {
class HudScript;
}
namespace qv::view {
class SimPort;
}
namespace qv::tools {
struct ToolContext;
}

namespace qv::app {

class LiveTextChecks {
public:
    struct Deps {
        QWidget* window = nullptr;  // the root of the window tree
        services::WindowManager* wm = nullptr;
        sim::SimAPI* sim = nullptr;
        services::Settings* settings = nullptr;
        view::SimPort* port = nullptr;
        services::Translations* catalogue = nullptr;
        std::function<void(std::string_view)> set_language;
        std::filesystem::path package_root;
        std::optional<std::filesystem::path> source_root;
    };
    explicit LiveTextChecks(Deps deps);

    // The harvest: waits for frames; fills klanzeilen.
    tools::WaitingCheck _sammle_klanzeilen(tools::FrameSource& frames);
    std::vector<tools::KlanZeile> klanzeilen;

    // Runs the named live check; false for a name this family does not hold.
    bool run(tools::ToolContext& c, std::string_view check);

    // The distinct non-empty texts the loaded languages hold for a key.
    std::vector<std::string> _fassungen(std::string_view key) const;

    void _check_menu_hints_fit(tools::ToolContext& c);
    void _check_toast_texts_fit(tools::ToolContext& c);
    void _check_menu_height(tools::ToolContext& c);
    void _check_bar_fits(tools::ToolContext& c);
    void _check_leiste_waechst_mit(tools::ToolContext& c);
    void _check_zeremonie_wird_nachgeholt(tools::ToolContext& c);
    void _check_menu_uebersetzt(tools::ToolContext& c);
    void _check_kein_prozentrest(tools::ToolContext& c);

private:
    ui::HudScript* hud() const;
    std::string language() const;
    Deps d_;
};

// The toast texts of the HUD's source and the data files, measured with the
// views' font (the headless self-check's last check).
void check_toast_quellen_fit(tools::ToolContext& c, const services::Translations& catalogue,
                             const std::filesystem::path& package_root,
                             const std::optional<std::filesystem::path>& source_root);

// A text's width with the views' font at a pixel size.
double measure_text(std::string_view text, double size);

}  // namespace qv::app
