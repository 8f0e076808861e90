// The map window's decisions as pure functions: where the stations stand,
// the curve of a link, which stage the selection follows, the layout by
// window size, the state of a station and of an honour step, and the small
// texts built from numbers. The window applies them; tests check them
// without widgets.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/snapshot_records.h"

namespace qv::ui::map {

// The window palette (hex texts without '#'; the two translucent ones as
// rgba parts).
inline constexpr const char* C_TEXT = "d8d8d2";
inline constexpr const char* C_DIM = "7d7b74";
inline constexpr const char* C_DONE = "526b52";
inline constexpr const char* C_HERE = "f5b62b";
inline constexpr const char* C_BOSS = "8a3f4b";
inline constexpr std::array<double, 3> C_BACK = {0.055, 0.055, 0.065};
inline constexpr std::array<double, 3> C_CARD = {0.1, 0.1, 0.115};
inline constexpr std::array<double, 4> C_EDGE = {0.28, 0.25, 0.16, 0.9};

// The palette's entries (and the Parts' other literal colours) as colours.
inline QColor colour(const char* hex) { return QColor(QStringLiteral("#") + QString::fromLatin1(hex)); }
inline QColor colour(const std::array<double, 3>& c) { return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2])); }
inline QColor colour(const std::array<double, 4>& c) {
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
}

inline constexpr int ZIEH_SCHWELLE = 6;
inline constexpr int ROUTE_SAMPLES = 17;

// A stage: league from 0, wave from 1 (W + 1 is the boss).
struct Stage {
    int64_t liga = -1;
    int64_t welle = -1;
    bool operator==(const Stage&) const = default;
};

// "0:1": the stage key of _karten.
std::string stage_key(int64_t liga, int64_t welle);
// liga × (W + 1) + welle.
int64_t stage_number(int64_t liga, int64_t welle, int64_t waves);

// Top-left corners of n stations on a track of that size: the nine fixed
// points for n = 9, else a three-column serpentine.
std::vector<QPointF> stationPositions(int n, double width, double height);
// The 17 samples of the link from `start` to `end` into station i (bent to
// the + side for even i, the - side for odd i).
std::vector<QPointF> route_points(QPointF start, QPointF end, int i);

// The selection state the map keeps and the follow rule of each refresh.
struct Selection {
    int64_t liga_wahl = -1;
    Stage ziel;
    Stage laufendes_ziel;
};
// The party on (liga, welle): a selection that sits on the party's stage
// (or none yet) follows it, as does the shown league while it shows the
// party's league; the party's stage is remembered for the next refresh.
Selection follow(Selection s, int64_t party_liga, int64_t party_welle);

// What the window size decides.
struct MapLayout {
    bool tall = false;            // height >= 600: margins, ladder, compact hiding off
    bool title_plaque = false;    // tall and width < 1500
    bool hero_panel = false;      // width >= 1500 and tall
    bool wide_destination = false;  // width >= 1100 and tall
    bool long_league_text = false;  // width >= 1000
    int league_button_w = 44, league_button_h = 28;
    int track_height = 360;
    bool scenery = false;         // width >= 1400 and height >= 700
    int margin = 4, spacing = 0;
};
MapLayout decide(int width, int height);
// Chapter view and height below 600: "Back" moves into the band.
bool compact_band(bool chapter_mode, int height);

// Seconds rounded to whole ones, halves away from zero.
int64_t whole_seconds(double seconds);

enum class StepState { CURRENT, REACHED, UNREACHED };
StepState honour_step(int64_t step, int64_t honour);

enum class StationState { HERE, DONE, LOCKED };
StationState station_state(Stage stage, Stage party, int64_t best_stage, int64_t waves);

// k of "Stages reached: %d / %d" for league l.
int64_t reached_in_league(int64_t liga, int64_t best_stage, int64_t waves);

// The kind name the map's gear and loot show ("Charm" for ki when `charm`,
// else "Ki"); other kinds with a capital first letter.
std::string kind_name(const std::string& kind, bool charm);

// The header line's parts as plain values (texts untranslated): the wave
// part ("Boss" or "%d/%d"), the battle part (empty or filled), the honour
// clamped to 0..cap, and the stage total.
struct HeaderParts {
    bool boss = false;
    std::string wave;
    std::optional<std::pair<int64_t, int64_t>> battle;
    int64_t honour = 0;
    int64_t total = 0;
};
HeaderParts header_parts(const sim::WorldSnapshot& world, int64_t honour, int64_t cap, int64_t ligen, int64_t wellen);

}  // namespace qv::ui::map
