// The bow release points in data/bow_sockets.json against the baked attack
// strips: every hero and foe sprite that draws a bow has an entry, and the
// entry lies on the arrow's tip in the release frame of its strip.
#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

namespace qv::view {

namespace {

nlohmann::json read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str(), nullptr, false);
}

// The release frame is the one the arrow leaves in (a third into the lunge,
// frame 2 of 6); the tip is the frontmost opaque column (the sheets face
// left), at the middle of its opaque rows; fractions of the frame side.
std::optional<std::pair<double, double>> measure(const std::string& sprite) {
    QImage strip(QString::fromStdString(std::string(QV_PACKAGE_DIR) + "/assets/fighters/" + sprite + "_attack.png"));
    if (strip.isNull() || strip.height() <= 0) return std::nullopt;
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    const int side = strip.height();
    const int x0 = 2 * side;
    for (int x = 0; x < side; ++x) {
        int first = -1, last = -1;
        for (int y = 0; y < side; ++y) {
            if (qAlpha(strip.pixel(x0 + x, y)) > 128) {
                if (first < 0) first = y;
                last = y;
            }
        }
        if (first >= 0) return std::pair{double(x) / side, (first + last) / 2.0 / side};
    }
    return std::nullopt;
}

}  // namespace

TEST(BowSockets, EveryBowHasAMeasuredReleasePoint) {
    const auto sockets = read(std::string(QV_SOURCE_DIR) + "/data/bow_sockets.json");
    ASSERT_TRUE(sockets.is_object());
    std::vector<std::string> bows;
    const auto heroes = read(std::string(QV_SOURCE_DIR) + "/data/heroes.json");
    for (const auto& h : heroes["heroes"]) {
        if (h.value("class", "") == "bogen") bows.push_back(h.value("id", ""));
    }
    const auto leagues = read(std::string(QV_SOURCE_DIR) + "/data/leagues.json");
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            if (j.value("kampfart", "") == "bogen" && j.contains("sprite")) bows.push_back(j["sprite"]);
            for (const auto& [k, v] : j.items()) walk(v);
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v);
        }
    };
    walk(leagues);
    ASSERT_GE(bows.size(), 2u);
    for (const auto& id : bows) {
        const auto m = measure(id);
        ASSERT_TRUE(m) << id;
        ASSERT_TRUE(sockets.contains(id)) << id << " measured " << m->first << ", " << m->second;
        const auto& e = sockets[id];
        ASSERT_TRUE(e.is_array() && e.size() == 2) << id;
        EXPECT_NEAR(e[0].get<double>(), m->first, 0.02) << id;
        EXPECT_NEAR(e[1].get<double>(), m->second, 0.02) << id;
    }
}

}  // namespace qv::view
