/*
 * Writes the baked files to disk, remembers their hashes, and at the end turns that record into
 * the manifest and clears out what an earlier bake left behind. png() and text() reduce their
 * input to bytes for write(), which fills files_ and puts the import description beside the file.
 * finish() has to come last: it takes files_ as the complete list of this bake, and delete_gone()
 * removes the previous_ entries missing from it. Write and encoding failures add to errors_, which
 * decides what finish() returns.
 */
#include "output.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageWriter>

#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

namespace qv::bake {

bool Output::write(const std::string& rel, const QByteArray& bytes) {
    const auto path = root_ / rel;
    std::error_code ec;
    // The error code is not looked at because a folder that could not be made leaves the stream
    // below unopened, and that is reported.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    // Closing flushes the buffered bytes, so the check after it also catches a disk that fills up
    // at the last moment.
    out.close();
    if (!out) {
        std::cerr << "bake: cannot write " << path << "\n";
        ++errors_;
        return false;
    }
    const std::string hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    files_[rel] = hash;
    bytes_ += uint64_t(bytes.size());
    // The description beside the file; it is not listed in the manifest.
    const std::string description = import_description(generator_, seed_, hash);
    std::ofstream desc(root_ / (rel + ".import"), std::ios::binary | std::ios::trunc);
    desc << description;
    desc.close();
    if (!desc) {
        std::cerr << "bake: cannot write " << path << ".import\n";
        ++errors_;
        return false;
    }
    return true;
}

// The JSON object sorts its keys and holds nothing but the three arguments, so equal arguments
// give equal text.
std::string Output::import_description(const std::string& generator, uint64_t seed, const std::string& sha256) {
    const nlohmann::json doc = {{"generator", generator}, {"seed", seed}, {"sha256", sha256}};
    return doc.dump(1) + "\n";
}

bool Output::png(const std::string& rel, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Moderate compression keeps the bake quick; the bytes are the same on
    // every run.
    writer.setQuality(60);
    if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) {
        std::cerr << "bake: cannot encode " << rel << "\n";
        ++errors_;
        return false;
    }
    return write(rel, bytes);
}

bool Output::text(const std::string& rel, const std::string& content) {
    return write(rel, QByteArray(content.data(), qsizetype(content.size())));
}

bool Output::finish(const std::map<std::string, std::vector<std::string>>& lists) {
    nlohmann::json files = nlohmann::json::object();
    for (const auto& [path, hash] : files_) files[path] = hash;
    nlohmann::json doc = {{"files", files}, {"lists", lists}};
    const std::string text = doc.dump(1) + "\n";
    std::ofstream out(root_ / "manifest.json", std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        ++errors_;
        return false;
    }
    // Deletion waits until the new manifest is written: if that fails, the earlier files stay.
    delete_gone();
    return errors_ == 0;
}

std::vector<std::string> Output::listed_files(const std::filesystem::path& manifest) {
    std::ifstream in(manifest, std::ios::binary);
    if (!in) return {};
    // Parsing without exceptions turns broken JSON into a discarded value, which is no object, so
    // a damaged manifest gives an empty list just as a missing one does.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> out;
    if (!doc.is_object() || !doc.contains("files") || !doc["files"].is_object()) return out;
    for (const auto& [rel, hash] : doc["files"].items()) out.push_back(rel);
    return out;
}

void Output::delete_gone() {
    namespace fs = std::filesystem;
    for (const std::string& rel : previous_) {
        if (files_.count(rel) != 0) continue;
        // Only plain paths below the folder: a damaged manifest must not
        // reach anything outside it.
        const fs::path p = fs::path(rel).lexically_normal();
        // Normalising has folded the inner dots by now: a/../../x has become ../x and is refused,
        // while a/../b has become b and passes.
        if (rel.empty() || p.is_absolute() || p.has_root_name() || p.empty() || *p.begin() == "..") continue;
        std::error_code ec;
        const bool gone = fs::remove(root_ / p, ec);
        if (ec) {
            std::cerr << "bake: cannot delete " << (root_ / p) << ": " << ec.message() << "\n";
            ++errors_;
            continue;
        }
        fs::remove(root_ / (p.string() + ".import"), ec);
        if (gone) ++deleted_;
        // A folder the bake no longer fills goes with its last file.
        for (fs::path dir = (root_ / p).parent_path(); dir != root_ && dir.string().size() > root_.string().size();
             dir = dir.parent_path()) {
            if (!fs::is_empty(dir, ec) || ec) break;
            fs::remove(dir, ec);
        }
    }
}

}  // namespace qv::bake
