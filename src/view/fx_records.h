// The short-lived records of the battle view's reactions and effects: hits
// and the flights that land them, power drawings, impact sparks, fallen foes,
// effect records, floating texts, particles, loot boxes, the loot bubble and
// comets. Stage units (y down) and seconds; unit keys are the hero slot or
// 1000 + the foe slot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "view/geom.h"

namespace qv::view {

namespace fx {
constexpr double FLUG_ZEIT = 0.16;     // flight time of a projectile
constexpr double SPARK_TIME = 0.22;    // life of an impact spark
constexpr double BOW_RELEASE = 0.1;    // an arrow leaves a third into the lunge
constexpr double CAST_RELEASE = 0.2;   // a spell leaves two thirds into the lunge
constexpr double NACH_ZEIT = 1.0;      // afterglow at the feet of power targets
constexpr double BEAM_HITSTOP = 0.07;
constexpr int BOSS_KOMET_TAKT = 4;     // every 4th boss strike drops a shadow comet
constexpr int FALLEN_MAX = 12;
constexpr int ENEMY_POWER_MAX = 2;
// Flights land within a fraction of a second in a live fight; a fast-forward
// emits strikes without steps, so the list is capped (oldest dropped, its
// impact untold).
constexpr int FLUG_MAX = 16;
// Floating texts, loot markers, comets.
constexpr double POP_CEILING = -20.0;
constexpr double KIRI_FLIGHT = 0.55;
constexpr double KIRI_TIME = 1.8;
constexpr int KIRI_MAX = 4;
constexpr double BLASE_ZEIT = 1.6;
constexpr double BLASE_W = 28.0;
constexpr double BLASE_H = 22.0;
constexpr double BEUTE_STEIG = 26.0;
constexpr double TRUHE_ZEIT = 2.5;
constexpr double KOMET_FALL = 0.32;
constexpr double KOMET_ZEIT = 1.15;
constexpr int KOMET_BILDER = 10;
constexpr int KOMET_MAX = 8;
}  // namespace fx

// A kill that waits for the hit that shows it.
struct DeathRecord {
    Vec2 pos;
    int64_t gold = 0;
    bool boss = false;
};

// What an attack lands: built when the attack is shown, landed by its flight.
struct HitRecord {
    Vec2 pos;                   // impact point
    Vec2 pop;                   // anchor of the damage text
    int key = 0;                // unit key of the target
    bool enemy = false;         // a foe struck a hero
    bool crit = false;          // always false for foes
    int64_t dmg = 0;
    std::string audio;          // combat cue
    double audio_gain = 0.2;
    int von = 0;                // unit key of the attacker
    bool boss = false;          // hero strike: target is a boss; foe strike: attacker is
    std::string fern;           // projectile kind of a ranged strike
    bool melee = false;
    std::string pixel_melee;    // the class's melee sheet (hero melee, effects on)
    double pixel_freeze = 0.0;  // its hit-freeze in seconds
    std::optional<DeathRecord> death;
    bool down = false;          // the target hero went down from this hit
};

// A projectile, or a melee contact (art "melee": only t and the hit count).
struct FlightRecord {
    Vec2 von;
    Vec2 nach;
    double t = fx::FLUG_ZEIT;   // flight time left
    std::string art;            // "pfeil", "bogen", "beam", "feuer", "frost" or "melee"
    double delay = 0.0;         // release wait left; no movement while it runs
    double lade = 0.0;          // the full release wait (charge glow)
    bool feindlich = false;
    std::string spell_fx;       // spell effect id of a hero projectile
    HitRecord hit;

    bool is_melee() const { return art == "melee"; }
    // Time until the hit lands.
    double landing_in() const { return t + (delay > 0 ? delay : 0.0); }
};

// One power drawing: the newest hero power, the hero power list and the foe
// copies (mirrored: from and to negated).
struct PowerRecord {
    std::string kind;
    int variant = 0;            // 0..2
    std::string spell_fx;       // hero powers only
    double t = 0.55;            // time left of POWER_TIME
    double from = 0.0;          // stage x of the caster
    double to = 0.0;            // stage x of the first target
    int targets = 1;
    bool enemy = false;
    double delay = 0.0;         // foe copies: wait before the power starts
    bool impacted = false;      // the beam impact was shown
};

struct SparkRecord {
    Vec2 pos;
    double t = fx::SPARK_TIME;
    bool crit = false;
    bool feindlich = false;
    std::string art = "trefferfunke";  // "feindfunke" for a foe's hit
};

struct FallenFoeRecord {
    Vec2 pos;                   // foot point at death
    double age = 0.0;           // negative: the killing hit is still in flight
    std::string sprite = "foe";
    double height = 60.0;
    std::string kind;           // combat kind
    bool boss = false;
    bool pop = false;           // its burst was spawned
};

// One procedural or pixel-sheet effect.
struct VfxRecord {
    Vec2 pos;
    double t = 0.0;             // seconds left
    double dauer = 1.0;         // full life, > 0
    std::string art;            // a procedural kind, or "pixelfx"
    std::optional<Color> farbe;
    std::optional<double> gross;
    std::string sheet;          // "pixelfx" only
    double scale = 0.4;         // "pixelfx" only

    double rest() const { return clamp01(dauer > 0 ? t / dauer : 0.0); }
    double age() const { return 1.0 - rest(); }
};

// The band of the stage a floating text keeps to: wave banners in the sky
// above the fighters, power callouts just above their heads, loot finds low
// beside the chest, the unit texts (damage, gold, levels) in the rest.
enum class PopLane { Unit = 0, Power = 1, Loot = 2, Banner = 3 };

struct PopRecord {
    Vec2 pos;                   // x: middle, y: baseline
    std::string text;
    Color color;
    double life = 0.8;
    double w = 0.0;
    int size = 9;
    bool wichtig = false;
    int ziel = -1;              // damaged unit; -1 never merges
    int64_t sum = 0;
    double age = 0.0;           // not restarted by merging
    std::string welle;          // wave key at creation
    PopLane lane = PopLane::Unit;
    double anker_x = -1.0;      // the middle it was placed at; the layout returns it there when free (-1: pos.x)
    bool verdeckt = false;      // no free place in its band this pass: not drawn
    bool ohne_aufpoppen = false;  // room only at its own size: drawn without the pop-in growth
};

struct ParticleRecord {
    Vec2 pos;
    Vec2 v;
    double t = 0.0;
    double dauer = 0.4;
    Color farbe;
    double gr = 3.0;
};

// A loot box flying from a killed foe to the party.
struct KiriRecord {
    Vec2 from;
    Vec2 to;
    double age = 0.0;           // negative: the killing hit is still in flight
    bool ancient = false;       // grade 3 or above
};

struct LootBubble {
    std::string art;            // "blade", "guard", "ki"
    int grad = 0;               // 0..3
    double age = 0.0;
};

struct CometRecord {
    std::string art;            // picture name
    Vec2 ziel;                  // target foot point
    double age = 0.0;           // negative: waiting; positive at start: head start
    double gross = 60.0;        // drawn height
    bool feindlich = false;     // comes from the right, mirrored
};

}  // namespace qv::view
