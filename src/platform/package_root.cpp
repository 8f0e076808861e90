/*
 * Locates the package by testing folders for data/. search_package takes the override or the
 * candidates built from the executable's folder, and records each folder it tries. That record is
 * what package_missing_message prints.
 */
#include "platform/package_root.h"

#include <cstdlib>
#include <system_error>

#include "platform/process.h"

namespace qv::platform {

std::vector<std::filesystem::path> package_candidates(const std::filesystem::path& program_dir) {
    namespace fs = std::filesystem;
    // Purely textual: /usr/bin becomes /usr/share/quorvanth without touching the disk.
    std::vector<fs::path> out{(program_dir / ".." / "share" / "quorvanth").lexically_normal(), program_dir};
    std::error_code ec;
    fs::path up = program_dir;
    // The parent of "/" is "/" itself, hence the last test. For /w/build/bin with
    // /w/build/CMakeCache.txt, the first step adds /w/build/package.
    for (int i = 0; i < 4 && up.has_parent_path() && up.parent_path() != up; ++i) {
        up = up.parent_path();
        if (fs::is_regular_file(up / "CMakeCache.txt", ec)) {
            out.push_back(up / "package");
            break;
        }
    }
    return out;
}

PackageSearch search_package(const char* argv0) {
    namespace fs = std::filesystem;
    PackageSearch search;
    std::error_code ec;
    const auto holds_data = [&ec](const fs::path& p) { return fs::is_directory(p / "data", ec); };
    if (const char* env = std::getenv("QV_PACKAGE_ROOT"); env && *env) {
        search.looked.emplace_back(env);
        // The override is final: without data/ in it, root stays empty and no candidate is tried.
        // An empty value counts as unset.
        if (holds_data(env)) search.root = env;
        return search;
    }
    fs::path exe = process_executable(current_pid());
    if (exe.empty() && argv0 && *argv0) exe = fs::absolute(argv0, ec);
    if (exe.empty()) return search;
    for (const fs::path& p : package_candidates(exe.parent_path())) {
        search.looked.push_back(p);
        if (holds_data(p)) {
            search.root = p;
            break;
        }
    }
    return search;
}

std::filesystem::path find_package_root(const char* argv0) { return search_package(argv0).root; }

std::string package_missing_message(const PackageSearch& search) {
    std::string text = "quorvanth: no game package found (a folder holding data/); looked in:";
    for (const auto& p : search.looked) text += "\n  " + p.string();
    // looked is empty only when no executable path was found.
    if (search.looked.empty()) text += " nowhere (the program's own location is unknown)";
    if (std::getenv("QV_PACKAGE_ROOT") == nullptr) text += "\nSet QV_PACKAGE_ROOT to the package folder, or reinstall.";
    return text;
}

}  // namespace qv::platform
