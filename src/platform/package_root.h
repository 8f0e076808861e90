// Finding the game package (data/, baked assets/, fonts/) from the running
// program's own location.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::platform {

// Where the package (data/, baked assets/, fonts/) is looked for, in order,
// for a program in program_dir: ../share/quorvanth (an installed program),
// the folder itself (a copied package beside the binary), then the build
// tree it sits in (the nearest of the next four folders up that holds
// CMakeCache.txt, and there package/). No path of the build is compiled in,
// so a program that was moved finds the package it was moved with or none.
std::vector<std::filesystem::path> package_candidates(const std::filesystem::path& program_dir);

struct PackageSearch {
    std::filesystem::path root;                // empty when none was found
    std::vector<std::filesystem::path> looked; // every folder tried, in order
};

// QV_PACKAGE_ROOT when it is set, else the first candidate that holds
// data/, beside the running executable (argv0 when the system cannot name it).
PackageSearch search_package(const char* argv0);
// The same root; empty when no package was found.
std::filesystem::path find_package_root(const char* argv0);
// "quorvanth: no game package found; looked in: ..." for a search that found none.
std::string package_missing_message(const PackageSearch& search);

}  // namespace qv::platform
