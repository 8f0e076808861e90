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
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    out.close();
    if (!out) {
        std::cerr << "bake: cannot write " << path << "\n";
        ++errors_;
        return false;
    }
    files_[rel] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    bytes_ += uint64_t(bytes.size());
    return true;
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
    return true;
}

}  // namespace qv::bake
