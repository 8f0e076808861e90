// Data-integrity checks of the headless self-check: which damaged parts of a
// save image a load refuses, what survives a save and a reload, that every
// balance path the code reads exists in the balance file, that no visible
// text uses crypto vocabulary, that no goal lies behind a cap, that the step
// rate and the frame-time cap follow the data, and that any argument makes a
// tool run.
#include <algorithm>
#include <cmath>
#include <regex>

#include "services/save_game.h"
#include "sim/host.h"
#include "tools/check_harness.h"
#include "tools/integrity_scan.h"
#include "tools/selftest.h"
#include "tools/tool_text.h"

namespace qv::tools {

namespace fs = std::filesystem;
using sim::SimCore;
using sim::StateJson;

namespace {

// The containers a load tolerates as a plain number, leaving the field empty.
constexpr const char* TOLERATED[] = {"chronicle", "formation_presets"};

// Entries must be lower case, because crypto_hits() lowers the text before it searches. The match
// is a plain substring search, and a text that holds two of the terms is reported twice.
constexpr const char* CRYPTO_TERMS[] = {"nft", "blockchain", "crypto", "wallet", "airdrop", "web3", "staking", "$orvl"};

bool tolerated(const std::string& key) {
    return std::any_of(std::begin(TOLERATED), std::end(TOLERATED), [&](const char* t) { return key == t; });
}

// Whether the core's field of a tolerated container is empty.
bool field_empty(const SimCore& k, const std::string& key) {
    if (key == "chronicle") return k.chronicle.empty();
    if (key == "formation_presets") return k.formation_presets.empty();
    // A key added to TOLERATED without a branch here ends up at this false, so its check in
    // _check_codex_findings() fails instead of passing unseen.
    return false;
}

// Works on ASCII letters alone. The bytes of a UTF-8 umlaut lie outside A to Z and pass through
// unchanged, so the text stays valid and no locale is involved.
std::string lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

// The set of blanks includes \r, so lines of a file with Windows line ends compare and print
// without it. A line of blanks alone comes back empty.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A number as a goal or a cap reads: whole numbers without a point.
std::string number_text(double v) {
    // The bound of 1e15 keeps the cast within long long. 120.0 reads "120" and 2.5 reads "2.5";
    // infinity and NaN fail isfinite() and go to %g.
    if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15) return strf("%lld", static_cast<long long>(v));
    return strf("%g", v);
}

// The core is returned even when the image is refused, so callers must look at the flag before
// they rely on its state. An image that is not an object counts as refused without reaching
// from_save().
std::unique_ptr<SimCore> loaded_core(sim::SimAPI& sim, const StateJson& image, bool& loaded) {
    auto core = bare_core(sim);
    loaded = image.is_object() && core->from_save(image);
    return core;
}

// The hits of one data file's visible texts: "<file>: „<text>"".
void crypto_hits(const std::string& name, const std::string& text, std::vector<std::string>& hits) {
    // Takes the lowered text for the search and the original for the report, so the message shows
    // the words as they stand in the file.
    const auto hit = [&](const std::string& searched, const std::string& shown) {
        for (const char* term : CRYPTO_TERMS)
            if (searched.find(term) != std::string::npos) hits.push_back(name + ": „" + first_chars(shown, 48) + "\"");
    };
    // CSV rows are searched whole, ids and header included, since there is no key to tell visible
    // columns apart. JSON files are searched in three named fields only.
    if (name.ends_with(".csv")) {
        std::size_t start = 0;
        // The <= lets a start equal to the size through: after a final newline, or in an empty
        // file, substr() yields an empty line, find() returns npos and the break ends the loop.
        while (start <= text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::string line = trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (!line.empty()) hit(lower(line), line);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return;
    }
    // The opening quote belongs to the pattern, so "name" matches but "hero_name" does not. Being
    // static, the expression is compiled once for all files.
    static const std::regex visible(R"re("(?:name|hint|flavour)"\s*:\s*"([^"]*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), visible); it != std::sregex_iterator(); ++it) {
        const std::string value = (*it)[1].str();
        hit(lower(value), value);
    }
}

void crypto_scan(SelftestRun& run) {
    ToolContext& c = run.c;
    const sim::DataSource& data = c.sim.env().data;
    // A folder that cannot be listed becomes an empty list and so ends in the read == 0 branch.
    // Sorting keeps the order of the reported hits the same on every platform.
    std::vector<std::string> names = data.list_dir("data").value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    int read = 0;
    std::vector<std::string> hits;
    for (const std::string& name : names) {
        if (!name.ends_with(".json") && !name.ends_with(".csv")) continue;
        const std::optional<std::string> text = data.read_text("data/" + name);
        if (!text) continue;
        ++read;
        crypto_hits(name, *text, hits);
    }
    if (read == 0) {
        // A packaged build need not carry the raw data; from the sources it must.
        _check(c, "Krypto-Begriffe: nur im Quellstand prüfbar (Rohdaten nicht im Build)", !run.env.source_root);
        return;
    }
    _check(c, strf("Kein Krypto-Begriff in sichtbaren Texten (%d Dateien)", read) + (hits.empty() ? "" : ": " + join(hits)),
           hits.empty());
}

void goal_cap_scan(SelftestRun& run) {
    ToolContext& c = run.c;
    const SimCore& live = c.sim.core();
    // The fallback of 9 applies when the balance data has no such path. The equipment cap comes
    // from the facade's list instead: 20 for each entry, so 6 entries give 120.
    const double honor_cap = live.d.b("honor/scale_cap", 9.0);
    const double equipment_cap = 20.0 * static_cast<double>(c.sim.equipment().size());
    std::vector<std::string> parts;
    for (const sim::Json* a : live.d.achievement_list()) {
        if (a == nullptr || !a->is_object()) continue;
        // A missing or mistyped stat becomes an empty string and is skipped below with the stats
        // that have no cap here.
        const std::string stat = a->contains("stat") && (*a)["stat"].is_string() ? (*a)["stat"].get<std::string>() : "";
        double cap = 0.0;
        if (stat == "honor")
            cap = honor_cap;
        else if (stat == "equipment_total")
            cap = equipment_cap;
        else
            continue;
        const double value = a->contains("value") && (*a)["value"].is_number() ? (*a)["value"].get<double>() : 0.0;
        // A goal equal to the cap can still be reached and passes. With a cap of 9, a goal of 9 is
        // fine and a goal of 10 is listed as "honor 10 > 9"; a goal without a number counts as 0.
        if (value <= cap) continue;
        const std::string id = a->contains("id") && (*a)["id"].is_string() ? (*a)["id"].get<std::string>() : "?";
        parts.push_back(strf("%s (%s %s > %s)", id.c_str(), stat.c_str(), number_text(value).c_str(),
                             number_text(cap).c_str()));
    }
    _check(c, "Kein Ziel liegt hinter einer Obergrenze" + (parts.empty() ? std::string() : ": " + join(parts)),
           parts.empty());
}

}  // namespace

void _check_codex_findings(SelftestRun& run) {
    ToolContext& c = run.c;
    // Without a usable image the checks run on an empty object. No containers are found then, and
    // the first check fails in place of a crash.
    const StateJson raw = run.image && run.image->is_object() ? *run.image : StateJson::object();

    // Finding 2: every container of the image, each replaced by a number.
    std::vector<std::string> keys;
    for (const auto& [key, value] : raw.items())
        if (value.is_array() || value.is_object()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    _check(c, strf("Fund 2: Behälter im Spielstand gefunden (%d: %s)", static_cast<int>(keys.size()), join(keys).c_str()),
           keys.size() >= 4);
    int refused = 0;
    std::vector<std::string> parts;
    for (const std::string& key : keys) {
        StateJson copy = raw;
        // Just one container is damaged in each copy, so a load that goes through can be pinned on
        // that key.
        copy[key] = 0.0;
        bool loaded = false;
        const auto k = loaded_core(c.sim, copy, loaded);
        // A tolerated container has to meet both halves: the load succeeds and the field comes out
        // empty. For the others, a successful load is itself the error.
        if (tolerated(key)) {
            if (!loaded || !field_empty(*k, key)) parts.push_back(key + " geduldet, aber nicht leer/geladen");
        } else if (loaded) {
            parts.push_back(key + " durchgelassen");
        } else {
            ++refused;
        }
    }
    // The 2 is the length of TOLERATED and has to change with it. With 12 containers at least 10
    // must be refused; a tolerated key that is absent from the image only raises that count
    // relative to the list.
    _check(c,
           strf("Fund 2: Behälter als Zahl — %d abgelehnt, %d geduldet", refused, 2) +
               (parts.empty() ? "" : " — FALSCH: " + join(parts)),
           parts.empty() && refused >= static_cast<int>(keys.size()) - 2);

    // Finding 4: a damaged foe survives a save and a load as it was.
    bool s_loaded = false;
    const auto s = loaded_core(c.sim, raw, s_loaded);
    if (s_loaded) {
        // Running on for 20 seconds gives the core a chance to have a foe on the field when the
        // image holds none.
        s->fast_forward(20.0);
        if (!s->foes.empty()) {
            // Written past the core's own methods, so stat_inputs_changed() has to follow, as it
            // does after the writes to honor, level and dojo_levels below.
            s->foes[0].hp = 1.0;
            s->stat_inputs_changed();
        }
    }
    // Taken after the foe was damaged. The checks for findings 4 and 3 both load from this one
    // image, so it must not be built earlier.
    const StateJson image = s_loaded ? s->to_save() : StateJson::object();
    bool d_loaded = false;
    const auto d = loaded_core(c.sim, image, d_loaded);
    _check(c, "Fund 4: Gegner überleben Speichern", s_loaded && d_loaded && d->foes.size() == s->foes.size());
    const int s_foes = s_loaded ? static_cast<int>(s->foes.size()) : 0;
    // Needed beside the size comparison above, which would also pass with 0 foes on both sides.
    _check(c, strf("Fund 4: der Prüfstand hat überhaupt einen Gegner (%d)", s_foes), s_foes > 0);
    if (s_foes > 0) {
        // -1 marks that there was no foe to read. It fails the check below, as its distance to 1.0
        // is 2.
        const double hp = d_loaded && !d->foes.empty() ? d->foes[0].hp : -1.0;
        _check(c, strf("Fund 4: angeschlagener Gegner bleibt angeschlagen (%.3f)", hp), std::abs(hp - 1.0) <= 0.001);
    }

    // Finding 3: the random state travels with the save.
    bool a_loaded = false, b_loaded = false;
    const auto a = loaded_core(c.sim, image, a_loaded);
    const auto b = loaded_core(c.sim, image, b_loaded);
    if (a_loaded && b_loaded) {
        // Both cores run the same span from the same image, so any difference in gold or kills
        // afterwards means that something the simulation depends on was not restored alike.
        a->fast_forward(120.0);
        b->fast_forward(120.0);
    }
    // Checked on its own, because two cores that both fell back to one default state would still
    // agree with each other in the comparison below.
    _check(c, "Fund 3: Zufallszustand wandert mit", image.is_object() && image.contains("rng_state"));
    _check(c, "Fund 3: Fortsetzung bleibt gleich", a_loaded && b_loaded && a->gold == b->gold && a->kills == b->kills);

    // Finding 9: the running step rate is the data's.
    _check(c, "Fund 9: Taktrate stimmt mit balance.json überein",
           std::abs(c.sim.tick_hz() - c.sim.core().d.b("tick/hz", 20.0)) <= 0.001);

    _check_balance_pfade_existieren(run);
    _check_ziele_zaehlen_auf_echten_feldern(run);

    // Findings 6 to 8: rewards, experience and dojo costs at extreme values.
    bool g_loaded = false;
    const auto g = loaded_core(c.sim, raw, g_loaded);
    // Starts from the load result, so a refused image fails the check although the loop never ran.
    // The costs flag further down works the same way.
    bool rewards = g_loaded;
    if (g_loaded) {
        // Honor must be set before the wave spawns, so that the new foes are made at that level.
        // Arithmetic that runs over would show as a negative reward or a non-finite hp.
        g->honor = 60;
        g->stat_inputs_changed();
        g->_spawn_wave();
        for (const auto& foe : g->foes) rewards = rewards && foe.gold >= 0 && foe.xp >= 0 && std::isfinite(foe.hp);
    }
    _check(c, "Fund 6: keine negativen Belohnungen bei Ehre 60", rewards);
    bool xp = false;
    if (g_loaded && !g->party.empty()) {
        g->party[0].level = 200;
        g->stat_inputs_changed();
        xp = g->xp_needed(g->party[0]) > 0;
    }
    _check(c, "Fund 7: XP-Bedarf bleibt positiv bei Stufe 200", xp);
    bool costs = g_loaded;
    if (g_loaded) {
        for (const std::string& id : g->d.dojo_building_ids()) {
            // The levels add up from pass to pass: after the last building all of them stand at
            // 60, and the snapshot covers every mix on the way. A cost of 0 passes.
            g->dojo_levels[id] = 60;
            g->stat_inputs_changed();
            for (const auto& [building, entry] : g->dojo_snapshot()) costs = costs && entry.next_cost >= 0;
        }
    }
    _check(c, "Fund 8: Dojo-Kosten bleiben positiv bei Stufe 60", costs);

    crypto_scan(run);
    goal_cap_scan(run);
}

void _check_balance_pfade_existieren(SelftestRun& run) {
    ToolContext& c = run.c;
    if (!run.env.source_root) return;  // a packaged build has no sources: nothing printed
    const std::optional<std::string> text = c.sim.env().data.read_text("data/balance.json");
    // With false as third argument the parser does not throw; broken text gives a discarded value.
    // That is no object, so a missing and a malformed file take the same failing branch.
    const sim::Json parsed = text ? sim::Json::parse(*text, nullptr, false) : sim::Json();
    if (!parsed.is_object()) {
        _check(c, "Balance: balance.json ist lesbar", false);
        return;
    }
    // Collects the balance paths from the source text itself, so a newly written read is covered
    // without a list to maintain here.
    const BalanceReadScan scan = scan_balance_reads(*run.env.source_root);
    const int paths = static_cast<int>(scan.paths.size());
    // The lower bounds guard against a scan that finds nothing, since an empty list of paths would
    // have nothing missing and would pass the last check.
    _check(c, strf("Balance: Pfade im Quelltext gefunden (%d in %d Dateien)", paths, scan.files),
           paths >= 10 && scan.files >= 1);
    _check(c, strf("Balance: zusammengesetzte Pfade gefunden (%d), aufgeloest (%d)", scan.composed, scan.resolved),
           scan.composed >= 1 && scan.resolved >= 1);
    _check(c,
           strf("Balance: %d zusammengesetzte Pfade unaufgeloest", static_cast<int>(scan.unresolved.size())) +
               (scan.unresolved.empty() ? "" : " — " + join(scan.unresolved)),
           scan.unresolved.empty());
    // Too few paths already failed above, and a comparison on so thin a list would print a
    // misleading success.
    if (paths < 10) return;
    const std::vector<std::string> missing = missing_balance_paths(scan.paths, *text);
    _check(c,
           strf("Balance: alle %d gelesenen Pfade stehen in balance.json", paths) +
               (missing.empty() ? "" : strf(" — FEHLEN (%d): ", static_cast<int>(missing.size())) + join(missing)),
           missing.empty());
}

void _check_takt_deckel(SelftestRun& run) {
    ToolContext& c = run.c;
    // The fallback of -1 makes an absent entry visible, because the check wants a value above 0.
    const double data = c.sim.core().d.b("tick/max_catchup_seconds", -1.0);
    _check(c, strf("Takt: der Nachhol-Deckel steht in den Daten (%.2f s)", data), data > 0.0);
    // The cap may not drop below one step, or no step would ever fit. With a step of 0.05 s, data
    // of 0.02 gives 0.05 and data of 0.25 stays 0.25.
    const double expected = std::max(c.sim.tick_dt(), data);
    _check(c, strf("Takt: der laufende Deckel folgt den Daten (%.2f gegen %.2f)", c.sim.max_catchup(), expected),
           std::abs(c.sim.max_catchup() - expected) <= 0.0001);
}

void _check_kein_werkzeug_schreibt(SelftestRun& run) {
    ToolContext& c = run.c;
    using services::SaveGame;
    // A made-up flag is used on purpose: the rule has to hold for any argument and not just for
    // those on a list.
    _check(c, "Werkzeuglauf: eine Flagge macht den Lauf zum Werkzeug", SaveGame::ist_werkzeuglauf({"--irgendwas"}));
    _check(c, "Werkzeuglauf: ein Start ohne Argumente ist ein echtes Spiel", !SaveGame::ist_werkzeuglauf({}));
    // Empty in a packaged build, but also when the source file cannot be read. The check in the
    // branch below passes in the first case and fails in the second.
    const std::optional<std::string> root = run.env.source_root ? root_source_text(*run.env.source_root) : std::nullopt;
    if (!root) {
        _check(c, "Werkzeuglauf: Flaggenliste nur im Quellstand prüfbar (Bytecode im Build)", !run.env.source_root);
        return;
    }
    const std::vector<std::string> flags = flag_literals(*root);
    // Fewer than 5 flags means the search itself went wrong. Going on would let an almost empty
    // list pass as proof.
    if (flags.size() < 5) {
        _check(c, strf("Werkzeuglauf: BLIND — nur %d Flaggen gefunden", static_cast<int>(flags.size())), false);
        return;
    }
    std::vector<std::string> not_tool;
    for (const std::string& f : flags)
        if (!SaveGame::ist_werkzeuglauf({f})) not_tool.push_back(f);
    _check(c,
           strf("Werkzeuglauf: jede der %d Flaggen gilt als Werkzeug", static_cast<int>(flags.size())) +
               (not_tool.empty() ? "" : " — NICHT: " + join(not_tool)),
           not_tool.empty());
    // Looks through the sources for another place that keeps its own list of flags, which could
    // drift away from the rule checked above.
    const FlagListScan lists = scan_second_flag_lists(*run.env.source_root);
    if (lists.files == 0) {
        _check(c, "Werkzeuglauf: BLIND — keine Quelldatei gefunden", false);
        return;
    }
    // Shows at most three offenders, and min() keeps the end iterator inside the vector when there
    // are fewer. The check itself still judges the full list.
    std::vector<std::string> shown(lists.offenders.begin(),
                                   lists.offenders.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, lists.offenders.size())));
    _check(c,
           strf("Werkzeuglauf: keine zweite Flaggenliste (%d Dateien)", lists.files) +
               (shown.empty() ? "" : " — " + join(shown, " | ")),
           lists.offenders.empty());
}

}  // namespace qv::tools
