/*
 * Resolves paths against one root folder and reads pictures and text from it. load(),
 * picture_size() and read_text() all ask exists() first, so a path once found missing stays
 * missing until forget() runs. Decoded pictures are not kept here: each load() decodes again and
 * yields an image with a new cache key. A separate map ties such cache keys to lasting keys and is
 * untouched by forget().
 */
#include "view/assets.h"

#include <QFile>
#include <QImageReader>

#include <limits>
#include <map>
#include <unordered_map>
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
std::unordered_map<qint64, qint64>& lasting_keys() {
    static std::unordered_map<qint64, qint64> keys;
    return keys;
}
}  // namespace

qint64 Assets::new_lasting_key() {
    // Rising from the lowest value: below every cache key (those are
    // positive), and in the order they were handed out like cache keys.
    static qint64 last = std::numeric_limits<qint64>::min();
    return ++last;
}

// Copies of a QImage share its cacheKey() until one is modified, so the entry serves them too; a
// modified image gets a new key and no longer matches.
void Assets::set_lasting_key(const QImage& image, qint64 key) { lasting_keys()[image.cacheKey()] = key; }

// Must get the image while it still has the cache key it was registered under; nothing else here
// removes the entry.
void Assets::drop_lasting_key(const QImage& image) { lasting_keys().erase(image.cacheKey()); }

qint64 Assets::lasting_key(const QImage& image) {
    const auto& keys = lasting_keys();
    if (keys.empty()) return image.cacheKey();
    const auto it = keys.find(image.cacheKey());
    return it == keys.end() ? image.cacheKey() : it->second;
}

void Assets::set_root(const std::filesystem::path& root) {
    root_path() = root;
    // The remembered answers were found under the old root and would be wrong for the new one.
    forget();
}

const std::filesystem::path& Assets::root() { return root_path(); }

bool Assets::exists(const std::string& path) {
    auto& cache = exists_cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    // With the error code overload a failing lookup counts as "no" instead of throwing, and that
    // answer is remembered as well.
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

QSize Assets::picture_size(const std::string& path) {
    if (!exists(path)) return {};
    QImageReader reader(QString::fromStdString((root_path() / path).string()));
    const QSize size = reader.size();
    // QSize() is -1 x -1, not 0 x 0, so callers should test isEmpty() or isValid().
    return size.isValid() ? size : QSize();
}

std::optional<std::string> Assets::read_text(const std::string& path) {
    constexpr qint64 MAX_BYTES = 4 << 20;
    if (!exists(path)) return std::nullopt;
    QFile f(QString::fromStdString((root_path() / path).string()));
    // The size is checked before reading, so an oversized file is never pulled into memory;
    // exactly 4,194,304 bytes still pass.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MAX_BYTES) return std::nullopt;
    const QByteArray bytes = f.readAll();
    // The explicit length keeps zero bytes inside the text. An empty file gives an empty string,
    // not nullopt.
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::size_t Assets::known_count() { return exists_cache().size(); }

void Assets::forget() { exists_cache().clear(); }

}  // namespace qv::view
