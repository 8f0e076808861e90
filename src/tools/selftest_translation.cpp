// The headless runner's steps of the translation, number-format and toast
// source checks.
#include <fstream>
#include <sstream>

#include "tools/check_harness.h"
#include "tools/selftest.h"
#include "tools/translation_checks.h"

namespace qv::tools {

namespace {

constexpr const char* TRANSLATION = "the translation checks";
constexpr const char* NUMBERS = "the number-format checks";

// All four members must be set, because both number steps hand over the whole struct; a single
// absent one makes the step report itself as not built.
bool numbers_ready(const NumberTexts& n) { return n.tausender && n.prozent && n.language && n.set_language; }

}  // namespace

// The catalogue is tested before it is dereferenced. The source root is passed on as it stands,
// set or not, so the check itself has to cope with a run that has no tree.
void step_chronik_texte(SelftestRun& run) {
    if (!run.env.catalogue) return skip_not_built(run.c, "Chronik", TRANSLATION);
    _check_chronik_texte(run.c, *run.env.catalogue, run.env.source_root);
}

void step_uebersetzung_im_bau(SelftestRun& run) {
    if (!run.env.catalogue) return skip_not_built(run.c, "Übersetzung", TRANSLATION);
    _pruefe_uebersetzung(run.c, *run.env.catalogue);
}

void step_chronik_uebersetzt(SelftestRun& run) {
    if (!run.env.catalogue) return skip_not_built(run.c, "Chronik übersetzt", TRANSLATION);
    // The catalogue file of the tree, else the one beside the compiled
    // catalogues in the package (none: the loaded languages are checked).
    const std::filesystem::path file = (run.env.source_root ? *run.env.source_root : run.c.package_root) / "data" / "i18n.csv";
    // Stays unset when the file cannot be opened. A file that opens but holds nothing gives a set,
    // empty string, so the check can tell the two cases apart.
    std::optional<std::string> table;
    // Binary mode keeps the line endings exactly as they are on disk on every platform.
    if (std::ifstream in(file, std::ios::binary); in) {
        std::ostringstream s;
        s << in.rdbuf();
        table = s.str();
    }
    _check_chronik_uebersetzt(run.c, *run.env.catalogue, table);
}

void step_prozent(SelftestRun& run) {
    if (!numbers_ready(run.env.numbers)) return skip_not_built(run.c, "Prozent", NUMBERS);
    _check_prozent_luegt_nicht(run.c, run.env.numbers);
}

void step_zahlen_einheitlich(SelftestRun& run) {
    if (!numbers_ready(run.env.numbers)) return skip_not_built(run.c, "Zahlen einheitlich", NUMBERS);
    _check_zahlen_einheitlich(run.c, run.env.numbers, run.env.source_root);
}

// The check itself comes in through the environment, so an unset one is reported as not built
// instead of being called.
void step_toast_quellen(SelftestRun& run) {
    if (!run.env.toast_source_check) return skip_not_built(run.c, "Meldeband", "the text-fit checks");
    run.env.toast_source_check(run.c);
}

}  // namespace qv::tools
