// qv_bake --data <data folder> --out <assets folder>
// Paints every packaged picture of the game from code with fixed seeds and
// writes it under the assets folder with a manifest. The same baker writes
// byte-identical files on every run. An earlier bake in the output folder is
// replaced file by file: what its manifest listed and this bake no longer
// makes is deleted with its description; a folder that is neither empty nor
// an earlier bake is refused.
#include <QGuiApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_icon.h"
#include "art.h"
#include "effects.h"
#include "figures.h"
#include "output.h"
#include "pets.h"
#include "scenery.h"
#include "sound.h"
#include "ui_sheets.h"
#include "view/fighter.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace qv::bake;

namespace {

json read_json(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return json();
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
}

struct Heroes {
    std::vector<std::pair<std::string, std::string>> list;  // id, class
};

Heroes read_heroes(const fs::path& data, std::string& error) {
    Heroes h;
    std::vector<fs::path> files{data / "heroes.json"};
    std::vector<fs::path> packs;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data / "dlc", ec)) {
        if (e.path().extension() == ".json") packs.push_back(e.path());
    }
    std::sort(packs.begin(), packs.end());
    files.insert(files.end(), packs.begin(), packs.end());
    for (const auto& f : files) {
        const json doc = read_json(f);
        if (!doc.is_object() || !doc.contains("heroes") || !doc["heroes"].is_array()) {
            error = "bake: " + f.string() + " has no hero list";
            return h;
        }
        for (const auto& e : doc["heroes"]) {
            if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) continue;
            const std::string cls = e.value("class", std::string("klinge"));
            h.list.emplace_back(e["id"].get<std::string>(), cls);
        }
    }
    return h;
}

// Walk strips of the five heroes whose original art had six frames get
// eight, so the plain walk formula draws them.
int walk_frames(const std::string& id) {
    return qv::view::Fighter::ORIGINAL_WALK_BOUNDS.count(id) ? 8 : 6;
}

const std::set<std::string> HIT_AND_CLIPS = {"crimson_ronin", "blossom_ghost", "azure_knight", "dust_scout"};
const std::string CASTER = "storm_priestess";
// The foe the animation capture stages: four strips, in no data file.
const std::string TEST_FOE = "foe_ki_quor_test";

// Skin sets the cosmetics catalogue names: sprite id -> (the hero it is
// made for, its fighting kind). Each has all five states.
const std::vector<std::tuple<std::string, std::string, std::string>> SKINS = {
    {"skin_kurenai_ronin", "crimson_ronin", "klinge"},
    {"skin_sakura_ghost", "blossom_ghost", "bogen"},
    {"skin_kuro_knight", "azure_knight", "waechter"},
};

bool bake_figure(Output& out, const FigureSpec& spec, const std::vector<std::pair<std::string, int>>& states,
                 std::vector<std::string>& made) {
    for (const auto& [state, frames] : states) {
        const std::string rel = "fighters/" + spec.id + "_" + state + ".png";
        const QImage strip = paint_strip(spec, state, frames);
        if (!out.png(rel, strip)) return false;
        made.push_back(spec.id + "_" + state);
        // The strip at the frame sides the window draws it at, scaled as the
        // program scales the decoded file (premultiplied, as it is loaded):
        // the program decodes these instead of the whole strip.
        const QImage loaded = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (const int side : qv::view::Fighter::BAKED_SIDES) {
            if (side >= loaded.height()) continue;
            if (!out.png(qv::view::Fighter::sized_strip_path(rel, side), qv::view::Fighter::scaled_strip(loaded, side)))
                return false;
        }
    }
    return true;
}

// An earlier bake is replaced file by file (its manifest says which files
// are its own); an empty or missing folder is made. Anything else is left
// alone.
bool prepare_out(const fs::path& out, std::vector<std::string>& previous, std::string& error) {
    std::error_code ec;
    if (fs::exists(out, ec)) {
        const bool empty = fs::is_directory(out, ec) && fs::directory_iterator(out, ec) == fs::directory_iterator();
        if (!empty && !fs::exists(out / "manifest.json", ec)) {
            error = "bake: " + out.string() + " is neither empty nor an earlier bake; not replacing it";
            return false;
        }
        if (!empty) previous = Output::listed_files(out / "manifest.json");
    }
    fs::create_directories(out, ec);
    if (ec) {
        error = "bake: cannot create " + out.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    fs::path data, out_dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--data") data = argv[i + 1];
        else if (key == "--out") out_dir = argv[i + 1];
    }
    if (data.empty() || out_dir.empty()) {
        std::cerr << "usage: qv_bake --data <data folder> --out <assets folder>\n";
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    const Heroes heroes = read_heroes(data, error);
    const json leagues = read_json(data / "leagues.json");
    if (!error.empty() || !leagues.is_object()) {
        std::cerr << (error.empty() ? "bake: leagues.json does not read as an object" : error) << "\n";
        return 1;
    }
    std::vector<std::string> previous;
    if (!prepare_out(out_dir, previous, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    Output out(out_dir);
    out.set_previous(std::move(previous));
    std::map<std::string, std::vector<std::string>> lists;
    auto& strips = lists["fighters"];

    out.set_generator("figures");
    for (const auto& [id, cls] : heroes.list) {
        FigureSpec spec{id, cls};
        spec.fill = qv::view::Fighter::fill_for(id, 256);
        std::vector<std::pair<std::string, int>> states = {{"idle", 6}, {"walk", walk_frames(id)}, {"attack", 6}, {"die", 6}};
        if (HIT_AND_CLIPS.count(id)) {
            states.insert(states.end(), {{"hit", 4}, {"attack_1", 6}, {"attack_2", 6}, {"attack_3", 6}});
        }
        if (id == CASTER) {
            states.insert(states.end(), {{"hit", 4}, {"cast_1", 6}, {"cast_2", 6}, {"cast_3", 6}, {"channel", 6}, {"ground_spell", 6}});
        }
        if (!bake_figure(out, spec, states, strips)) return 1;
    }

    // Foe sprites of the archetypes, the league bosses and the guard set.
    std::vector<std::pair<std::string, std::string>> foes;  // sprite, kind
    std::set<std::string> seen;
    for (const auto& a : leagues.value("foe_archetypes", json::array())) {
        const std::string kind = a.value("kampfart", std::string("klinge"));
        std::vector<std::string> ids;
        if (a.contains("sprite") && a["sprite"].is_string()) ids.push_back(a["sprite"]);
        if (a.contains("sprites") && a["sprites"].is_array()) {
            for (const auto& s : a["sprites"]) {
                if (s.is_string()) ids.push_back(s);
            }
        }
        for (const auto& s : ids) {
            if (!s.empty() && seen.insert(s).second) foes.emplace_back(s, kind);
        }
    }
    if (seen.insert("foe").second) foes.emplace_back("foe", "klinge");
    // The test foe of the animation capture, named by no data file.
    if (seen.insert(TEST_FOE).second) foes.emplace_back(TEST_FOE, "magier");
    for (const auto& [sprite, kind] : foes) {
        FigureSpec spec{sprite, kind};
        spec.foe = true;
        if (!bake_figure(out, spec, {{"idle", 6}, {"walk", 6}, {"attack", 6}, {"die", 6}}, strips)) return 1;
    }
    for (const auto& league : leagues.value("leagues", json::array())) {
        const std::string sprite = league.value("boss_sprite", std::string());
        if (sprite.empty() || !seen.insert(sprite).second) continue;
        FigureSpec spec{sprite, "waechter"};
        spec.side = 512;
        spec.foe = true;
        spec.fill = qv::view::Fighter::fill_for(sprite, 512);
        if (auto t = qv::view::Fighter::OBEN_JE.find(sprite); t != qv::view::Fighter::OBEN_JE.end()) spec.top = t->second;
        if (auto r = qv::view::Fighter::RECHTS_JE.find(sprite); r != qv::view::Fighter::RECHTS_JE.end()) spec.right = r->second;
        spec.beast = sprite == "boss_holz";
        if (!bake_figure(out, spec, {{"idle", 6}, {"walk", 6}, {"attack", 6}, {"die", 6}}, strips)) return 1;
    }
    auto& skins = lists["skins"];
    for (const auto& [sprite, hero, kind] : SKINS) {
        FigureSpec spec{sprite, kind};
        if (!bake_figure(out, spec, {{"idle", 6}, {"walk", 6}, {"attack", 6}, {"hit", 4}, {"die", 6}}, strips)) return 1;
        skins.push_back(sprite + " " + hero);
    }

    out.set_generator("masks");
    lists["masks"] = bake_masks(out);
    out.set_generator("comets");
    lists["comets"] = bake_comets(out);
    out.set_generator("pixel_sheets");
    lists["pixel_sheets"] = bake_pixel_sheets(out);
    out.set_generator("spell_flipbooks");
    lists["spell_flipbooks"] = bake_flipbooks(out);
    out.set_generator("beam_styles");
    lists["beam_styles"] = bake_beams(out);
    out.set_generator("painted");
    lists["painted"] = bake_painted(out);
    out.set_generator("icons");
    lists["icons"] = bake_icons(out);
    out.set_generator("app_icon");
    lists["app_icon"] = bake_app_icon(out);
    out.set_generator("ui_sheets");
    lists["ui_sheets"] = bake_ui_sheets(out);
    out.set_generator("world");
    lists["world"] = bake_world(out);
    out.set_generator("props");
    lists["props"] = bake_props(out);
    out.set_generator("maps");
    lists["maps"] = bake_maps(out);
    // Pets: id, standing strip and its frame count, walking strip and its count.
    out.set_generator("pets");
    lists["pets"] = bake_pets(out);
    const auto sounds_started = std::chrono::steady_clock::now();
    out.set_generator("sounds");
    lists["sounds"] = bake_sounds(out, data, error);
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    const double sound_secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - sounds_started).count();

    if (!out.finish(lists) || out.errors() > 0) return 1;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "bake: " << out.count() << " files, " << out.bytes() / 1024 << " KiB in " << secs << " s ("
              << lists["sounds"].size() << " sounds in " << sound_secs << " s)\n";
    return 0;
}
