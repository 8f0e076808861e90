// Where the baker writes: PNG and text files under the output folder, each
// listed with its SHA-256 in the manifest, and beside each its import
// description "<file>.import" (the step that made it, its seed and the
// file's hash), so that a description left without its file can be found.
#pragma once

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qv::bake {

class Output {
public:
    explicit Output(std::filesystem::path root) : root_(std::move(root)) {}
    // Both return false (and note the error) when the file cannot be written.
    bool png(const std::string& rel, const QImage& image);
    bool text(const std::string& rel, const std::string& content);
    // The step the following files come from and the seed it paints with
    // (0: its seeds come from the names it paints).
    void set_generator(std::string name, uint64_t seed = 0) {
        generator_ = std::move(name);
        seed_ = seed;
    }
    // The import description of a baked file, as written beside it.
    static std::string import_description(const std::string& generator, uint64_t seed, const std::string& sha256);
    // Any other file (sounds), as given.
    bool file(const std::string& rel, const QByteArray& bytes) { return write(rel, bytes); }
    // The files an earlier bake listed in its manifest (read before this
    // bake writes): those not written again are deleted by finish(), each
    // with its description. Files the manifest never listed stay.
    void set_previous(std::vector<std::string> rels) { previous_ = std::move(rels); }
    static std::vector<std::string> listed_files(const std::filesystem::path& manifest);
    // manifest.json: every file with its hash and size, and the named lists;
    // then the earlier bake's files that are gone from it are deleted.
    bool finish(const std::map<std::string, std::vector<std::string>>& lists);
    std::size_t deleted() const { return deleted_; }
    int errors() const { return errors_; }
    std::size_t count() const { return files_.size(); }
    uint64_t bytes() const { return bytes_; }

private:
    bool write(const std::string& rel, const QByteArray& bytes);
    std::filesystem::path root_;
    std::string generator_ = "bake";
    uint64_t seed_ = 0;
    void delete_gone();
    std::map<std::string, std::string> files_;  // path -> sha256
    std::vector<std::string> previous_;
    std::size_t deleted_ = 0;
    uint64_t bytes_ = 0;
    int errors_ = 0;
};

}  // namespace qv::bake
