// Small fighter strips made on the spot in a private package folder, so the
// renderer's lookups and measurements run on pictures the test controls.
#pragma once

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>

#include "view/assets.h"
#include "view/fighter.h"

namespace qv::view::testing {

class StripFixture {
public:
    StripFixture() {
        root_ = std::filesystem::temp_directory_path() /
                ("qv_strips_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(root_ / "assets/fighters");
        std::filesystem::create_directories(root_ / "assets/vfx");
        Assets::set_root(root_);
        Fighter::forget_caches();
    }
    ~StripFixture() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        Assets::set_root({});
        Fighter::forget_caches();
    }
    // A strip of `frames` frames of `side` px; frame i holds an opaque box
    // from column left + i * shift to right + i * shift, rows top to 239.
    void strip(const std::string& name, int frames, int side = 32, int left = 10, int right = 20,
               int top = 4, int shift = 0) {
        QImage img(side * frames, side, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter g(&img);
        const int feet = side * 240 / 256;
        for (int i = 0; i < frames; ++i) {
            g.fillRect(i * side + left + i * shift, top, right - left, feet - top, QColor(200, 60, 40));
        }
        g.end();
        img.save(QString::fromStdString((root_ / "assets/fighters" / (name + ".png")).string()));
    }
    std::filesystem::path root() const { return root_; }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path root_;
};

}  // namespace qv::view::testing
