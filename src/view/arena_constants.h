// Constants shared by every part of the battle view: stage, dock, figures,
// motion, texts, kinds and list caps (stage units and seconds unless marked).
#pragma once

#include <array>
#include <string_view>

namespace qv::view::arena {

// Stage
constexpr double STAGE_W = 480.0;
constexpr double STAGE_H = 146.0;
constexpr double STAGE_TOP = -34.0;
constexpr double BAR_H = 0.0;
constexpr double GROUND_Y = 136.0;
constexpr double WEGBALKEN_Y = STAGE_H - 22.0;
// Baseline and text size of the status strip's lines (stage units).
constexpr double STATUS_BASELINE = 125.0;
constexpr double STATUS_TEXT_SIZE = 10.0;
constexpr double CTRL_MARGIN = 78.0;
constexpr double HUD_H = 26.0;  // px
constexpr double MOBILE_ZOOM = 1.65;
constexpr double MOBILE_FOCUS_X = 0.52;
constexpr double PAINTED_PATH_FRACTION = 94.0 / 724.0;
constexpr double PAINTED_OVERSHOOT = 1.25;
// Dock (px), its fade (u)
constexpr double DOCK_BREITE = 180.0;
constexpr double DOCK_BREITE_MOBIL = 310.0;
constexpr double DOCK_HOEHE = 34.0;
constexpr double DOCK_HOEHE_MOBIL = 60.0;
constexpr double DOCK_VERLAUF = 24.0;
// Figures
constexpr double HERO_H = 60.0;
constexpr double GROESSENFAKTOR = 60.0 / 48.3;
constexpr double FOE_SCALE = 1.0925 * GROESSENFAKTOR;
constexpr double BODY_W = 26.0 * GROESSENFAKTOR;
constexpr double HP_H = 2.0 * GROESSENFAKTOR;
constexpr double HP_W = 22.0 * GROESSENFAKTOR;
constexpr double RUECKREIHE_Y = 164.0 * 1.25 * 4.0 / 208.0;
constexpr double RUECKREIHE_SKALA = 0.96;
constexpr double MELEE_STAFFEL_X = 60.0 / 0.66 * 0.75 + 5 + 2.5 + 5 + 3.4;
constexpr double MELEE_MIN_X = 60.0 / 0.66 * 0.5;
constexpr double BOSS_RIESE = 2.15;
constexpr double CHAMPION_RIESE = 1.75;
constexpr double BOSS_RIESE_VIERBEINER = 2.1;
constexpr std::string_view VIERBEINER = "boss_holz";
// Motion
constexpr double SHAKE_TIME = 0.22;
constexpr double RUECKSTOSS_PX = 5.0;
constexpr double RECOIL_TIME = 0.16;
constexpr double RECOIL_PX = 2.5;
constexpr double LUNGE_TIME = 0.3;
constexpr double BOSS_LUNGE = 0.44;
constexpr double RUECKLAUF_TIME = 0.28;
constexpr double HIT_TIME = 0.3;
constexpr double WEISS_ZEIT = 0.1;
constexpr double DEATH_TIME = 0.65;
constexpr double POP_QUETSCH = 0.08;
constexpr double POP_PLATZ = 0.16;
// Texts
constexpr double POP_LIFE = 0.8;
constexpr double POP_MERGE_TIME = 0.3;
constexpr double POP_ABSTAND = 14.0;
constexpr double POP_MIN_PX = 12.0;
// The status strip's top edge: floating texts stay above it, clear of the
// strip's line, play time and counters.
constexpr double STRIP_TOP = STAGE_H - 38.0;
// Free room kept around each floating text's box.
constexpr double POP_GAP = 3.0;
// Height of the power callouts' band above the fighters and of the loot
// finds' band above the strip.
constexpr double POP_LANE_H = 22.0;
// Marks
constexpr int LADE_FUNKEN = 5;
// Back banner proportions (read by the self-checks; the view draws no banner)
constexpr double SASHIMONO_B = 6 * GROESSENFAKTOR;
constexpr double SASHIMONO_H = 26 * GROESSENFAKTOR;
constexpr double SASHIMONO_DX = -16 * GROESSENFAKTOR;
constexpr double SASHIMONO_DY = -44 * GROESSENFAKTOR;
constexpr double SASHIMONO_MON_R = 2.2 * GROESSENFAKTOR;
// Kinds
constexpr std::array<std::string_view, 15> NEW_POWER_KINDS = {
    "thunder_lance", "moon_beam",      "void_beam",     "ember_comet", "jade_comet",
    "starfall",      "earth_breaker",  "magma_breaker", "tidal_breaker", "ice_spears",
    "crystal_prison", "blizzard_ring", "spirit_orbs",   "shadow_blades", "lotus_burst"};
constexpr std::array<std::string_view, 21> POWER_KINDS = {
    "iai", "nagi", "ameya", "beam", "feuer", "frost",
    "thunder_lance", "moon_beam", "void_beam", "ember_comet", "jade_comet",
    "starfall", "earth_breaker", "magma_breaker", "tidal_breaker", "ice_spears",
    "crystal_prison", "blizzard_ring", "spirit_orbs", "shadow_blades", "lotus_burst"};
constexpr std::array<std::string_view, 4> RANGED_ATTACK_KINDS = {"beam", "bogen", "feuer", "frost"};
constexpr double POWER_TIME = 0.55;
// Caps
constexpr int POP_MAX = 5;
constexpr int VFX_MAX = 28;
constexpr int TEILCHEN_MAX = 90;
constexpr int POWER_MAX = 3;
constexpr int SLASH_MAX = 8;
constexpr int STAR_MAX = 8;
constexpr int RING_MAX = 8;
// Unit drawing
constexpr double BODEN_SCROLL = 0.75;
constexpr double GANG_MAX = 2.4;
constexpr double GANG_RUHE = 0.5;
constexpr double GANG_ZIEL_MIN = 0.8;
constexpr double GANG_ZIEL_MAX = 1.45;
constexpr double MARSCH_BODEN = 7 * 9 * 0.75;  // marching scroll speed times the ground factor

inline bool is_ranged_kind(std::string_view kind) {
    for (auto k : RANGED_ATTACK_KINDS) {
        if (k == kind) return true;
    }
    return false;
}

}  // namespace qv::view::arena
