// Build step: compiles the catalogue file into one catalogue per language
// (<out>/en.json, <out>/de.json), read through the same reader as the game.
// Usage: quorvanth-catalogues <i18n.csv> <out folder>. A malformed file
// stops the build with its reason.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "services/translations.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using qv::services::Translations;
    if (argc != 3) {
        std::cerr << "usage: quorvanth-catalogues <i18n.csv> <out folder>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "quorvanth-catalogues: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    const auto rows = Translations::parse(text.str(), &why);
    if (!rows) {
        std::cerr << "quorvanth-catalogues: " << argv[1] << ": " << why << "\n";
        return 1;
    }
    const fs::path out_dir = argv[2];
    std::error_code ec;
    fs::create_directories(out_dir, ec);
    for (std::string_view language : Translations::COMPILED_LANGUAGES) {
        const fs::path file = out_dir / (std::string(language) + ".json");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << Translations::compile(*rows, language);
        if (!out) {
            std::cerr << "quorvanth-catalogues: cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
