// Damaged and hostile files for the tests of the user folder's readers: JSON
// nested far deeper than any reader takes, and what a rescue left behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

// `{"<key>":{"<key>":...1...}}` nested `depth` records deep.
inline std::string deep_records(const std::string& key, int depth) {
    std::string s;
    s.reserve(static_cast<std::size_t>(depth) * (key.size() + 5) + 1);
    for (int i = 0; i < depth; ++i) s += "{\"" + key + "\":";
    s += "1";
    s.append(static_cast<std::size_t>(depth), '}');
    return s;
}

// The rescue copies of `name` in `dir` ("<name>.unladbar-...").
inline std::vector<std::filesystem::path> rescue_files(const std::filesystem::path& dir, const std::string& name) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(name + ".unladbar-", 0) == 0) out.push_back(e.path());
    return out;
}

}  // namespace qv::test
