#include "view/assets.h"

#include <QFile>

#include <map>
#include <system_error>

namespace qv::view {

namespace {
std::filesystem::path& root_path() {
    static std::filesystem::path p;
    return p;
}
std::map<std::string, bool>& exists_cache() {
    static std::map<std::string, bool> cache;
    return cache;
}
}  // namespace

void Assets::set_root(const std::filesystem::path& root) {
    root_path() = root;
    forget();
}

const std::filesystem::path& Assets::root() { return root_path(); }

bool Assets::exists(const std::string& path) {
    auto& cache = exists_cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::error_code ec;
    const bool yes = std::filesystem::is_regular_file(root_path() / path, ec);
    cache.emplace(path, yes);
    return yes;
}

Texture Assets::load(const std::string& path) {
    if (!exists(path)) return nullptr;
    QImage img(QString::fromStdString((root_path() / path).string()));
    if (img.isNull()) return nullptr;
    // Premultiplied, the painter's own format: drawn without conversion.
    if (img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return std::make_shared<const QImage>(std::move(img));
}

std::optional<std::string> Assets::read_text(const std::string& path) {
    constexpr qint64 MAX_BYTES = 4 << 20;
    if (!exists(path)) return std::nullopt;
    QFile f(QString::fromStdString((root_path() / path).string()));
    if (!f.open(QIODevice::ReadOnly) || f.size() > MAX_BYTES) return std::nullopt;
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::size_t Assets::known_count() { return exists_cache().size(); }

void Assets::forget() { exists_cache().clear(); }

}  // namespace qv::view
