// Every text colour of the shared window style, the menu panel and the HUD's
// drawn texts against the background it stands on: the contrast ratio of
// their relative luminances is at least 4.5:1, or 3:1 for text of 18 px and
// more and for disabled captions. A textured skin counts as its mean colour
// over the area the label sits in.
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "frame_support.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"

using qv::ui::ButtonLooks;
using qv::ui::MenuPanel;
using qv::ui::MenuStyle;
using qv::ui::StyleBox;
using qv::ui::Theme;

namespace {

double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the colour looks like over another (alpha blended).
QColor over(const QColor& top, const QColor& under) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

const QColor WINDOW_BACK("#17110f");

// The mean colour of a look drawn at a button's size, inside its content
// margins, over the window's background.
QColor mean_of(const StyleBox& box, QSize size = QSize(160, 40)) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(WINDOW_BACK);
    {
        QPainter p(&img);
        box.paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    const QRect inner = QRect(QPoint(0, 0), size).marginsRemoved(box.content);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
            ++n;
        }
    return n ? QColor::fromRgbF(float(r / n), float(g / n), float(b / n)) : WINDOW_BACK;
}

struct Pair {
    std::string what;
    QColor text;
    QColor back;
    double least;
};

void looks_pairs(std::vector<Pair>& out, const std::string& name, const ButtonLooks& looks, const Theme& t) {
    const auto add = [&](const char* state, const StyleBox& b, bool disabled) {
        if (b.empty()) return;
        const QColor text = b.text.isValid() ? b.text : (disabled ? t.font_disabled : t.font_color);
        out.push_back({name + " " + state, text, mean_of(b), disabled ? 3.0 : 4.5});
    };
    add("normal", looks.normal, false);
    add("hover", looks.hover, false);
    add("pressed", looks.pressed, false);
    add("hover pressed", looks.hover_pressed, false);
    add("disabled", looks.disabled, true);
}

TEST(Contrast, EveryTextOfTheStyleReadsOnItsBackground) {
    desktop_test::Rig rig;
    rig.start();
    // A styled window with the header gives the theme and the header's skin.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    MenuStyle::apply_to(&window);
    MenuStyle::header(column, &window, "Journal", "Journal", "", true);
    const Theme* theme = MenuStyle::theme_of(&window);
    ASSERT_NE(theme, nullptr);
    const Theme& t = *theme;
    ASSERT_NE(t.skin("nav"), nullptr);

    std::vector<Pair> pairs;
    looks_pairs(pairs, "button", t.button, t);
    looks_pairs(pairs, "compact", t.compact, t);
    looks_pairs(pairs, "deploy", t.deploy, t);
    looks_pairs(pairs, "header", *t.skin("nav"), t);
    pairs.push_back({"field", t.font_color, mean_of(t.field_normal), 4.5});
    pairs.push_back({"field hover", t.font_color, mean_of(t.field_hover), 4.5});
    pairs.push_back({"field pressed", t.font_color, mean_of(t.field_pressed), 4.5});
    pairs.push_back({"field disabled", t.font_disabled, mean_of(t.field_disabled), 3.0});
    pairs.push_back({"placeholder", t.placeholder, mean_of(t.field_normal), 4.5});
    pairs.push_back({"tooltip", t.tooltip_text, mean_of(t.tooltip), 4.5});
    pairs.push_back({"window text", t.font_color, WINDOW_BACK, 4.5});
    pairs.push_back({"disabled window text", t.font_disabled, WINDOW_BACK, 3.0});
    pairs.push_back({"dialog", t.font_color, mean_of(t.dialog_panel), 4.5});
    // The menu panel: rows, values, hints, on the plain and the hovered band.
    const QColor hovered = over(MenuPanel::C_HOVER, MenuPanel::C_BACK);
    for (const auto& [name, colour] : std::vector<std::pair<std::string, QColor>>{
             {"row", MenuPanel::C_TEXT}, {"value", MenuPanel::C_GOLD}, {"accent", MenuPanel::C_ACCENT},
             {"dim row", MenuPanel::C_DIM_ROW}}) {
        pairs.push_back({"panel " + name, colour, MenuPanel::C_BACK, 4.5});
        pairs.push_back({"panel hovered " + name, colour, hovered, 4.5});
    }
    pairs.push_back({"panel hint", MenuPanel::C_DIM, MenuPanel::C_BACK, 4.5});
    // The HUD's drawn panels: the gold readout and the dark tooltip panel.
    pairs.push_back({"readout", qv::ui::palette::qcolor(qv::ui::palette::GOLD), QColor::fromRgbF(0.025f, 0.02f, 0.018f),
                     4.5});
    pairs.push_back({"panel ink", qv::ui::palette::qcolor(qv::ui::palette::INK),
                     qv::ui::palette::qcolor(qv::ui::palette::PANEL), 4.5});

    for (const Pair& p : pairs) {
        const double r = ratio(p.text, p.back);
        EXPECT_GE(r, p.least) << p.what << ": " << p.text.name().toStdString() << " on "
                              << p.back.name().toStdString() << " is " << r << ":1";
    }
}

TEST(Contrast, TheRatioMeasuresLuminance) {
    EXPECT_NEAR(ratio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ratio(QColor("#777777"), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ratio(QColor("#123456"), QColor("#123456")), 1.0, 1e-9);
}

}  // namespace
