// MenuStyle: the look every window of the game shares. Class-level
// operations only: the icon atlases, the style-box factories over the skin
// sheets (nine-slices, each tint copied once), the window theme with its
// Escape closer (apply_to), the focus helpers for rebuilt content, and the
// navigation header with its badges (menu_style_header.cpp).
//
// The theme is drawn by one proxy style on the application that paints only
// the windows apply_to marked; other windows (the music box) keep the
// toolkit's plain look. Fonts are the bundled DejaVu Sans and, for titles,
// DejaVu Serif.
#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/frame/style_box.h"
#include "view/canvas.h"

class QBoxLayout;
class QWidget;

namespace qv::ui {

struct ButtonLooks {
    StyleBox normal, hover, pressed, hover_pressed, disabled;
};

// Everything apply_to sets on one window.
struct Theme {
    QFont font;
    ButtonLooks button;
    ButtonLooks compact;  // variation "CompactButton"
    ButtonLooks deploy;   // variation "Deploy"
    // Text fields and drop-down buttons.
    StyleBox field_normal, field_hover, field_pressed, field_disabled;
    StyleBox focus;
    QColor font_color, font_disabled, placeholder;
    StyleBox tooltip;
    QColor tooltip_text;
    int tooltip_px = 14;
    StyleBox dialog_panel;
    // Button skins a control names in its SKIN property ("nav": the header's).
    std::vector<std::pair<QString, ButtonLooks>> skins;
    const ButtonLooks* skin(const QString& name) const;
};

struct FreePoints {
    int64_t skills = 0;
    int64_t runes = 0;
    int64_t loot = 0;
};

class MenuStyle {
public:
    // ---- Sheets and regions
    static constexpr const char* ICON_SHEET = "assets/ui/arena_icons_v2.png";
    static constexpr const char* DOCK_SHEET = "assets/ui/dock_icons_v3.png";
    static constexpr const char* WORLD_SHEET = "assets/ui/world_original.png";
    static constexpr const char* ARMORY_SHEET = "assets/ui/armory_original.png";
    static constexpr const char* SALVAGE_SHEET = "assets/ui/salvage_original.png";
    static constexpr const char* FRAME_SHEET = "assets/ui/lacquer_frame_v1.png";
    static constexpr std::array<const char*, 16> ICON_NAMES = {
        "fire", "frost", "lightning", "wind", "blade",     "guard", "ki",    "heroes",
        "inventory", "world", "dojo", "forge", "skills", "formation", "stash", "settings"};
    static constexpr std::array<const char*, 5> DOCK_ICON_NAMES = {"heroes", "inventory", "skills", "formation",
                                                                   "settings"};
    static constexpr QRect BUTTON_GOLD{1201, 756, 185, 60};
    static constexpr QRect BUTTON_RED{1401, 756, 233, 60};
    // Selected (-1), grade 0, grade 2, grade 3; grade 1 is grade 0 tinted.
    static constexpr std::array<QRect, 4> SLOT_FRAMES = {QRect(1212, 514, 73, 74), QRect(1295, 514, 73, 74),
                                                         QRect(1544, 514, 74, 74), QRect(1378, 514, 73, 74)};
    static constexpr QRect TITLE_PLAQUE{974, 146, 208, 48};
    static constexpr QRect NAV_PLAQUE{1184, 146, 208, 48};
    static constexpr QRect THIN_FRAME{1104, 96, 513, 764};
    static constexpr double GRADE1_TINT[3] = {0.62, 1.05, 0.6};

    // Label colours on the button skins (each at least 4.5:1 against its
    // skin, 3:1 for the disabled ones).
    static constexpr const char* TEXT_ON_GOLD = "#1c1208";
    static constexpr const char* TEXT_ON_RED = "#fffaf0";
    static constexpr const char* TEXT_ON_DISABLED = "#d4cfc4";
    static constexpr const char* TEXT_ON_GOLD_DISABLED = "#4a3a26";

    // The title bar height of the style (mobile windows sit below it).
    static constexpr int TITLE_H = 30;
    static constexpr int FONT_PX = 14;
    static constexpr int TITLE_PX = 24;
    // The header (plaque over navigation row) stands HEADER_TOP below every
    // window's top, its row HEADER_GAP under the plaque.
    static constexpr int HEADER_TOP = 16;
    static constexpr int HEADER_GAP = 8;
    static constexpr const char* FONT_FAMILY = "DejaVu Sans";
    static constexpr const char* TITLE_FAMILY = "DejaVu Serif";

    // ---- Tags and names
    static constexpr const char* STYLED = "w2_menu_style";          // on a window apply_to themed
    static constexpr const char* VARIATION = "theme_type_variation";  // "CompactButton", "Deploy"
    static constexpr const char* SKIN = "w2_button_skin";
    // A window whose class handles raw input itself (gets no closer).
    static constexpr const char* RAW_INPUT = "w2_raw_input";
    static constexpr const char* KARTE = "karte";
    static constexpr const char* CLOSER_NAME = "ZurueckSchliesst";

    // ---- Icons (textures clipped to their cell; none for other ids)
    static view::Texture icon(const std::string& id);
    static view::Texture dock_icon(const std::string& id);

    // ---- Style boxes
    static StyleBox box(const QColor& fill, const QColor& edge);
    static StyleBox frame();
    static StyleBox thin_frame();
    static StyleBox original_box(const QRect& region);
    static StyleBox lacquer(const QRect& region, std::array<double, 3> tint = {1.0, 1.0, 1.0}, int margin = 12);
    static StyleBox slot_frame(int grade);

    // ---- Window theme
    static std::shared_ptr<Theme> build_theme();
    static void apply_to(QWidget* window);
    static Theme& tooltip_into(Theme& theme);
    // The theme a control is drawn with: that of its nearest styled ancestor.
    static const Theme* theme_of(const QWidget* widget);
    // The same theme, for the window that adds to it (a skin of its own).
    static Theme* styled_theme_of(QWidget* widget);
    // The theme of the last styled window (tooltips are windows of their own).
    static const Theme* last_theme();
    static QFont font(int px = FONT_PX);
    static QFont title_font(int px = TITLE_PX);
    // A label's text colour through its palette (style sheets would bypass the theme).
    static void set_text_colour(QWidget* widget, const QColor& colour);

    // ---- Focus across rebuilds
    static std::optional<QString> fokus_karte(const QWidget* content);
    static void fokus_zurueck(QWidget* content, const std::optional<QString>& karte);

    // ---- Header (menu_style_header.cpp)
    static void header(QBoxLayout* parent, QWidget* window, const QString& active, const QString& title,
                       const QString& subtitle, bool reference_navigation = false);
    static FreePoints free_points();

    // The header reaches outside the interface through the window context:
    // free_points, mark_loot_seen, open_url (default: the system browser),
    // release_server (default DEFAULT_RELEASE_SERVER), language, open_settings.
    static constexpr const char* DEFAULT_RELEASE_SERVER = "https://quorvanth.example/";
    // The guide page: guide.html at the server's root, de/guide.html for German.
    // A server address that is not https falls back to the default.
    static QUrl guide_url(const QString& server, const QString& language);
};

}  // namespace qv::ui
