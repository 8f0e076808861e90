// The pixel-art effect sheets of the battle view: the 34 packaged sheets with
// their draw scale, brightness and ground offsets, the lookups that lead to a
// sheet (spell effects, shot kinds, melee classes, hits), sheet loading with
// its usability rule, frame choice and the hit-freeze. PixelFxCache keeps the
// loaded sheets (and their brightened atlases) of one view.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "view/canvas.h"

namespace qv::view {

// A loaded sheet; `empty()` when the sheet cannot be used.
struct PixelFxSheet {
    Texture texture;
    int frames = 0;
    double fps = 30.0;
    double duration = 0.0;
    int frame_w = 0;
    int frame_h = 0;
    Vec2 pivot;
    int columns = 1;
    nlohmann::json act = nlohmann::json::object();
    std::vector<int> ground_bottom_offsets;

    bool empty() const { return !texture; }
};

class PixelFxCatalog {
public:
    static constexpr std::string_view ROOT = "assets/vfx/pixelfx/";
    static std::string json_path(std::string_view id);
    static std::string texture_path(std::string_view id);
    static std::vector<std::string> ids();

    static double scale(std::string_view id);
    // Grey multiplier; above 1 it brightens the sheet.
    static Color modulate(std::string_view id);
    static bool is_grounded(std::string_view id);
    // Lower edge of the opaque area below the pivot, in source pixels.
    static double ground_bottom_offset(std::string_view id, const PixelFxSheet& sheet,
                                       double progress);

    static std::string for_spell(std::string_view spell_effect);
    static std::string for_projectile(std::string_view shot_kind);
    static std::string melee_for_class(std::string_view class_id, long long sequence);
    static std::string hit(bool critical);

    // The sheet, or the empty record when its metadata or picture is broken
    // or it breaks the usable-sheet rule (at least 2 frames, 1 column,
    // positive frame sides and a picture of exactly the atlas size).
    static PixelFxSheet load_sheet(std::string_view id);
    // The same for metadata text and a picture already at hand.
    static PixelFxSheet parse_sheet(std::string_view id, std::string_view json_text,
                                    const Texture& picture);
    // Source rectangle of the frame at the progress (0..1).
    static Rect frame_region(const PixelFxSheet& sheet, double progress);
    static int frame_index(const PixelFxSheet& sheet, double progress);
    // Seconds of hit-stop the sheet asks for, at least 0.
    static double hit_freeze(const PixelFxSheet& sheet);
};

// Sheets of one view, loaded once (a failed load is remembered as empty).
// A sheet that brightens is kept only brightened: its picture is drawn in
// no other way, so the decoded one goes once the copy is made.
class PixelFxCache {
public:
    const PixelFxSheet& get(const std::string& id);
    // The atlas to draw, already multiplied by the sheet's brightness (the
    // kept sheet's picture).
    Texture atlas(const std::string& id);
    std::size_t size() const { return sheets_.size(); }
    // Bytes held by the atlases.
    std::size_t bytes() const;

private:
    std::map<std::string, PixelFxSheet> sheets_;
};

}  // namespace qv::view
