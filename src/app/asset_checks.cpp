/*
 * Compares the art on disk, the view's drawing constants and the effect catalogues with fixed
 * limits and reports the outcome through _check. art_setup gathers the package root and the hero,
 * foe and league tables into one ArtSetup, which most of the checks take. A typical check walks a
 * folder or a table, collects offenders by name and passes when that list is empty, so a failing
 * line says what to mend. Some checks end by calling a related one: foot line leads to walk
 * strips, outline to back banner, sprite fallback to orphaned imports. The two catalogue checks
 * and the sprite lookups go through view::Assets instead, so its root has to be set before they
 * run.
 */
#include "app/asset_checks.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "audio/wav_reader.h"
#include "services/cosmetics.h"
#include "sim/sim_core.h"
#include "tools/check_harness.h"
#include "tools/tool_text.h"
#include "view/arena_constants.h"
#include "view/assets.h"
#include "view/fighter.h"
#include "view/pixel_fx_catalog.h"
#include "view/scenery.h"
#include "view/spell_vfx_catalog.h"

namespace qv::app {

namespace fs = std::filesystem;
using tools::_check;
using tools::join;
using tools::strf;
using tools::ToolContext;

namespace {

constexpr const char* IMPORT_SUFFIX = ".import";

// A tail as long as the whole string matches. The length test has to come first, because the
// unsigned subtraction would wrap for a shorter string and compare would throw.
bool ends_with(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A picture from disk as unpremultiplied RGBA; null when it does not load.
QImage read_picture(const fs::path& path) {
    QImage img(QString::fromStdString(path.string()));
    // The null picture goes back as it is; callers test isNull before they touch a pixel.
    if (img.isNull()) return img;
    // pixel_at reads each scan line as 32-bit QRgb values, so other formats must be converted
    // here. Unpremultiplied channels also keep a half-transparent pixel's colour at full strength,
    // which the magenta test compares.
    return img.convertToFormat(QImage::Format_ARGB32);
}

// A pixel of a picture read by read_picture (ARGB32).
QRgb pixel_at(const QImage& img, int x, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]; }

// Alpha on a scale from 0 to 1, the scale of the thresholds below: 26 of 255 is about 0.102 and so
// just passes a test for more than 0.1.
double alpha_at(const QImage& img, int x, int y) { return qAlpha(pixel_at(img, x, y)) / 255.0; }

// The names of a listed folder with a trailing ".import" dropped, each once,
// ending in `tail`; none when the folder cannot be opened.
std::optional<std::set<std::string>> listed_names(const fs::path& folder, std::string_view tail) {
    std::error_code ec;
    // The error_code form reports a missing folder through ec instead of throwing, which lets the
    // caller tell "cannot be opened" (nullopt) from "nothing matches" (an empty set).
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    // The set merges a picture with its import description and sorts the names, so reports do not
    // depend on the directory's order.
    std::set<std::string> names;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        // A failure in the middle of the listing keeps the names found so far.
        if (ec) break;
        std::string name = it->path().filename().string();
        // "tessul_idle.png.import" becomes "tessul_idle.png". A name can therefore be listed
        // without its picture being there; callers notice when read_picture returns null.
        if (ends_with(name, IMPORT_SUFFIX)) name.resize(name.size() - std::string_view(IMPORT_SUFFIX).size());
        if (ends_with(name, tail)) names.insert(name);
    }
    return names;
}

std::string size_text(int w, int h) { return strf("(%d, %d)", w, h); }

// A record that is no object, a missing key and a value that is no string all give the empty
// string, which the callers treat as "not given".
std::string text_field(const sim::Json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool in_list(const auto& list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// The larger share of differing spots between frame 0 and frames 1 and N / 2.
double walk_movement(const QImage& img, int k, int n) {
    // Expects square frames of side k laid side by side and n of at least 2. The result is the
    // better of two comparisons, so a strip counts as moving if either later frame differs enough;
    // with 8 frames these are frames 1 and 4, with 2 frames both are frame 1.
    double movement = 0.0;
    for (int other : {1, n / 2}) {
        int counted = 0;
        int differ = 0;
        for (int y = 0; y < k; y += 2) {
            for (int x = 0; x < k; x += 2) {
                const double a = alpha_at(img, x, y);
                // Stays inside the picture because other is below n and n * k is at most the
                // width.
                const double b = alpha_at(img, other * k + x, y);
                // Spots that are empty in both frames are left out, otherwise a wide transparent
                // border would make a moving figure look stiff.
                if (a <= 0.1 && b <= 0.1) continue;
                ++counted;
                // Just the alpha is compared, so movement shows where the silhouette changes; a
                // change of colour inside the body does not count.
                if (std::abs(a - b) > 0.35) ++differ;
            }
        }
        // With 1000 counted spots and 50 differing ones the share is 0.05. The floor of 1 keeps
        // two blank frames from dividing by zero; they give 0.
        movement = std::max(movement, double(differ) / std::max(1, counted));
    }
    return movement;
}

}  // namespace

ArtSetup art_setup(const fs::path& root, bool from_source, const sim::SimCore& live) {
    ArtSetup s;
    s.root = root;
    s.from_source = from_source;
    s.heroes = live.d.hero_list();
    s.foe_archetypes = live.d.foe_archetypes();
    const sim::Json& leagues = live.d.leagues();
    // The table wraps its list in an object under the same name. With any other shape s.leagues
    // stays the empty array it starts as, and the loop over it does nothing.
    if (leagues.is_object() && leagues.contains("leagues") && leagues["leagues"].is_array()) s.leagues = leagues["leagues"];
    return s;
}

// Finds the lowest visible row of each fighter picture and compares it with the common foot line,
// then goes on to the walk strips in the same folder.
void _check_bilder_normiert(ToolContext& c, const ArtSetup& s) {
    const fs::path folder = s.root / "assets" / "fighters";
    const auto names = listed_names(folder, ".png");
    if (!names) {
        // Leaving here also skips the walk strip check at the end of this function.
        _check(c, "Bilder: Kämpferordner lesbar", false);
        return;
    }
    int counted = 0;
    std::vector<std::string> off;
    for (const std::string& name : *names) {
        const QImage img = read_picture(folder / name);
        // A name whose picture does not load is neither counted nor reported here.
        if (img.isNull() || img.width() <= 0 || img.height() <= 0) continue;
        ++counted;
        // -1 means no visible row yet. The scan runs upward from the bottom edge and ends at the
        // first row with a hit, testing every third column to save time.
        int foot = -1;
        for (int y = img.height() - 1; y >= 0 && foot < 0; --y) {
            for (int x = 0; x < img.width(); x += 3) {
                if (alpha_at(img, x, y) > 0.1) {
                    foot = y;
                    break;
                }
            }
        }
        if (foot < 0) continue;  // nothing drawn: not judged
        // Brings pictures of any height to the 256 scale of BILD_FUSS. In a 512-pixel picture a
        // foot at row 470 scales to 235, which is 5 off and passes; row 440 scales to 220, which
        // is 20 off and is listed.
        const double scaled = foot * 256.0 / img.height();
        if (std::abs(scaled - BILD_FUSS) > BILD_TOLERANZ)
            off.push_back(strf("%s bei %d", name.c_str(), static_cast<int>(std::lround(scaled))));
    }
    // The test on counted makes a folder without a readable picture fail instead of passing with
    // nothing judged.
    _check(c,
           strf("Bilder: alle %d Kämpfer stehen auf der Fusslinie %d/256", counted, static_cast<int>(BILD_FUSS)) +
               (off.empty() ? "" : " — schief: " + join(off)),
           counted > 0 && off.empty());
    _check_laufbilder_bewegen_sich(c, folder);
}

void _check_laufbilder_bewegen_sich(ToolContext& c, const fs::path& folder) {
    // Walk strips known to be stiff; none today.
    static const std::vector<std::string> KNOWN_STIFF = {};
    // A folder that cannot be read counts as having no strips, so the lines below then report zero
    // pictures.
    const auto names = listed_names(folder, "_walk.png").value_or(std::set<std::string>{});
    int counted = 0;
    std::vector<std::string> stiff;
    for (const std::string& name : names) {
        const QImage img = read_picture(folder / name);
        if (img.isNull() || img.height() <= 0) continue;
        const int k = img.height();
        // The frame count follows from the square frames: a strip of 768 x 96 pixels has 8.
        const int n = img.width() / k;
        // A single frame has nothing to be compared with, and walk_movement needs two.
        if (n < 2) continue;
        ++counted;
        // Stiff means that fewer than 4 in 100 of the counted spots change in both comparisons.
        if (walk_movement(img, k, n) < 0.04) stiff.push_back(name);
    }
    _check(c,
           strf("Laufbilder: %d geprüft, höchstens %d starr (%d%s)", counted, STARRE_LAUFBILDER_MAX,
                static_cast<int>(stiff.size()), stiff.empty() ? "" : (": " + join(stiff)).c_str()),
           static_cast<int>(stiff.size()) <= STARRE_LAUFBILDER_MAX);
    // Stiff strips that KNOWN_STIFF does not name. While that list is empty each stiff strip is
    // new, so one is enough to fail the next line although the total above tolerates
    // STARRE_LAUFBILDER_MAX.
    std::vector<std::string> fresh;
    for (const std::string& n : stiff)
        if (!in_list(KNOWN_STIFF, n)) fresh.push_back(n);
    _check(c,
           strf("Laufbilder: kein NEUES starres Bild (%d bekannt%s)", static_cast<int>(KNOWN_STIFF.size()),
                fresh.empty() ? "" : (", neu: " + join(fresh)).c_str()),
           fresh.empty());
    // The opposite direction: listed names that now move or are gone. This prints a hint and does
    // not affect the result.
    std::vector<std::string> mended;
    for (const std::string& n : KNOWN_STIFF)
        if (!in_list(stiff, n)) mended.push_back(n);
    if (!mended.empty())
        c.out << strf("  [i] Laufbilder: %d bekannte starre Bilder sind repariert — ", static_cast<int>(mended.size()))
              << "Namen aus STARRE_LAUFBILDER_BEKANNT streichen: " << join(mended) << "\n";
}

void _check_kulissenbilder(ToolContext& c, const ArtSetup& s) {
    if (!s.from_source) return;
    // The names come from the view's own list rather than from the folder, so a prop the scenery
    // names but the package lacks is noticed.
    const auto& props = view::Scenery::PROP_NAMES;
    _check(c, strf("Kulisse: es gibt Requisitenbilder (%d)", static_cast<int>(props.size())), props.size() >= 2);
    int loaded = 0;
    std::vector<std::string> full;
    std::vector<std::string> magenta;
    for (std::string_view name : props) {
        const std::string n(name);
        const QImage img = read_picture(s.root / "assets" / "props" / (n + ".png"));
        if (img.isNull() || img.width() <= 0 || img.height() <= 0) {
            // A missing picture joins the list of overfull ones and therefore fails the cut-out
            // line.
            full.push_back(n + " (fehlt)");
            continue;
        }
        ++loaded;
        int opaque = 0;
        int visible = 0;
        int pink = 0;
        for (int y = 0; y < img.height(); y += 2) {
            for (int x = 0; x < img.width(); x += 2) {
                const QRgb p = pixel_at(img, x, y);
                const double a = qAlpha(p) / 255.0;
                if (a > 0.78) ++opaque;
                // Faint pixels, such as soft edges, are not judged by colour.
                if (a <= 0.6) continue;
                ++visible;
                const double r = qRed(p) / 255.0, g = qGreen(p) / 255.0, b = qBlue(p) / 255.0;
                // Magenta has red and blue both clearly above green: (255, 0, 255) counts, while a
                // greyish (200, 180, 210) leads by just 0.08 and 0.12 and does not.
                if (r - g > 0.16 && b - g > 0.16) ++pink;
            }
        }
        // Every second pixel in both directions is sampled, so a 64 x 64 prop has 32 * 32 = 1024
        // cells. With 850 opaque ones the share is 0.83, above 0.8, and the prop is taken for a
        // picture whose background was not cut away.
        const double cells = double(std::max(1, (img.width() / 2) * (img.height() / 2)));
        const double share = opaque / cells;
        if (share > 0.8) full.push_back(strf("%s (%.0f %% deckend)", n.c_str(), share * 100.0));
        // Measured against the visible pixels and not the whole picture, so a small prop in a
        // large transparent frame is judged as strictly as a big one.
        const double pink_share = double(pink) / std::max(1, visible);
        if (pink_share > 0.05) magenta.push_back(strf("%s (%.0f %%)", n.c_str(), pink_share * 100.0));
    }
    _check(c,
           strf("Kulisse: jedes Requisitenbild ist freigestellt (%d geprueft", loaded) +
               (full.empty() ? "" : ", zu voll: " + join(full)) + ")",
           full.empty() && loaded == static_cast<int>(props.size()));
    _check(c,
           strf("Kulisse: kein Requisitenbild ist ein Magenta-Platzhalter (%d geprueft", loaded) +
               (magenta.empty() ? "" : " — " + join(magenta)) + ")",
           magenta.empty());
}

// Derives the list of figures from the idle pictures in the folder, then asks for a walk and an
// attack strip for each of them.
void _check_jede_figur_laeuft_seitlich(ToolContext& c, const ArtSetup& s) {
    if (!s.from_source) return;
    const fs::path folder = s.root / "assets" / "fighters";
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    _check(c, "Figuren: der Bilderordner ist lesbar", !ec);
    if (ec) return;
    std::set<std::string> ids;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        // Import descriptions do not match here, unlike in listed_names: a figure counts when its
        // idle picture itself is present.
        if (!ends_with(name, "_idle.png")) continue;
        // "_idle.png" has 9 characters, so "tessul_idle.png" gives the id "tessul".
        const std::string id = name.substr(0, name.size() - 9);
        if (id == "foe" || id == "npc") continue;
        // Names with a capital letter are not taken as figure ids. The unsigned char parameter
        // matters because std::isupper is undefined for negative values, which bytes outside ASCII
        // can be where char is signed.
        if (std::any_of(id.begin(), id.end(), [](unsigned char ch) { return std::isupper(ch); })) continue;
        ids.insert(id);
    }
    const int total = static_cast<int>(ids.size());
    // The lower bound keeps the two lines below from passing over an empty or nearly empty folder.
    _check(c, strf("Figuren: gefunden (%d)", total), total >= 20);
    for (const char* state : {"walk", "attack"}) {
        std::vector<std::string> without;
        for (const std::string& id : ids)
            if (!fs::is_regular_file(folder / (id + "_" + state + ".png"), ec)) without.push_back(id);
        const char* what = std::string_view(state) == "walk" ? "ein Laufbild" : "ein Angriffsbild";
        _check(c,
               strf("Figuren: jede hat %s (%d von %d, ohne: %s)", what, total - static_cast<int>(without.size()), total,
                    without.empty() ? "keine" : join(without).c_str()),
               without.empty());
    }
}

// Holds the outline's width between 0.004 and 0.02 of the figure's height and its opacity between
// 0.15 and 0.8: enough to be seen, not enough to look cut out. Ends with the back banner's check.
void _check_kontur(ToolContext& c) {
    using view::Fighter;
    _check(c, strf("Kontur: Breite über null (%.3f der Figurenhöhe)", Fighter::KONTUR_BREITE), Fighter::KONTUR_BREITE > 0.004);
    _check(c, strf("Kontur: Deckung über null (%.2f)", Fighter::KONTUR_DECKUNG), Fighter::KONTUR_DECKUNG > 0.15);
    _check(c, "Kontur: nicht so stark, dass die Figur ausgeschnitten wirkt",
           Fighter::KONTUR_BREITE <= 0.02 && Fighter::KONTUR_DECKUNG <= 0.8);
    _check(c, strf("Bodenschatten: Deckung über null (%.2f)", Fighter::SCHATTEN_DECKUNG), Fighter::SCHATTEN_DECKUNG > 0.03);
    _check_sashimono(c);
}

void _check_sashimono(ToolContext& c) {
    namespace a = view::arena;
    // The floor of 0.001 avoids a division by zero should the width constant be set to 0.
    const double ratio = a::SASHIMONO_H / std::max(a::SASHIMONO_B, 0.001);
    _check(c, strf("Sashimono: Streifen, kein Knopf (%.1f× so hoch wie breit)", ratio), ratio >= 3.0);
    const double diameter = 2.0 * a::SASHIMONO_MON_R;
    _check(c, strf("Sashimono: Wappen füllt die Bahn nicht (%.1f von %.1f)", diameter, a::SASHIMONO_B),
           diameter <= 0.85 * a::SASHIMONO_B);
    // The banner's right edge, measured from the figure's origin. It has to end well on the
    // negative side: with a body width of 40 the limit would be -14.
    const double reach = a::SASHIMONO_DX + a::SASHIMONO_B;
    _check(c, strf("Sashimono: bleibt am Rücken, deckt die Figur nicht zu (%.1f)", reach), reach <= -0.35 * a::BODY_W);
    // Negative values point upward, so the banner may start at most 4 units above the hero's
    // height.
    _check(c, "Sashimono: kollidiert nicht mit dem Lebensbalken", a::SASHIMONO_DY > -(a::HERO_H + 4.0));
}

void _check_sprite_fallback(ToolContext& c, const ArtSetup& s) {
    using view::Fighter;
    // The lookups ask for the heroes' own figure sets: a skin the player
    // chose is set aside in memory meanwhile.
    const services::Cosmetics::SkinChoicesAside standard_look;
    // Two textures match when they are the same object or have equal content. A null never
    // matches, not even another null, so a missing file fails the comparison instead of agreeing
    // with a failed lookup.
    const auto same = [](const view::Texture& a, const view::Texture& b) { return a && b && (a == b || *a == *b); };
    // An id without pictures of its own, which forces the lookup onto its fallback.
    const std::string unknown = "zzz_gibt_es_nicht";
    for (const char* state : {"idle", "walk", "attack"}) {
        const view::Texture got = Fighter::_sheet(unknown, state, false);
        const view::Texture guard = view::Assets::load(std::string(Fighter::SPRITE_DIR) + "foe_" + state + ".png");
        _check(c, strf("Sprite fallback: unknown %s uses guard", state), same(got, guard));
    }
    // For dying there must be no fallback: an unknown fighter gets no sheet rather than the
    // guard's body.
    _check(c, "Sprite fallback: unknown death never borrows a body", Fighter::_sheet(unknown, "die", false) == nullptr);

    sim::StateJson doc;
    {
        // The roster is read from the package's file, not from s.heroes. If the file cannot be
        // opened the text stays empty, the parse yields a discarded value instead of throwing, and
        // the roster check below fails with 0 entries.
        std::ifstream in(s.root / "data" / "heroes.json", std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        doc = sim::StateJson::parse(text.str(), nullptr, false);
    }
    std::vector<std::string> ids;
    if (doc.is_object() && doc.contains("heroes") && doc["heroes"].is_array())
        for (const auto& h : doc["heroes"])
            if (h.is_object() && h.contains("id") && h["id"].is_string()) ids.push_back(h["id"].get<std::string>());
    const std::size_t listed = doc.is_object() && doc.contains("heroes") && doc["heroes"].is_array() ? doc["heroes"].size() : 0;
    _check(c, "Animation roster is populated", listed > 1);
    for (const char* state : {"idle", "walk", "attack", "die"}) {
        std::vector<std::string> missing;
        for (const std::string& id : ids) {
            const view::Texture own = view::Assets::load(std::string(Fighter::SPRITE_DIR) + id + "_" + state + ".png");
            // The lookup must return the hero's own file. If that file is absent, or the lookup
            // hands out the guard's set instead, the id is listed as missing.
            if (!same(Fighter::_sheet(id, state, false), own)) missing.push_back(id);
        }
        _check(c,
               strf("Own %s animation: %d heroes, %d missing %s", state, static_cast<int>(ids.size()),
                    static_cast<int>(missing.size()), join(missing).c_str()),
               missing.empty());
    }
    _check_keine_verwaisten_importe(c, s);
}

// Two separate questions: whether each import description still has its source file, and whether
// each hero of the live table has an idle picture of its own.
void _check_keine_verwaisten_importe(ToolContext& c, const ArtSetup& s) {
    int counted = 0;
    std::vector<std::string> orphans;
    std::error_code ec;
    const fs::path assets = s.root / "assets";
    for (fs::recursive_directory_iterator it(assets, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory(ec)) {
            // Hidden folders are not entered.
            if (name.starts_with(".")) it.disable_recursion_pending();
            continue;
        }
        if (!ends_with(name, IMPORT_SUFFIX)) continue;
        ++counted;
        fs::path source = it->path();
        // Just the last extension goes, so "tessul_idle.png.import" leads to "tessul_idle.png" in
        // the same folder.
        source.replace_extension();  // the name without ".import"
        if (fs::exists(source, ec)) continue;
        // ".png.import" has 11 characters; pictures are reported by their bare name, other files
        // by their full one.
        orphans.push_back(ends_with(name, ".png.import") ? name.substr(0, name.size() - 11) : name);
    }
    if (s.from_source) {
        std::string tail;
        if (!orphans.empty()) {
            // At most six names are printed; the count in front of them covers all.
            const std::vector<std::string> first(orphans.begin(), orphans.begin() + std::min<std::size_t>(6, orphans.size()));
            tail = strf(" — %d Waisen: ", static_cast<int>(orphans.size())) + join(first);
        }
        _check(c, strf("Importe: keine verwaiste .import ohne Quelldatei (%d geprüft)", counted) + tail, orphans.empty());
    }
    int heroes = 0;
    std::vector<std::string> falls_back;
    for (const auto& h : s.heroes) {
        const std::string id = text_field(h, "id");
        if (id.empty()) continue;
        ++heroes;
        if (!fs::is_regular_file(s.root / "assets" / "fighters" / (id + "_idle.png"), ec)) falls_back.push_back(id);
    }
    _check(c,
           strf("Bilder: jeder Held zeigt SEIN Ruhebild, nicht den Wachensatz (%d Helden)", heroes) +
               (falls_back.empty() ? "" : " — fällt zurück: " + join(falls_back)),
           falls_back.empty() && heroes > 0);
}

void _check_foe_sprites(ToolContext& c, const ArtSetup& s) {
    std::vector<std::string> ids;
    // Keeps the first mention and drops empty ids, so a figure shared by several foes is looked up
    // once.
    const auto add = [&ids](const std::string& id) {
        if (!id.empty() && !in_list(ids, id)) ids.push_back(id);
    };
    for (const auto& a : s.foe_archetypes) {
        // An archetype can name one sprite, a list of sprites or both; every id found is required.
        add(text_field(a, "sprite"));
        if (a.is_object() && a.contains("sprites") && a["sprites"].is_array())
            for (const auto& v : a["sprites"])
                if (v.is_string()) add(v.get<std::string>());
    }
    for (const auto& l : s.leagues) add(text_field(l, "boss_sprite"));
    // The guard's set, which _sheet falls back on for unknown ids, has to be complete too.
    add("foe");
    std::vector<std::string> missing;
    std::error_code ec;
    for (const std::string& id : ids)
        for (const char* state : {"idle", "walk", "attack", "die"})
            if (!fs::is_regular_file(s.root / "assets" / "fighters" / (id + "_" + state + ".png"), ec))
                missing.push_back(strf("%s (%s)", id.c_str(), state));
    // Since "foe" is in the list in any case, more than one id means that the tables contributed
    // at least one.
    _check(c,
           strf("Jede Gegner-Kennung hat alle vier Bilder (%d Kennungen)", static_cast<int>(ids.size())) +
               (missing.empty() ? "" : " — fehlt: " + join(missing)),
           missing.empty() && ids.size() > 1);
}

void _check_gegner_kampfarten(ToolContext& c, const ArtSetup& s) {
    const int count = s.foe_archetypes.is_array() ? static_cast<int>(s.foe_archetypes.size()) : 0;
    _check(c, strf("Gegner: es gibt Archetypen (%d)", count), count >= 1);
    int with_style = 0;
    int drawn = 0;
    int ranged = 0;
    std::vector<std::string> unknown;
    for (const auto& a : s.foe_archetypes) {
        const std::string style = text_field(a, "kampfart");
        // An archetype that states no style is passed over; it counts neither as drawn nor as
        // unknown.
        if (style.empty()) continue;
        ++with_style;
        // A style can be drawn either as a body effect or as a missile. One found in both lists
        // counts once as drawn, and the missile list alone decides whether the foe is ranged.
        const bool body = in_list(view::Fighter::FX_CLASSES, style);
        const bool missile = in_list(view::arena::RANGED_ATTACK_KINDS, style);
        if (missile) ++ranged;
        if (body || missile) {
            ++drawn;
        } else {
            const std::string id = text_field(a, "id");
            unknown.push_back(strf("%s (%s)", id.empty() ? "?" : id.c_str(), style.c_str()));
        }
    }
    _check(c,
           strf("Gegner: jede Kampfart wird auch gezeichnet (%d von %d mit Angabe", drawn, with_style) +
               (unknown.empty() ? "" : ", unbekannt: " + join(unknown)) + ")",
           unknown.empty());
    _check(c, strf("Gegner: mindestens ein Archetyp kaempft aus der Ferne (%d von %d)", ranged, count), ranged >= 1);
}

// Collects every shortcoming of the spell catalogue into one line. With sabotage the first frame
// of the first spell is looked up under a wrong name, which shows that the check does fail.
void _check_g498_spell_vfx(ToolContext& c, bool sabotage) {
    using view::SpellVfxCatalog;
    const fs::path root = view::Assets::root();
    const std::vector<std::string> ids = SpellVfxCatalog::ids();
    std::vector<std::string> parts;
    if (ids.size() != 20) parts.push_back(strf("Katalog %d statt 20", static_cast<int>(ids.size())));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string& id = ids[i];
        int loaded = 0;
        QSize size;
        bool transparent = false;
        bool filled = false;
        for (int f = 0; f < SpellVfxCatalog::FRAME_COUNT; ++f) {
            std::string path = SpellVfxCatalog::frame_path(id, f);
            if (sabotage && i == 0 && f == 0) path += ".missing";
            if (!view::Assets::exists(path)) {
                parts.push_back(strf("%s Frame %d fehlt", id.c_str(), f));
                continue;
            }
            const QImage img = read_picture(root / path);
            if (img.isNull() || img.width() <= 0 || img.height() <= 0) {
                parts.push_back(strf("%s Frame %d nicht ladbar", id.c_str(), f));
                continue;
            }
            ++loaded;
            // The first frame that loads sets the size the later ones are held to; a default QSize
            // is invalid, which marks "none yet".
            if (!size.isValid()) {
                size = img.size();
            } else if (img.size() != size) {
                parts.push_back(strf("%s Frame %d hat %s statt %s", id.c_str(), f,
                                     size_text(img.width(), img.height()).c_str(),
                                     size_text(size.width(), size.height()).c_str()));
            }
            // One frame with a clear top left corner is enough to show that the effect has a
            // transparent background.
            if (alpha_at(img, 0, 0) < 0.01) transparent = true;
            // Looks for a single pixel that is not fully transparent. Once found, the remaining
            // pixels and the later frames of this spell are not scanned.
            for (int y = 0; y < img.height() && !filled; ++y)
                for (int x = 0; x < img.width() && !filled; ++x)
                    if (qAlpha(pixel_at(img, x, y)) > 0) filled = true;
        }
        if (loaded < 12) parts.push_back(strf("%s nur %d Frames", id.c_str(), loaded));
        if (!transparent || !filled) parts.push_back(id + " Alpha ohne transparenten/gefüllten Anteil");
        const std::string sfx = SpellVfxCatalog::sfx_path(id);
        bool sound = false;
        if (view::Assets::exists(sfx)) {
            // The limit passed is 16 MiB (16u << 20 = 16,777,216 bytes). The sound has to decode
            // as a WAV file; its mere presence is not enough.
            const auto bytes = audio::read_file_bytes(root / sfx, 16u << 20);
            sound = bytes && audio::read_wav(*bytes).has_value();
        }
        if (!sound) parts.push_back(id + " SFX nicht ladbar");
    }
    _check(c,
           strf("G498: %d Zauber, je %d Frames, gleiche Größe, Alpha und ladbarer SFX", static_cast<int>(ids.size()),
                SpellVfxCatalog::FRAME_COUNT) +
               (parts.empty() ? "" : " — " + join(parts, "; ")),
           parts.empty());
}

// Checks each sheet's description before its picture, since the expected picture size is computed
// from the description. A sheet that fails an early step is reported once and skipped.
void _check_g500_pixelfx(ToolContext& c, bool sabotage) {
    using view::PixelFxCatalog;
    const fs::path root = view::Assets::root();
    const std::vector<std::string> ids = PixelFxCatalog::ids();
    std::vector<std::string> parts;
    const bool count_ok = !ids.empty() && ids.size() <= 40;
    if (!count_ok) parts.push_back(strf("Kataloggröße %d (erwartet 1..40)", static_cast<int>(ids.size())));
    std::error_code ec;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string& id = ids[i];
        std::string json_path = PixelFxCatalog::json_path(id);
        // Just the description's path is spoiled, so the first sheet is reported as missing its
        // files.
        if (sabotage && i == 0) json_path += ".missing";
        const std::string texture_path = PixelFxCatalog::texture_path(id);
        if (!fs::is_regular_file(root / json_path, ec) || !view::Assets::exists(texture_path)) {
            parts.push_back(id + " PNG/JSON fehlt");
            continue;
        }
        std::string text;
        {
            std::ifstream in(root / json_path, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            text = s.str();
        }
        // Parsing with exceptions off turns broken text into a discarded value, which the next
        // test catches because it is no object.
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (!doc.is_object()) {
            parts.push_back(id + " JSON ungültig");
            continue;
        }
        nlohmann::json meta = doc.contains("meta") ? doc["meta"] : nlohmann::json::object();
        if (!meta.is_object()) meta = nlohmann::json::object();
        // An absent block becomes an empty object, which passes the next test and is reported
        // further down as an invalid grid; "Metadaten fehlen" appears when the block exists but is
        // no object.
        const nlohmann::json px = meta.contains("pixelfx") ? meta["pixelfx"] : nlohmann::json::object();
        if (!px.is_object()) {
            parts.push_back(id + " Metadaten fehlen");
            continue;
        }
        // A missing or non-numeric entry reads as 0, which the tests for frames and columns
        // reject. The contains test must come first, because px is const and reading an absent key
        // of a const object is undefined.
        const auto number = [&px](const char* key) {
            return px.contains(key) && px[key].is_number() ? px[key].get<double>() : 0.0;
        };
        const auto pair = [&px](const char* key) {
            return px.contains(key) && px[key].is_array() && px[key].size() == 2 && px[key][0].is_number() &&
                   px[key][1].is_number();
        };
        const double frames = number("frames");
        const double columns = number("columns");
        const QImage img = read_picture(root / texture_path);
        // This has to pass before the sizes below are read: it guarantees that frameSize holds two
        // numbers and that the division by columns is not by zero.
        if (frames <= 1 || columns <= 0 || !pair("frameSize") || !pair("pivot") || img.isNull() || img.width() <= 0 ||
            img.height() <= 0) {
            parts.push_back(id + " Frames/Raster/Pivot ungültig");
            continue;
        }
        const int fw = px["frameSize"][0].get<int>();
        const int fh = px["frameSize"][1].get<int>();
        const int cols = static_cast<int>(columns);
        // The last row may be partly filled: 10 frames in 4 columns give 2.5, rounded up to 3
        // rows, so frames of 64 x 64 need an atlas of 256 x 192.
        const int rows = static_cast<int>(std::ceil(frames / columns));
        const QSize want(cols * fw, rows * fh);
        if (img.size() != want)
            parts.push_back(strf("%s Atlas %s statt %s", id.c_str(), size_text(img.width(), img.height()).c_str(),
                                 size_text(want.width(), want.height()).c_str()));
        // The picture was read directly above; this also sends it through the catalogue's own
        // loader, the way the view obtains it.
        if (PixelFxCatalog::load_sheet(id).empty()) parts.push_back(id + " lädt nicht als Textur");
    }
    // The licence texts have to lie beside the sheets, and their absence fails the same line as a
    // broken sheet.
    for (const char* licence : {"LICENSE", "NOTICE.md"})
        if (!fs::is_regular_file(root / PixelFxCatalog::ROOT / licence, ec)) parts.push_back(std::string(licence) + " fehlt");
    _check(c,
           strf("G500: %d PixelFX-Sheets, Raster, Pivot, Textur und MIT-Hinweise", static_cast<int>(ids.size())) +
               (parts.empty() ? "" : " — " + join(parts, "; ")),
           count_ok && parts.empty());
}

}  // namespace qv::app
