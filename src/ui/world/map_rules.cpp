/*
 * Turns leagues, waves and window sizes into positions, states and texts, and keeps nothing
 * between calls. stage_number puts league and wave on one scale, on which station_state and
 * reached_in_league compare with best_stage. follow takes the last Selection and returns the next,
 * so the caller has to store the result and pass it in again.
 */
#include "ui/world/map_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qv::ui::map {

namespace {

constexpr double FIXED_X[9] = {0.0, 0.22, 0.43, 0.62, 0.86, 1.0, 0.74, 0.5, 0.84};
constexpr double FIXED_Y[9] = {0.25, 0.08, 0.26, 0.04, 0.23, 0.5, 0.63, 0.8, 1.0};

}  // namespace

std::string stage_key(int64_t liga, int64_t welle) { return std::to_string(liga) + ":" + std::to_string(welle); }

// With 10 waves, league 0 covers 1 to 11 and league 1 starts at 12.
int64_t stage_number(int64_t liga, int64_t welle, int64_t waves) { return liga * (waves + 1) + welle; }

std::vector<QPointF> stationPositions(int n, double width, double height) {
    std::vector<QPointF> out;
    if (n <= 0) return out;
    out.reserve(size_t(n));
    if (n == 9) {
        for (int i = 0; i < 9; ++i) out.emplace_back(20 + FIXED_X[i] * (width - 100), 30 + FIXED_Y[i] * (height - 126));
        return out;
    }
    // Rounds up: 7 stations need 3 rows.
    const int rows = std::max((n + 2) / 3, 1);
    for (int i = 0; i < n; ++i) {
        const int row = i / 3;
        // Odd rows run backwards, so station 3 stands below station 2 and links stay short.
        const int column = row % 2 == 0 ? i % 3 : 2 - i % 3;
        // A single row would otherwise divide by zero.
        out.emplace_back(20 + column * (width - 100) / 2, 30 + row * (height - 126) / std::max(rows - 1, 1));
    }
    return out;
}

std::vector<QPointF> route_points(QPointF start, QPointF end, int i) {
    const QPointF d = end - start;
    const double len = std::hypot(d.x(), d.y());
    QPointF bend(0, 0);
    // Stations at the same point have no direction to bend from.
    if (len > 0) {
        const double size = std::clamp(0.13 * len, 18.0, 28.0) * (i % 2 == 0 ? 1.0 : -1.0);
        bend = QPointF(-d.y() / len, d.x() / len) * size;
    }
    // The curve passes the middle at half the bend: a length of 200 bends by 26 and bulges by 13.
    const QPointF control = (start + end) / 2 + bend;
    std::vector<QPointF> out;
    out.reserve(ROUTE_SAMPLES);
    for (int k = 0; k < ROUTE_SAMPLES; ++k) {
        const double t = double(k) / double(ROUTE_SAMPLES - 1);
        const double a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
        out.push_back(start * a + control * b + end * c);
    }
    return out;
}

Selection follow(Selection s, int64_t party_liga, int64_t party_welle) {
    if (s.liga_wahl < 0) s.liga_wahl = party_liga;
    // Compares with the stage remembered last time, so laufendes_ziel may be overwritten only
    // after these tests.
    if (s.ziel.liga == -1 || s.ziel == s.laufendes_ziel) {
        if (s.liga_wahl == s.laufendes_ziel.liga) s.liga_wahl = party_liga;
        s.ziel = {party_liga, party_welle};
    }
    s.laufendes_ziel = {party_liga, party_welle};
    return s;
}

MapLayout decide(int width, int height) {
    MapLayout l;
    l.tall = height >= 600;
    l.title_plaque = l.tall && width < 1500;
    l.hero_panel = width >= 1500 && l.tall;
    l.wide_destination = width >= 1100 && l.tall;
    l.long_league_text = width >= 1000;
    l.league_button_w = l.long_league_text ? 160 : 44;
    l.league_button_h = l.tall ? 48 : 28;
    // Grows only above a height of 790: 900 gives 470.
    l.track_height = width >= 1500 && height >= 700 ? std::max(360, height - 430) : 360;
    l.scenery = width >= 1400 && height >= 700;
    l.margin = l.tall ? 16 : 4;
    l.spacing = l.tall ? 12 : 0;
    return l;
}

bool compact_band(bool chapter_mode, int height) { return chapter_mode && height < 600; }

int64_t whole_seconds(double seconds) { return int64_t(std::llround(seconds)); }

StepState honour_step(int64_t step, int64_t honour) {
    if (step == honour) return StepState::CURRENT;
    return step < honour ? StepState::REACHED : StepState::UNREACHED;
}

StationState station_state(Stage stage, Stage party, int64_t best_stage, int64_t waves) {
    // Tested first, so the party's own stage is HERE even when already reached.
    if (stage == party) return StationState::HERE;
    return stage_number(stage.liga, stage.welle, waves) <= best_stage ? StationState::DONE : StationState::LOCKED;
}

int64_t reached_in_league(int64_t liga, int64_t best_stage, int64_t waves) {
    // With 10 waves and a best stage of 15, league 0 gives 11, league 1 gives 4 and league 2 gives
    // 0.
    return std::clamp<int64_t>(best_stage - liga * (waves + 1), 0, waves + 1);
}

std::string kind_name(const std::string& kind, bool charm) {
    if (kind == "ki" && charm) return "Charm";
    std::string out = kind;
    // toupper is undefined for negative char values, hence the cast.
    if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

HeaderParts header_parts(const sim::WorldSnapshot& world, int64_t honour, int64_t cap, int64_t ligen, int64_t wellen) {
    HeaderParts p;
    p.boss = world.is_boss;
    if (!p.boss) {
        p.wave = std::to_string(world.wave) + "/" + std::to_string(wellen);
        if (world.encounters_per_wave > 1) p.battle = std::make_pair(world.encounter, world.encounters_per_wave);
    }
    p.honour = std::clamp<int64_t>(honour, 0, std::max<int64_t>(cap, 0));
    // A negative cap counts as 0. Three leagues of 10 waves with cap 2 give 3 * 11 * 3 = 99.
    p.total = ligen * (wellen + 1) * (std::max<int64_t>(cap, 0) + 1);
    return p;
}

}  // namespace qv::ui::map
