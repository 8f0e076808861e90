// The contact-sheet modes of the real program under Xvfb: "--monsheet" and
// "--vfxsheet" write mon.png and vfx.png into the user data folder at the
// sheets' own sizes (the effect sheet taller than the 1080-px screen, still
// whole), with something drawn in every cell; copies go to renders/.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <fstream>

#include "x11_support.h"

using namespace x11_test;

namespace {

fs::path find_file(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (it->path().filename() == name) return it->path();
    return {};
}

// Runs the program with the flag and returns the picture it wrote.
QImage run_sheet(const std::string& flag, const std::string& file, std::string* output) {
    Server server;
    EXPECT_TRUE(server.ok()) << "Xvfb did not start";
    if (!server.ok()) return {};
    qv::test::TempDir home;
    const fs::path out = home.path() / "stdout.txt";
    const std::string cmd = std::string("exec '") + QV_PROGRAM + "' " + flag + " > '" + out.string() + "' 2>&1";
    Process game({"/bin/sh", "-c", cmd}, {{"DISPLAY", server.display()},
                                          {"XDG_DATA_HOME", home.path().string()},
                                          {"QT_QPA_PLATFORM", std::nullopt},
                                          {"WAYLAND_DISPLAY", std::nullopt},
                                          {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                          {"LSAN_OPTIONS", "suppressions=" QV_LSAN_SUPPRESSIONS}});
    const std::optional<int> status = game.wait(90000);
    *output = read_text(out);
    EXPECT_EQ(status, 0) << *output;
    const fs::path picture = find_file(home.path(), file);
    EXPECT_FALSE(picture.empty()) << "no " << file << "; output:\n" << *output;
    if (picture.empty()) return {};
    EXPECT_NE(output->find("[shot] " + picture.string()), std::string::npos) << *output;
    fs::create_directories(QV_RENDER_DIR);
    fs::copy_file(picture, fs::path(QV_RENDER_DIR) / ("sheet_" + file), fs::copy_options::overwrite_existing);
    return QImage(QString::fromStdString(picture.string()));
}

// Pixels in the rectangle that differ from the colour by more than a little.
int drawn(const QImage& img, QRect r, QColor background) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                     std::abs(c.blue() - background.blue()) > 30;
        }
    }
    return n;
}

}  // namespace

TEST(SheetsUnderXvfb, CrestSheetHasFortyEightDrawnCells) {
    std::string output;
    const QImage img = run_sheet("--monsheet", "mon.png", &output);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(480, 400));
    const QColor background = img.pixelColor(2, 398);
    for (int i = 0; i < 48; ++i) {
        const QRect cell((i % 8) * 60, (i / 8) * 60, 60, 60);
        EXPECT_GT(drawn(img, cell.adjusted(4, 4, -4, -4), background), 60) << "cell " << i;
    }
    // The bottom 40 px stay empty.
    EXPECT_EQ(drawn(img, QRect(0, 362, 480, 38), background), 0);
}

TEST(SheetsUnderXvfb, EffectSheetTallerThanTheScreenIsWholeWithEveryCellDrawn) {
    std::string output;
    const QImage img = run_sheet("--vfxsheet", "vfx.png", &output);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(600, 3790));
    const QColor background = img.pixelColor(300, 30);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Inside the frame and below the label.
            const QRect cell(150 * c + 3, 40 + 150 * r + 22, 144, 125);
            EXPECT_GT(drawn(img, cell, background), 80) << "row " << r << " column " << c;
        }
    }
}
