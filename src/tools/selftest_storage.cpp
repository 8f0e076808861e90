// Save, settings and item-wearer checks of the headless self-check: item
// wearers repaired on load, hero names and classes taken from the hero table
// and never from the save, the save service's backup and torn writes on its
// self-check files, the settings service keeping a change whose write failed;
// and the fighter's weapon colour per material tier.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <variant>

#include "services/save_game.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "sim/core_door.h"
#include "tools/check_harness.h"
#include "tools/selftest.h"
#include "tools/source_scan.h"
#include "tools/tool_text.h"

namespace qv::tools {

namespace fs = std::filesystem;
using sim::StateJson;

namespace {

// Zero bytes survive the trip, as the stream is binary and std::string stores its length. nullopt
// means the file could not be opened or read, while an empty file gives "".
std::optional<std::string> read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

// Writes by length and not up to a terminator, so text made of zero bytes arrives whole. An
// existing file is truncated first.
bool write_text(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

// A folder, a missing path and a failed query all answer false, without an exception.
bool is_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Files that do not exist are no error, so callers may list every file that could be there.
void remove_files(std::initializer_list<fs::path> paths) {
    std::error_code ec;
    for (const fs::path& p : paths) fs::remove(p, ec);
}

// A missing key, a value that is no string and a record that is no object all give "", so callers
// that compare names must rule out the empty string themselves.
std::string text_of(const StateJson& record, const char* key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The `name` of the hero definition with the id in the table, "" for none.
std::string table_name(const sim::DataTables& d, const std::string& hero_id) {
    return text_of(d.hero_by_id(hero_id), "name");
}

// The characters pass through unsigned char because std::tolower is undefined for negative values
// other than EOF, which a plain char can hold.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return text;
}

}  // namespace

// ---- Item wearers -------------------------------------------------------------------------------

void _check_traeger_beim_laden(SelftestRun& run, const std::string& hero_id) {
    // Builds a save whose items claim impossible wearers and loads it. The load has to free the
    // surplus items without deleting them, which the count of five and the sale at the end
    // confirm.
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4251);
    StateJson image = core->to_save();
    // A list of key and value pairs in braces becomes a JSON object, here one item record of the
    // save.
    const auto piece = [](const char* art, int grade, double bonus, const std::string& held) {
        return StateJson{{"art", art}, {"grad", grade}, {"bonus", bonus}, {"held", held}};
    };
    // Five pieces: two blades and one guard for the given hero, and a blade and a guard for an id
    // that does not exist. Correct repair leaves one blade and one guard worn and three pieces
    // free.
    image["loot"] = StateJson::array({piece("blade", 3, 0.3, hero_id), piece("guard", 3, 0.3, hero_id),
                                      piece("blade", 3, 0.3, hero_id), piece("blade", 1, 0.1, "gibt_es_nicht"),
                                      piece("guard", 1, 0.1, "gibt_es_nicht")});
    auto loaded = bare_core(c.sim);
    const bool loads = loaded->from_save(image);
    _check(c, "Träger: der gebastelte Spielstand lädt", loads);

    // Counts the pieces for each pair of wearer and kind. If both blades stayed with the hero,
    // that pair would reach 2 and the check on the highest count would fail.
    std::map<std::pair<std::string, std::string>, int> worn;
    std::set<std::string> party;
    for (const sim::HeroRecord& h : loaded->party) party.insert(h.hero_id);
    int highest = 0;
    int absent = 0;
    for (const sim::LootItem& item : loaded->loot) {
        if (item.held.empty()) continue;
        highest = std::max(highest, ++worn[{item.held, item.art}]);
        // A piece is counted as absent when its wearer is not in the loaded party, whether or not
        // the hero table knows the id.
        if (!party.contains(item.held)) ++absent;
    }
    _check(c, strf("Träger: je Held und Art höchstens ein Stück (%d)", highest), loads && highest <= 1);
    _check(c, strf("Träger: kein Stück hängt an einem Helden, den es nicht gibt (%d)", absent), loads && absent == 0);
    // Guards against a repair that simply throws the surplus pieces away, which would satisfy the
    // two checks above.
    _check(c, "Träger: Säuberung erhält alle fünf Stücke", loads && loaded->loot.size() == 5);

    // Sells free pieces by index and searches afresh each round, since a sale changes the list.
    // From five pieces, three sales leave two; the fourth round finds nothing free and stops. The
    // round limit also ends the loop if a sale reports success but removes nothing.
    for (int round = 0; round < 4 && loaded->loot.size() > 1; ++round) {
        const auto free = std::find_if(loaded->loot.begin(), loaded->loot.end(),
                                       [](const sim::LootItem& item) { return item.held.empty(); });
        if (free == loaded->loot.end()) break;
        if (!loaded->verkaufe_loot(free - loaded->loot.begin())) break;
    }
    const int left = static_cast<int>(loaded->loot.size());
    _check(c, strf("Träger: freie Stücke verkauft, Klinge und Schild bleiben (%d übrig)", left), loads && left == 2);
}

// Takes the hero from a core reset with the same seed as the check uses, so the id belongs to the
// party in the save built there.
void _check_traeger_beim_laden_erster_held(SelftestRun& run) {
    auto core = private_core(run.c.sim, 4251);
    _check_traeger_beim_laden(run, core->party.empty() ? std::string() : core->party.front().hero_id);
}

// ---- Names and classes from the hero table -------------------------------------------------------

void _check_namen_kommen_aus_der_tabelle(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4251);
    StateJson image = core->to_save();
    // Without a first party entry there is nothing to alter, so one failed check is reported and
    // the rest is left out.
    if (!image.contains("party") || !image["party"].is_array() || image["party"].empty() ||
        !image["party"][0].is_object()) {
        _check(c, "Namen: Testspielstand hat eine Truppe", false);
        return;
    }
    // The id stays untouched, as it is the key into the hero table; only the name and class stored
    // beside it are replaced.
    const std::string hero_id = text_of(image["party"][0], "hero_id");
    image["party"][0]["name"] = "Alter Name aus 2025";
    image["party"][0]["class_id"] = "quatsch";
    auto loaded = bare_core(c.sim);
    const bool loads = loaded->from_save(image);
    _check(c, "Namen: Spielstand mit altem Namen lädt", loads);

    // Works on cores of its own, so the core loaded above is unchanged for the comparisons that
    // follow.
    _check_namen_ganze_truppe(run);

    const sim::DataTables& live = c.sim.core().d;
    const std::string expected = table_name(live, hero_id);
    const bool has_hero = loads && !loaded->party.empty();
    const std::string name = has_hero ? loaded->party.front().name : std::string();
    const std::string klass = has_hero ? loaded->party.front().class_id : std::string();
    // The test for a non-empty name matters because table_name gives "" for an unknown id, and two
    // empty strings would otherwise count as a match.
    _check(c, strf("Namen: Spielstand zeigt den Namen aus heroes.json ('%s' statt '%s')", name.c_str(),
                   "Alter Name aus 2025"),
           has_hero && !name.empty() && name == expected);
    _check(c, strf("Namen: auch die Klasse kommt aus der Tabelle ('%s')", klass.c_str()),
           has_hero && klass != "quatsch");

    // Looks at the hero table itself and not at the save: a name on the retired list must not
    // appear there, and the message lists those that do.
    std::vector<std::string> retired;
    for (const sim::Json& hero : live.hero_list()) {
        const std::string n = text_of(hero, "name");
        if (std::find(RETIRED_HERO_NAMES.begin(), RETIRED_HERO_NAMES.end(), n) != RETIRED_HERO_NAMES.end())
            retired.push_back(n);
    }
    _check(c, "Namen: no retired display names remain" + offenders("noch da", retired), retired.empty());
}

// Repeats the name check for a full party, which catches a load that takes only the first member's
// name from the table.
void _check_namen_ganze_truppe(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 20260820);
    sim::SimCore& k = *core;
    // Ample gold, so the cost of recruiting does not keep the party from filling up.
    k.gold = 10000000;
    k.stat_inputs_changed();
    const int64_t max_size = k.d.bi("party/max_size", 4);
    // The work happens in the condition: it recruits until the party is full or a recruitment is
    // refused, so it ends even when no hero is left.
    while (static_cast<int64_t>(k.party.size()) < max_size && k.recruit_next_hero()) {
    }
    const int64_t size = static_cast<int64_t>(k.party.size());
    _check(c, strf("Namen: volle Truppe für den Test (%d von %d)", static_cast<int>(size), static_cast<int>(max_size)),
           size >= max_size);
    // A single member would add nothing to the check on the first hero, so the rest needs at least
    // two.
    if (size < 2) return;

    StateJson image = k.to_save();
    std::vector<std::string> ids;
    StateJson& saved = image["party"];
    for (std::size_t i = 0; saved.is_array() && i < saved.size(); ++i) {
        // The id is stored before the object test, so ids[i] keeps belonging to position i even if
        // an entry is skipped.
        ids.push_back(text_of(saved[i], "hero_id"));
        if (!saved[i].is_object()) continue;
        // The position is part of the false name and class, so a value that survives the load
        // shows which member it came from.
        saved[i]["name"] = strf("Alter Name %d aus 2025", static_cast<int>(i));
        saved[i]["class_id"] = strf("quatsch%d", static_cast<int>(i));
    }
    auto loaded = bare_core(c.sim);
    const bool loads = loaded->from_save(image);
    _check(c, strf("Namen: Spielstand mit %d alten Namen lädt", static_cast<int>(ids.size())), loads);

    std::vector<std::string> parts;
    // After a failed load this is 0 and the loop does not run; the final check fails through loads
    // instead.
    const std::size_t members = loads ? loaded->party.size() : 0;
    for (std::size_t i = 0; i < members; ++i) {
        const sim::HeroRecord& h = loaded->party[i];
        // Members are matched by position. One beyond the saved list gets an empty expected name
        // and is therefore reported.
        const std::string expected = i < ids.size() ? table_name(k.d, ids[i]) : std::string();
        if (h.name.empty() || h.name != expected)
            parts.push_back(strf("%d: '%s' statt '%s'", static_cast<int>(i), h.name.c_str(), expected.c_str()));
        // Compares only the beginning, because the false classes end in a number, as in quatsch0
        // and quatsch1.
        if (h.class_id.starts_with("quatsch"))
            parts.push_back(strf("%d: Klasse blieb '%s'", static_cast<int>(i), h.class_id.c_str()));
    }
    // A member lost in the load is no member that kept its table name.
    if (loads && members != ids.size())
        parts.push_back(strf("%d von %d geladen", static_cast<int>(members), static_cast<int>(ids.size())));
    _check(c,
           strf("Namen: ALLE %d Mitglieder kommen aus der Tabelle", static_cast<int>(members)) +
               (parts.empty() ? std::string() : " — stehengeblieben: " + join(parts, "; ")),
           loads && parts.empty());
}

// ---- Save backup and torn writes -----------------------------------------------------------------

namespace {

// Puts the save service back when the check ends, on every path: the backup
// path it had, the self-check files deleted, and the live core bound again
// (the private cores it loaded into are freed with the check).
class SaveServiceBack {
public:
    // Remembers the backup path at this moment, so it must be built after the switch to the test
    // paths; otherwise the destructor would bring back an older path.
    SaveServiceBack(services::SaveGame& save, sim::SimCore& live)
        : save_(save), live_(live), backup_(save.backup_path()) {}
    // The backup path is restored before the wipe, so the wipe meets the self-check backup even if
    // the check left a different path set. Binding the live core comes last.
    ~SaveServiceBack() {
        save_.set_backup_path(backup_);
        save_.wipe();
        save_.bind(live_);
    }
    // A copy would run the restoring destructor a second time, so copying is ruled out.
    SaveServiceBack(const SaveServiceBack&) = delete;
    SaveServiceBack& operator=(const SaveServiceBack&) = delete;

private:
    // Both references are borrowed: the service and the live core must outlive this object.
    services::SaveGame& save_;
    sim::SimCore& live_;
    fs::path backup_;
};

// Gives two answers. is_record tells whether the file holds a JSON object at all, and the return
// value is its gold. With is_record true, -1 means that the object has no numeric gold entry.
int64_t gold_in(const fs::path& path, bool& is_record) {
    const std::optional<std::string> text = read_text(path);
    const std::optional<StateJson> image = text ? plain_json(*text) : std::nullopt;
    is_record = image && image->is_object();
    if (!is_record) return -1;
    const auto it = image->find("gold");
    return it != image->end() && it->is_number() ? static_cast<int64_t>(it->get<double>()) : -1;
}

}  // namespace

// Writes a known state, damages the main file in several ways and watches what load and write make
// of it. The stages build on each other, since each write saves the core that was loaded last.
void _check_sicherungskopie(SelftestRun& run) {
    ToolContext& c = run.c;
    services::SaveGame* save = run.env.save;
    if (save == nullptr) {
        _check(c, "Sicherung: der Speicherdienst ist da", false);
        return;
    }
    save->use_test_paths();
    // Never the player's files: the check writes only the self-check pair.
    if (save->path().filename() != services::SaveGame::TEST_FILE_NAME ||
        save->backup_path().filename() != services::SaveGame::TEST_BACKUP_NAME) {
        _check(c, "Sicherung: der Speicherdienst schreibt die Prüfdateien", false);
        return;
    }
    // Set up before the service is bound to a private core, so any way out of the function from
    // here on runs the restore.
    const SaveServiceBack back(*save, sim::CoreDoor::live(c.sim));
    const fs::path main = save->path();
    const fs::path backup = save->backup_path();

    auto k = private_core(c.sim, 4251);
    k->fast_forward(120.0);
    // The yardstick for the whole check: each successful load below has to bring back exactly this
    // amount.
    const int64_t g = k->gold;
    save->bind(*k);

    // An earlier step's or run's files must not pass for this write.
    remove_files({main, backup, save->tmp_path(), save->backup_tmp_path()});
    const bool written = save->write_now();
    _check(c, "Sicherung: beide Dateien geschrieben", written && is_file(main) && is_file(backup));

    // Every load binds the service to the core it loads into; each stays
    // alive until the check ends.
    std::vector<std::unique_ptr<sim::SimCore>> loaded;
    // The returned pointer belongs to the vector. It stays valid when the vector grows, because
    // only the owning pointers move and not the cores. A failed load gives null.
    const auto load = [&]() -> sim::SimCore* {
        loaded.push_back(bare_core(c.sim));
        return save->load_into(*loaded.back()) ? loaded.back().get() : nullptr;
    };
    // Serves the messages only, where -1 marks a failed load.
    const auto gold_of = [](const sim::SimCore* core) { return core != nullptr ? core->gold : int64_t{-1}; };

    // Only the main file is damaged, so the right gold can come only from the backup.
    write_text(main, "{ kaputt");
    const sim::SimCore* broken = load();
    _check(c, strf("Sicherung: springt bei kaputter Hauptdatei ein (Gold %lld von %lld)",
                   static_cast<long long>(gold_of(broken)), static_cast<long long>(g)),
           broken != nullptr && broken->gold == g);

    // The length is given explicitly, as a literal would end at its first zero byte. The result is
    // a file of plausible size without any JSON in it.
    write_text(main, std::string(4096, '\0'));
    sim::SimCore* zeroed = load();
    _check(c, strf("Sicherung: springt bei genullter Hauptdatei ein (Gold %lld von %lld)",
                   static_cast<long long>(gold_of(zeroed)), static_cast<long long>(g)),
           zeroed != nullptr && zeroed->gold == g);

    bool record = false;
    // The service is bound to the core just recovered from the backup, so this write must put a
    // readable record back into the main file.
    save->write_now();
    gold_in(main, record);
    _check(c, "Sicherung: der nächste Schreibvorgang repariert die Hauptdatei", record);

    // The bound core is the one loaded last; a torn write must leave the file as it was.
    if (zeroed != nullptr) zeroed->gold += 777;
    // The gold was raised first so that a torn write would show: the file must still say g, and g
    // + 777 would mean the new state got through. The temporary file must be gone too.
    save->debug_break_next_write();
    save->write_now();
    const int64_t kept = gold_in(main, record);
    _check(c, "Sicherung: abgebrochener Schreibvorgang lässt die Hauptdatei heil",
           zeroed != nullptr && record && kept == g && !is_file(save->tmp_path()));

    const sim::SimCore* after = load();
    _check(c, strf("Sicherung: bleibt beim Abbruch heil und trägt den alten Stand (%lld)",
                   static_cast<long long>(gold_of(after))),
           after != nullptr && after->gold == g);

    // The parent folders do not exist, so the backup copy cannot be written and the service has to
    // admit it.
    save->set_backup_path(run.env.user_dir / "gibt_es_nicht" / "tiefer" / "save.bak.json");
    save->write_now();
    _check(c, "Sicherung: gescheiterte Kopie wird gemeldet", !save->letzte_sicherung_ok());
    // With the good path back, one more write shows that the failure report is cleared and does
    // not stick.
    save->set_backup_path(backup);
    save->write_now();
    _check(c, "Sicherung: gelungene Kopie meldet sich als gelungen", save->letzte_sicherung_ok());

    // Now no source is left to recover from, and the load must answer with a plain failure.
    write_text(main, "{ auch kaputt");
    write_text(backup, "{ auch kaputt");
    const bool refused = load() == nullptr;
    _check(c, "Sicherung: beide kaputt → sauberes Nein statt Absturz", refused);
}

// ---- Settings ------------------------------------------------------------------------------------

void _check_einstellungen(SelftestRun& run) {
    // First writes a value and finds it again in the file, then lets a write fail and checks that
    // the change still counts as unsaved.
    ToolContext& c = run.c;
    services::Settings* settings = run.env.settings;
    if (settings == nullptr) {
        _check(c, "Einstellungen: der Einstellungsdienst ist da", false);
        return;
    }
    settings->use_test_path();
    const fs::path file = settings->path();
    // An earlier run's file must not pass for this write.
    remove_files({file, settings->tmp_path(), settings->backup_path()});
    settings->set_value(services::SettingsKeys::AUDIO_SFX, 0.33);
    const bool flushed = settings->flush();
    const std::optional<std::string> text = read_text(file);
    const services::SettingsParse parsed = text ? services::parse_settings(*text) : services::SettingsParse{};
    _check(c, "Einstellungen: Datei geschrieben und lesbar", flushed && parsed.ok);

    // Stays at -1 if the section, the key or the number is missing, so the message shows that
    // nothing usable was found.
    double value = -1.0;
    if (parsed.ok) {
        const auto section = parsed.doc.sections.find(services::Settings::SECTION);
        if (section != parsed.doc.sections.end()) {
            const auto it = section->second.find(services::SettingsKeys::AUDIO_SFX);
            // Testing the held type first keeps std::get from throwing when the file stores the
            // value as another type.
            if (it != section->second.end() && std::holds_alternative<double>(it->second))
                value = std::get<double>(it->second);
        }
    }
    // The value has been through text, so it is compared with a tolerance of 0.001 and not for
    // equality.
    _check(c, strf("Einstellungen: der Wert steht drin (%g)", value), parsed.ok && std::abs(value - 0.33) <= 0.001);

    // The folder does not exist, so the flush must fail. Its answer is not used; what counts is
    // that the settings stay dirty and a later flush can still save 0.77.
    settings->use_test_path(run.env.user_dir / "gibt_es_nicht" / "tiefer" / "x.cfg");
    settings->set_value(services::SettingsKeys::AUDIO_SFX, 0.77);
    settings->flush();
    _check(c, "Einstellungen: fehlgeschlagenes Schreiben verschluckt die Änderung nicht", settings->is_dirty());

    // The path returns to the test file before the reset, so the service does not go on with the
    // missing folder.
    settings->use_test_path();
    settings->reset();
}

// ---- Weapon colours ------------------------------------------------------------------------------

void _check_waffenstufen(SelftestRun& run) {
    ToolContext& c = run.c;
    if (!run.env.weapon_colours) {
        skip_not_built(c, "Waffenstufen", "the fighter's weapon colours");
        return;
    }
    const WeaponColours& w = *run.env.weapon_colours;
    const sim::Json& balance = c.sim.core().d.balance();
    // Stays null when the balance table lacks the materials list; the tier count is then 0 and the
    // first check fails.
    const sim::Json* materials = nullptr;
    if (balance.contains("equipment") && balance["equipment"].is_object() &&
        balance["equipment"].contains("materials") && balance["equipment"]["materials"].is_array())
        materials = &balance["equipment"]["materials"];
    const int tiers = materials != nullptr ? static_cast<int>(materials->size()) : 0;
    const int colours = static_cast<int>(w.list.size());
    // Requiring at least one colour keeps an empty list and an empty table from passing as 0
    // equals 0.
    _check(c, strf("Waffe: eine Farbe je Materialstufe (%d Farben, %d Stufen)", colours, tiers),
           colours == tiers && colours > 0);

    // Colours are compared in lower case, so #FFAA00 and #ffaa00 count as one. Two tiers that
    // share a colour make the set smaller than the list.
    std::set<std::string> different;
    for (int t = 0; t < colours; ++t) different.insert(lower(w.colour_of(t)));
    _check(c, strf("Waffe: alle Stufen unterscheidbar (%d von %d Farben verschieden)",
                   static_cast<int>(different.size()), colours),
           colours > 0 && static_cast<int>(different.size()) == colours);
    // Tiers outside the list must be clamped to its ends: 99 to the last colour and, below, -3 to
    // the first. Testing colours first also keeps back() and front() away from an empty list,
    // where they are undefined.
    _check(c, "Waffe: Stufe über dem Deckel fällt auf die höchste zurück",
           colours > 0 && lower(w.colour_of(99)) == lower(w.list.back()));
    _check(c, "Waffe: negative Stufe fällt auf die unterste zurück",
           colours > 0 && lower(w.colour_of(-3)) == lower(w.list.front()));

    if (!run.env.source_root) return;  // the drawing's source is only in the source tree
    const std::optional<std::string> text = source_text(*run.env.source_root, "fighter");
    // If the source text cannot be found, this counts as a failure and not as a skip.
    _check(c, "Waffe: die Stufe erreicht auch den Angriffseffekt", text && weapon_tier_reaches_effect(*text));
}

}  // namespace qv::tools
