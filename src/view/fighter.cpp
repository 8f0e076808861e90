#include "view/fighter.h"

#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <tuple>
#include <unordered_map>

#include "sim/stable_hash.h"
#include "view/assets.h"
#include "view/ease.h"
#include "view/image_ops.h"
#include "view/tint_cache.h"
#include "view/tuple_hash.h"
#include "services/cosmetics.h"

namespace qv::view {

const std::array<std::string_view, 5> Fighter::FX_CLASSES = {"klinge", "speer", "bogen", "waechter",
                                                             "magier"};
const std::array<const char*, 5> Fighter::WAFFEN_FARBEN = {"8a6a44", "9aa0a6", "cfd6dd", "e8eef5",
                                                           "f4d97a"};
const std::map<std::string, double, std::less<>> Fighter::FILL_JE = {
    {"orvellin", 0.8889},     {"brellig", 0.8889},      {"boss_holz", 0.3945},
    {"boss_eisen", 0.7148},   {"boss_silber", 0.6914},  {"boss_gold", 0.7148},
    {"boss_meister", 0.6836}};
const std::map<std::string, double, std::less<>> Fighter::RECHTS_JE = {
    {"boss_holz", 0.3945}, {"boss_eisen", 0.3828}, {"boss_silber", 0.4004},
    {"boss_gold", 0.3906}, {"boss_meister", 0.4395}};
const std::map<std::string, double, std::less<>> Fighter::OBEN_JE = {
    {"boss_holz", 0.4219}, {"boss_eisen", 0.2129}, {"boss_silber", 0.1484},
    {"boss_gold", 0.1328}, {"boss_meister", 0.0801}};
const std::map<std::string, WalkBounds, std::less<>> Fighter::ORIGINAL_WALK_BOUNDS = {
    {"brellig", {412.0, {{{67, 478}, {66, 477}, {67, 477}, {65, 478}, {65, 478}, {65, 478}}}}},
    {"tessul", {329.5, {{{178, 480}, {123, 480}, {104, 480}, {217, 480}, {182, 480}, {121, 480}}}}},
    {"yorra_quor", {309.0, {{{169, 480}, {167, 481}, {174, 469}, {173, 480}, {169, 480}, {181, 468}}}}},
    {"zintel", {205.5, {{{35, 241}, {34, 239}, {35, 241}, {35, 241}, {35, 240}, {35, 240}}}}},
    {"gloamix", {198.0, {{{43, 241}, {43, 241}, {43, 241}, {43, 241}, {42, 241}, {42, 241}}}}}};
const std::array<int, 10> Fighter::ORIGINAL_WALK_SEQUENCE = {0, 0, 1, 2, 2, 3, 3, 4, 5, 5};

namespace {

// A kept strip: its file, mirrored or not, and the frame side it was scaled to
// (0: as baked). Keyed by the file, so the states that fall back to one file
// (the attack variants of a foe) and every hero showing one skin share it.
using StripKey = std::tuple<std::string, bool, int>;

// Past its budget (fighter.h) a kept picture drawn longest ago goes and is
// made again when it is next needed; one drawn in the current pass stays.
constexpr std::size_t HALO_BUDGET = Fighter::HALO_BUDGET;
constexpr std::size_t WHITE_BUDGET = Fighter::WHITE_BUDGET;
constexpr std::size_t RIM_BUDGET = Fighter::RIM_BUDGET;

struct StripEntry {
    Texture tex;
    int64_t used = 0;       // frame number of the last draw
    int original_side = 0;  // the baked frame side
};

// A copy's key in a CopyCache: the source's lasting key and three numbers.
using CopyCacheKey = std::tuple<qint64, int, int, int>;

struct Caches {
    std::map<StripKey, StripEntry> strips;
    std::size_t strip_bytes = 0;
    // The file each (sprite, state) is drawn from; empty: none, drawn procedurally.
    std::unordered_map<std::tuple<std::string, std::string>, std::string, TupleHash> strip_files;
    std::map<std::string, std::pair<double, int>> step_fraction;  // fraction, baked walk frame side
    std::map<std::string, Texture> masks;
    std::map<std::string, int> baked_sides;  // strip file -> its frame side (from its header)
    // The lasting key and size of each strip made so far (Assets::lasting_key):
    // a strip decoded again keeps its copies and its scaled frames elsewhere,
    // and a figure whose composed frame the canvas still holds is drawn
    // without decoding its strip.
    std::unordered_map<StripKey, Fighter::StripShape, TupleHash> lasting;
    // The lasting key of each composed halo and frame (halo key, tint).
    std::unordered_map<std::tuple<CopyCacheKey, int, int, int>, qint64, TupleHash> stacks;
    double sprint = 1.7;
    int64_t frame = 0;
    std::size_t strips_made = 0;  // decoded or flipped
};

Caches& caches() {
    static Caches c;
    return c;
}

// A cache of copies keyed by the source picture (its lasting key first) and
// three numbers of the copy's own, bounded by COPY_CACHE_MAX entries and by
// bytes; past either the one used longest ago goes, past the bytes never one
// used in the current pass (the newest always stays). An evicted copy is retired
// instead of released: a frame that already queued it keeps it until that
// frame is shown; retired copies are released two frames later.
class CopyCache {
public:
    using Key = CopyCacheKey;
    explicit CopyCache(std::size_t budget) : budget_(budget) {}

    Texture get(const Texture& src, QImage (*make)(const QImage&)) {
        return get(src, {Assets::lasting_key(*src), 0, 0, 0}, [&] { return make(*src); });
    }
    template <class Make>
    Texture get(const Texture& src, const Key& key, Make make) {
        const int64_t now = caches().frame;
        if (auto it = entries_.find(key); it != entries_.end()) {
            it->second.used = now;
            return it->second.tex;
        }
        auto copy = std::make_shared<const QImage>(make());
        if (copy->isNull()) return src;
        ++made_;
        const std::size_t size = std::size_t(copy->sizeInBytes());
        while (!entries_.empty() && int(entries_.size()) + 1 > Fighter::COPY_CACHE_MAX) evict(least_used());
        while (!entries_.empty() && bytes_ + size > budget_) {
            const auto lru = least_used();
            if (lru->second.used >= now) break;  // all drawn in this pass
            evict(lru);
        }
        // A copy made again for the same key has the same pixels: it keeps
        // the lasting key of the first, so its scaled frames still serve.
        auto lasting = lasting_.try_emplace(key, 0).first;
        if (lasting->second == 0) lasting->second = Assets::new_lasting_key();
        Assets::set_lasting_key(*copy, lasting->second);
        entries_.emplace(key, Entry{copy, now});
        bytes_ += size;
        return copy;
    }
    // The lasting key a copy of this key was given when it was first made
    // (its scaled frames are known by it), whether or not it is still kept.
    std::optional<qint64> lasting_of(const Key& key) const {
        const auto it = lasting_.find(key);
        if (it == lasting_.end() || it->second == 0) return std::nullopt;
        return it->second;
    }
    // Lets go of every copy not used in the last `frames` passes.
    void drop_unused(int64_t frames) {
        const int64_t now = caches().frame;
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->second.used < now - frames ? evict(it) : std::next(it);
    }
    void release_retired() {
        const int64_t now = caches().frame;
        std::erase_if(retired_, [now](const auto& r) { return r.second < now - 1; });
    }
    std::size_t retired() const { return retired_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t made() const { return made_; }
    void clear() {
        for (const auto& [key, entry] : entries_) Assets::drop_lasting_key(*entry.tex);
        entries_.clear();
        retired_.clear();
        lasting_.clear();
        bytes_ = 0;
    }

private:
    struct Entry {
        Texture tex;
        int64_t used = 0;
    };
    using Map = std::map<Key, Entry>;
    Map::iterator least_used() {
        auto lru = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.used < lru->second.used) lru = it;
        return lru;
    }
    Map::iterator evict(Map::iterator it) {
        release_retired();
        bytes_ -= std::size_t(it->second.tex->sizeInBytes());
        Assets::drop_lasting_key(*it->second.tex);
        retired_.emplace_back(it->second.tex, caches().frame);
        return entries_.erase(it);
    }
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::size_t made_ = 0;
    Map entries_;
    std::vector<std::pair<Texture, int64_t>> retired_;
    // The lasting key each copy's pixels were given, kept after the copy
    // goes (a few numbers per frame and shift of a strip).
    std::map<Key, qint64> lasting_;
};

CopyCache& rim_cache() {
    static CopyCache c(RIM_BUDGET);
    return c;
}
CopyCache& white_cache() {
    static CopyCache c(WHITE_BUDGET);
    return c;
}
CopyCache& halo_cache() {
    static CopyCache c(HALO_BUDGET);
    return c;
}

// Takes a strip out of the cache. Its copies stay: they are keyed by the
// strip's lasting key, which its next decode gets again.
std::map<StripKey, StripEntry>::iterator drop_strip(std::map<StripKey, StripEntry>::iterator it) {
    Caches& c = caches();
    if (it->second.tex) {
        c.strip_bytes -= std::size_t(it->second.tex->sizeInBytes());
        Assets::drop_lasting_key(*it->second.tex);
    }
    return c.strips.erase(it);
}

bool starts_with(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }

bool is_attack_state(const std::string& state) {
    return state == "attack" || starts_with(state, "attack_") || starts_with(state, "cast_") ||
           state == "channel" || state == "ground_spell";
}

std::string strip_path(const std::string& sprite, const std::string& state) {
    return std::string(Fighter::SPRITE_DIR) + sprite + "_" + state + ".png";
}

double program_seconds() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.elapsed()) * 0.001;
}

int positive_mod(int64_t v, int n) { return int(((v % n) + n) % n); }

Color glow_of(const Color& col, const Color& blade, double fade) {
    const Color light{std::min(1.0, col.r * 0.45 + 0.62), std::min(1.0, col.g * 0.45 + 0.62),
                      std::min(1.0, col.b * 0.45 + 0.62), fade};
    return {(light.r + blade.r) / 2, (light.g + blade.g) / 2, (light.b + blade.b) / 2, fade};
}

}  // namespace

Color Fighter::skin_tint(const std::string& hero_id) {
    const services::CosmeticsColor c = services::Cosmetics::skin_modulate(hero_id);
    return {c.r, c.g, c.b, c.a};
}

std::string Fighter::skin_sprite(const std::string& hero_id) {
    return services::Cosmetics::skin_sprite(hero_id);
}

Color Fighter::waffen_farbe(int tier) {
    return Color::hex(WAFFEN_FARBEN[std::clamp(tier, 0, 4)]);
}

double Fighter::fill_for(const std::string& hero_id, int frame_side) {
    if (hero_id == "orvellin" && frame_side == 512) return 0.7333;
    if (auto it = FILL_JE.find(hero_id); it != FILL_JE.end()) return it->second;
    return SPRITE_FILL;
}

void Fighter::set_sprint_multiplier(double m) { caches().sprint = m; }
double Fighter::sprint_multiplier() { return caches().sprint; }

double Fighter::clock_offset(const std::string& hero_id) {
    const uint32_t h = sim::stable_hash({sim::HashValue{hero_id}});
    return double(h % 101u) * 0.07;
}

void Fighter::begin_frame() {
    ++caches().frame;
    for (CopyCache* cache : {&rim_cache(), &white_cache(), &halo_cache()}) cache->release_retired();
}

void Fighter::drop_unused(int64_t frames) {
    Caches& c = caches();
    for (auto it = c.strips.begin(); it != c.strips.end();)
        it = it->second.used < c.frame - frames ? drop_strip(it) : std::next(it);
    for (CopyCache* cache : {&rim_cache(), &white_cache(), &halo_cache()}) cache->drop_unused(frames);
}

Fighter::PictureStats Fighter::picture_stats() {
    PictureStats s;
    s.strip_bytes = caches().strip_bytes;
    s.rim_bytes = rim_cache().bytes();
    s.white_bytes = white_cache().bytes();
    s.halo_bytes = halo_cache().bytes();
    s.strips_made = caches().strips_made;
    s.copies_made = rim_cache().made() + white_cache().made() + halo_cache().made();
    return s;
}
int64_t Fighter::frame_number() { return caches().frame; }
std::size_t Fighter::retired_count() {
    return rim_cache().retired() + white_cache().retired() + halo_cache().retired();
}

std::size_t Fighter::cached_bytes() {
    std::size_t total = 0;
    for (const auto& [key, entry] : caches().strips) {
        if (entry.tex) total += std::size_t(entry.tex->sizeInBytes());
    }
    return total;
}

void Fighter::forget_caches() {
    auto& c = caches();
    for (const auto& [key, entry] : c.strips)
        if (entry.tex) Assets::drop_lasting_key(*entry.tex);
    c.strips.clear();
    c.lasting.clear();
    c.stacks.clear();
    c.strip_bytes = 0;
    c.strips_made = 0;
    c.strip_files.clear();
    c.step_fraction.clear();
    c.masks.clear();
    c.baked_sides.clear();
    rim_cache().clear();
    white_cache().clear();
    halo_cache().clear();
}

Texture Fighter::rim_copy(const Texture& strip) {
    if (!strip) return strip;
    return rim_cache().get(strip, &ImageOps::rim_copy);
}

namespace {

// The picture `part` placed at column x0 of a transparent picture of
// `width` columns (at least x0 and the part's width).
QImage placed(const QImage& part, int x0, int width) {
    QImage out(width, part.height(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(out.scanLine(y) + std::size_t(x0) * 4, part.constScanLine(y), std::size_t(part.width()) * 4);
    return out;
}

// The halo of frames `first` to `last` of a strip of square frames of side
// F: per frame, the rim copy's four shifts under the dark copy's four. The
// rim and dark copies are made of the columns from x0 to x1 only (those
// before x0 stay transparent) and sit where they sit in the strip: the raster
// engine's sampling of a shifted draw depends on where its source lies in
// the picture, so that is kept, and a frame's draws sample only the columns
// within their shift and one pixel of its frame.
QImage halo_of(const QImage& strip, int first, int last, int x0, int x1, double rim_px, double outline_px) {
    const int F = strip.height();
    const QImage columns = x0 == 0 && x1 == strip.width() ? strip : strip.copy(x0, 0, x1 - x0, F);
    // One-off copies: the halo itself is what is kept.
    QImage rim = ImageOps::multiplied(ImageOps::rim_copy(columns), 1.5, 1.6, 1.8);
    QImage dark = ImageOps::multiplied(columns, 0.04, 0.03, 0.05);
    if (columns.width() != strip.width()) {
        rim = placed(rim, x0, x1);
        dark = placed(dark, x0, x1);
    }
    QImage out((last + 1) * F, F, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter g(&out);
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QPointF dirs[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // Clipped to bands of the cell: a shifted draw of 96 lines or more
    // goes to the raster engine's thread pool, one of a band's lines
    // stays here and samples the same pixels.
    constexpr int BAND = 16;
    for (int f = first; f <= last; ++f) {
        const QRect cell(f * F, 0, F, F);
        for (int y = 0; y < F; y += BAND) {
            g.setClipRect(QRect(cell.x(), y, F, std::min(BAND, F - y)));
            g.setOpacity(0.32);
            for (const auto& dir : dirs) g.drawImage(QPointF(cell.topLeft()) + dir * rim_px, rim, cell);
            g.setOpacity(Fighter::KONTUR_DECKUNG);
            for (const auto& dir : dirs) g.drawImage(QPointF(cell.topLeft()) + dir * outline_px, dark, cell);
        }
    }
    g.end();
    return first > 0 ? out.copy(first * F, 0, (last - first + 1) * F, F) : ImageOps::without_painter(out);
}

// The shifts in half pixels of the strip: a figure whose drawn size moves a
// little (a lunge, a hit) keeps its halo instead of making a new one for
// every size it passes through.
long half_px(double v) { return std::max(1L, std::lround(v * 2)); }

}  // namespace

Texture Fighter::halo_copy(const Texture& strip, double rim_px, double outline_px) {
    if (!strip) return strip;
    const long rim_half = half_px(rim_px), outline_half = half_px(outline_px);
    // Key (strip, 0, shifts): apart from the frames' (strip, frame + 1, shifts).
    const CopyCache::Key key{Assets::lasting_key(*strip), 0, int(rim_half), int(outline_half)};
    return halo_cache().get(strip, key, [&] {
        const int F = strip->height();
        const int n = F > 0 ? std::max(1, strip->width() / F) : 0;
        return halo_of(*strip, 0, n - 1, 0, strip->width(), rim_half / 2.0, outline_half / 2.0);
    });
}

namespace {
// The halo cache's key of a frame's halo (apart from the whole strip's, whose
// frame field is 0).
CopyCache::Key halo_frame_key(const QImage& strip, int frame, double rim_px, double outline_px) {
    const int n = std::max(1, strip.width() / strip.height());
    return {Assets::lasting_key(strip), std::clamp(frame, 0, n - 1) + 1, int(half_px(rim_px)), int(half_px(outline_px))};
}
// A frame's white copy: (strip, frame + 1, 1, 0), apart from the whole
// strip's copy (strip, 0, 0, 0); the frame clamped to the strip.
CopyCache::Key white_frame_key(qint64 strip_key, int width, int height, int frame) {
    const int n = std::max(1, width / height);
    return {strip_key, std::clamp(frame, 0, n - 1) + 1, 1, 0};
}

// A hit's flash: the white copy at up to 0.85.
Color flash_colour(double weiss) { return Color::white(std::min(weiss, 1.0) * 0.85); }
}  // namespace

std::optional<qint64> Fighter::halo_frame_lasting_key(const Texture& strip, int frame, double rim_px,
                                                      double outline_px) {
    if (!strip || strip->height() <= 0) return std::nullopt;
    return halo_cache().lasting_of(halo_frame_key(*strip, frame, rim_px, outline_px));
}

Texture Fighter::halo_frame(const Texture& strip, int frame, double rim_px, double outline_px) {
    if (!strip || strip->height() <= 0) return strip;
    const int F = strip->height();
    const int n = std::max(1, strip->width() / F);
    frame = std::clamp(frame, 0, n - 1);
    const long rim_half = half_px(rim_px), outline_half = half_px(outline_px);
    const CopyCache::Key key = halo_frame_key(*strip, frame, rim_px, outline_px);
    return halo_cache().get(strip, key, [&] {
        // The frame with the neighbours' columns its shifted draws sample
        // (the shift and the filter's pixel beyond it).
        const int reach = int(std::ceil(std::max(rim_half, outline_half) / 2.0)) + 2;
        const int x0 = std::max(0, frame * F - reach), x1 = std::min(strip->width(), (frame + 1) * F + reach);
        return halo_of(*strip, frame, frame, x0, x1, rim_half / 2.0, outline_half / 2.0);
    });
}

Texture Fighter::white_copy(const Texture& strip) {
    if (!strip) return strip;
    return white_cache().get(strip, &ImageOps::white_copy);
}

Texture Fighter::white_frame(const Texture& strip, int frame) {
    if (!strip || strip->height() <= 0) return strip;
    const int F = strip->height();
    const CopyCache::Key key = white_frame_key(Assets::lasting_key(*strip), strip->width(), F, frame);
    const int shown = std::get<1>(key) - 1;  // the frame, clamped to the strip
    return white_cache().get(strip, key, [&] { return ImageOps::white_copy(strip->copy(shown * F, 0, F, F)); });
}

const Texture& Fighter::shadow_picture() {
    // Three ellipses of 0.30, 0.23 and 0.16 of the figure's square across and
    // 0.3 of that high, each at SCHATTEN_DECKUNG, on a square of 512 px.
    static const Texture picture = [] {
        constexpr double S = 512;
        QImage img(int(0.60 * S), int(0.18 * S), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor::fromRgbF(0, 0, 0, float(SCHATTEN_DECKUNG)));
        const QPointF centre(img.width() / 2.0, img.height() / 2.0);
        for (double k : {0.30, 0.23, 0.16}) g.drawEllipse(centre, k * S, 0.3 * k * S);
        g.end();
        return std::make_shared<const QImage>(ImageOps::without_painter(img));
    }();
    return picture;
}

std::string Fighter::sized_strip_path(const std::string& file, int side) {
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    const std::string dir = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const std::string stem = file.substr(dir.size(), dot == std::string::npos || dot < dir.size() ? std::string::npos : dot - dir.size());
    return dir + "sized/" + stem + "_" + std::to_string(side) + ".png";
}

QImage Fighter::scaled_strip(const QImage& strip, int side) {
    const int F = strip.height();
    const int n = std::max(1, strip.width() / F);
    QImage out(n * side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter g(&out);
    for (int f = 0; f < n; ++f) {
        const QImage frame = strip.copy(f * F, 0, F, F).scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        g.drawImage(f * side, 0, frame);
    }
    g.end();
    return ImageOps::without_painter(out);
}

int Fighter::strip_side_for(double device_px) {
    if (!(device_px > 0) || device_px > 8192) return 0;
    return std::max(32, int(std::ceil(device_px / 32)) * 32);
}

namespace {

// The strip file a sprite's state is drawn from, with the fallbacks of a
// missing state; empty when there is none.
std::string choose_strip_file(const std::string& sprite, const std::string& state) {
    const std::string wanted = strip_path(sprite, state);
    if (Assets::exists(wanted)) return wanted;
    if (state == "die") return {};
    if ((starts_with(state, "attack_") || starts_with(state, "cast_")) &&
        Assets::exists(strip_path(sprite, "attack")))
        return strip_path(sprite, "attack");
    if (Assets::exists(strip_path(sprite, "idle"))) return strip_path(sprite, "idle");
    if (Assets::exists(strip_path("foe", state))) return strip_path("foe", state);
    if (is_attack_state(state) && Assets::exists(strip_path("foe", "attack"))) return strip_path("foe", "attack");
    return {};
}

}  // namespace

Texture Fighter::_sheet(const std::string& hero_id, const std::string& state, bool mirror, int side,
                        int* original_side) {
    if (original_side) *original_side = 0;
    if (hero_id.empty()) return nullptr;
    const std::string sprite = skin_sprite(hero_id);
    Caches& c = caches();
    auto& strips = c.strips;
    auto file_it = c.strip_files.find({sprite, state});
    if (file_it == c.strip_files.end())
        file_it = c.strip_files.emplace(std::tuple{sprite, state}, choose_strip_file(sprite, state)).first;
    const std::string& chosen = file_it->second;
    if (chosen.empty()) return nullptr;
    side = std::max(0, side);
    auto kept = [&](std::map<StripKey, StripEntry>::iterator it) {
        it->second.used = c.frame;
        if (original_side) *original_side = it->second.original_side;
        return it->second.tex;
    };
    if (auto it = strips.find(StripKey{chosen, mirror, side}); it != strips.end()) return kept(it);
    // A figure drawn smaller for a moment (a falling foe) is drawn from a
    // larger strip of the same file already kept, scaled down as it is drawn.
    if (side > 0) {
        auto it = strips.lower_bound(StripKey{chosen, mirror, side});
        if (it != strips.end() && std::get<0>(it->first) == chosen && std::get<1>(it->first) == mirror && it->second.tex)
            return kept(it);
        if (auto baked = strips.find(StripKey{chosen, mirror, 0}); baked != strips.end() && baked->second.tex)
            return kept(baked);
    }

    Texture tex;
    int baked = 0;
    // The other facing of the same strip is a flip away; only a strip kept
    // in neither facing is decoded (and scaled) from its file.
    if (auto other = strips.find(StripKey{chosen, !mirror, side}); other != strips.end() && other->second.tex) {
        tex = std::make_shared<const QImage>(ImageOps::flip_frames(*other->second.tex));
        baked = other->second.original_side;
    } else {
        // The frames baked at this size, when the baker wrote them: a small
        // decode instead of the whole strip's and its scaling, the same pixels.
        if (side > 0) {
            const std::string sized = sized_strip_path(chosen, side);
            if (Assets::exists(sized)) {
                auto known = c.baked_sides.find(chosen);
                if (known == c.baked_sides.end())
                    known = c.baked_sides.emplace(chosen, Assets::picture_size(chosen).height()).first;
                if (side < known->second) {
                    tex = Assets::load(sized);
                    if (tex && tex->height() == side) baked = known->second;
                    else tex = nullptr;
                }
            }
        }
        if (!tex) {
            tex = Assets::load(chosen);
            if (tex && tex->height() > 0) {
                baked = tex->height();
                // Kept at the drawn size: a baked frame is several times larger
                // than the figure on the screen.
                if (side > 0 && side < baked) tex = std::make_shared<const QImage>(scaled_strip(*tex, side));
            }
        }
        if (tex && tex->height() > 0 && mirror) tex = std::make_shared<const QImage>(ImageOps::flip_frames(*tex));
    }
    if (tex) ++c.strips_made;
    const std::size_t size = tex ? std::size_t(tex->sizeInBytes()) : 0;
    while (c.strip_bytes + size > STRIP_BUDGET) {
        auto oldest = strips.end();
        for (auto it = strips.begin(); it != strips.end(); ++it)
            if (it->second.tex && it->second.used < c.frame &&
                (oldest == strips.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest == strips.end()) break;  // everything kept was drawn in this pass
        drop_strip(oldest);
    }
    if (tex) {
        auto lasting = c.lasting.find(StripKey{chosen, mirror, side});
        if (lasting == c.lasting.end())
            lasting = c.lasting.emplace(StripKey{chosen, mirror, side}, StripShape{Assets::new_lasting_key()}).first;
        lasting->second.width = tex->width();
        lasting->second.height = tex->height();
        lasting->second.original_side = baked;
        Assets::set_lasting_key(*tex, lasting->second.lasting_key);
    }
    strips.emplace(StripKey{chosen, mirror, side}, StripEntry{tex, c.frame, baked});
    c.strip_bytes += size;
    if (original_side) *original_side = baked;
    return tex;
}

std::optional<Fighter::StripShape> Fighter::_strip_shape(const std::string& hero_id, const std::string& state,
                                                         bool mirror, int side) {
    if (hero_id.empty()) return std::nullopt;
    const Caches& c = caches();
    const auto file = c.strip_files.find({skin_sprite(hero_id), state});
    if (file == c.strip_files.end() || file->second.empty()) return std::nullopt;
    const auto it = c.lasting.find(StripKey{file->second, mirror, std::max(0, side)});
    if (it == c.lasting.end() || it->second.height <= 0) return std::nullopt;
    return it->second;
}

std::string Fighter::_sprite_state(const std::string& hero_id, bool down, double attack,
                                   const std::string& attack_clip, double hit_progress,
                                   bool moving) {
    if (down) return "die";
    if (attack > 0.02) return attack_clip.empty() ? "attack" : attack_clip;
    if (hit_progress >= 0 && !hero_id.empty() &&
        Assets::exists(strip_path(skin_sprite(hero_id), "hit")))
        return "hit";
    if (moving) return "walk";
    return "idle";
}

int Fighter::_sprite_frame(const std::string& hero_id, const std::string& state, int n,
                           double attack, double hit_progress, double death_progress, double t,
                           double rate) {
    n = std::max(1, n);
    int64_t i = 0;
    if (is_attack_state(state)) {
        i = int64_t(std::floor((1 - attack) * n));
    } else if (state == "hit") {
        i = int64_t(std::floor(hit_progress * n));
    } else if (state == "die") {
        i = int64_t(std::floor(death_progress * n));
    } else if (state == "walk") {
        if (n == 6 && ORIGINAL_WALK_BOUNDS.count(hero_id)) {
            i = ORIGINAL_WALK_SEQUENCE[positive_mod(int64_t(std::floor(t * 10 * 0.75 * rate)), 10)];
        } else {
            i = positive_mod(int64_t(std::floor(t * n * 0.75 * rate)), n);
        }
    } else {
        i = positive_mod(int64_t(std::floor(t * n * 7.0 / 6.0)), n);
    }
    return int(std::clamp<int64_t>(i, 0, n - 1));
}

Texture Fighter::_mask(const std::string& name, int frame) {
    const std::string key = frame >= 0 ? name + ":" + std::to_string(frame) : name;
    auto& masks = caches().masks;
    if (auto it = masks.find(key); it != masks.end()) return it->second;
    Texture tex = Assets::load(std::string(FX_DIR) + name + ".png");
    if (tex && frame >= 0) {
        const int side = tex->height();
        const int cells = side > 0 ? std::max(1, tex->width() / side) : 1;
        const int cell = std::clamp(frame, 0, cells - 1);
        tex = std::make_shared<const QImage>(ImageOps::copy_region(*tex, QRect(cell * side, 0, side, side)));
    }
    masks.emplace(key, tex);
    return tex;
}

void Fighter::_blit(Canvas& canvas, const Texture& texture, Vec2 c, double angle, double length,
                    double thickness, const Color& col) {
    if (!texture) return;
    const Vec2 d = Vec2{std::cos(angle), std::sin(angle)} * (length / 2);
    const Vec2 nrm = Vec2{-std::sin(angle), std::cos(angle)} * (thickness / 2);
    const Vec2 pts[] = {c - d - nrm, c + d - nrm, c + d + nrm, c - d + nrm};
    const Vec2 uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    canvas.textured_polygon(pts, uvs, texture, col);
}

double Fighter::schritt_px(const std::string& hero_id, double height) {
    const std::string sprite = skin_sprite(hero_id);
    auto& fractions = caches().step_fraction;
    auto it = fractions.find(sprite);
    if (it == fractions.end()) {
        // Measured once per sprite on the baked walk strip, which is not kept.
        int F = 0;
        const Texture walk = _sheet(hero_id, "walk", false, 0, &F);
        double fraction = 0.0;
        const int n = walk && F > 0 ? std::max(1, walk->width() / F) : 0;
        if (n >= 2) {
            const int band = std::max(2, int(0.06 * F));
            int lo = INT32_MAX, hi = -1;
            for (int f = 0; f < n; ++f) {
                const QRect cell(f * F, 0, F, F);
                const auto box = ImageOps::opaque_bounds(*walk, cell);
                if (!box) continue;
                const QRect strip(f * F, box->bottom() - band + 1, F, band);
                const auto feet = ImageOps::opaque_bounds(*walk, strip);
                const int spread = feet ? feet->width() : 0;
                lo = std::min(lo, spread);
                hi = std::max(hi, spread);
            }
            if (hi >= 0) fraction = std::clamp(2.0 * (hi - lo) / F, 0.12, 0.9);
        }
        Caches& c = caches();
        if (auto f = c.strip_files.find({sprite, "walk"}); f != c.strip_files.end() && !f->second.empty()) {
            if (auto e = c.strips.find(StripKey{f->second, false, 0}); e != c.strips.end()) drop_strip(e);
        }
        it = fractions.emplace(sprite, std::pair{fraction, F}).first;
    }
    if (it->second.first == 0.0) return SCHRITT_FALLBACK * height;
    return it->second.first * height / fill_for(hero_id, it->second.second);
}

void Fighter::draw(Canvas& canvas, Vec2 feet, double height, const Color& col,
                   const std::string& class_id, double facing, double attack, bool down,
                   const FighterOptions& opt) {
    static const std::array<std::string_view, 5> shooting = {"bogen", "magier", "beam", "feuer",
                                                             "frost"};
    const bool trail = !opt.projectile_in_arena ||
                       std::find(shooting.begin(), shooting.end(), class_id) == shooting.end();
    Color tint = Color::white();
    if (facing > 0) {
        tint = skin_tint(opt.hero_id);
    } else if (opt.hero_id == "foe") {
        tint = {col.r * 1.12, col.g * 1.12, col.b * 1.12, 1.0};
    }
    const bool mage = opt.hero_id == "gloamix" || class_id == "beam" || class_id == "feuer" ||
                      class_id == "frost";
    double rate = mage ? 1.0 : sprint_multiplier();
    double motion = opt.motion_time;
    if (opt.gang_phase >= 0) {
        motion = opt.gang_phase / 0.75;
        rate = 1.0;
    }
    double t = motion >= 0 ? motion : program_seconds();
    t += clock_offset(opt.hero_id);
    if (draw_sprite(canvas, feet, height, tint, opt.hero_id, facing, attack, down, opt, t, rate)) {
        if (!down && trail) draw_fx(canvas, feet, height, col, facing > 0 ? 1 : -1, attack, class_id,
                                    opt.blade_tier);
        return;
    }
    draw_procedural(canvas, feet, height, col, tint, class_id, facing > 0 ? 1.0 : -1.0, attack,
                    down, opt.blade_tier, trail);
}

bool Fighter::draw_sprite(Canvas& canvas, Vec2 feet, double height, const Color& tint,
                          const std::string& hero_id, double facing, double attack, bool down,
                          const FighterOptions& opt, double t, double rate) {
    const std::string state =
        _sprite_state(hero_id, down, attack, opt.attack_clip, opt.hit_progress, opt.moving);
    // The strip at about the size the figure takes on the screen.
    const Transform at = canvas.transform();
    const double zoom = std::max(std::abs(at.scale.x), std::abs(at.scale.y));
    const bool mirror = facing > 0;
    const int side = strip_side_for(zoom * height / fill_for(hero_id, 0));
    // A standing figure in its own colours is drawn as one picture: its halo
    // and frame composed at the device size (Canvas::stacked_texture_rect).
    const bool stacked = !down && tint.a >= 1.0;
    bool shadow_drawn = false;
    int F0 = 0;
    if (stacked) {
        // While the canvas holds that picture the strip is not needed (its
        // size and key are known from its first decode), kept or not: a
        // strip not asked for goes first when the strips' budget is full.
        // A flash over it needs the strip only until its white copy is
        // scaled to this size.
        if (const auto shape = _strip_shape(hero_id, state, mirror, side)) {
            const Geometry g = _geometry(hero_id, state, *shape, feet, height, attack, opt, t, rate);
            draw_shadow(canvas, feet, g.s);
            shadow_drawn = true;
            const auto key = stack_lasting_key(shape->lasting_key, g.frame, g.e * g.px, g.d * g.px, tint, false);
            if (key && canvas.kept_stack(*key, g.target)) {
                if (opt.weiss > 0 && !draw_kept_flash(canvas, *shape, g, opt.weiss)) {
                    const Texture strip = _sheet(hero_id, state, mirror, side, &F0);
                    if (strip && strip->height() > 0) draw_flash(canvas, strip, g, opt.weiss);
                }
                return true;
            }
        }
    }
    const Texture strip = _sheet(hero_id, state, mirror, side, &F0);
    if (!strip || strip->height() <= 0 || F0 <= 0) return false;
    const StripShape shape{Assets::lasting_key(*strip), strip->width(), strip->height(), F0};
    const Geometry g = _geometry(hero_id, state, shape, feet, height, attack, opt, t, rate);
    const int F = strip->height();
    const int i = g.frame;
    const Rect target = g.target;
    const Rect src{double(i * F), 0, double(F), double(F)};
    const double a = down ? 1 - 0.65 * clamp01(opt.death_progress) : 1.0;
    const double d = g.d;
    const Vec2 shifts[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    auto shifted = [&](double by, Vec2 dir) {
        return Rect{target.x + dir.x * by, target.y + dir.y * by, target.w, target.h};
    };
    const Rect halo_src{0, 0, double(F), double(F)};
    if (stacked) {
        if (!shadow_drawn) draw_shadow(canvas, feet, g.s);
        // Rim light (four shifts by e) and outline (four shifts by d) are
        // composed once per drawn frame and shift into one halo; the halo and
        // the frame over it are drawn as one picture the canvas keeps.
        const auto key = stack_lasting_key(shape.lasting_key, i, g.e * g.px, d * g.px, tint, true);
        if (!canvas.kept_stack(*key, target)) {
            const Canvas::Layer layers[] = {{halo_frame(strip, i, g.e * g.px, d * g.px), halo_src, Color::white()},
                                            {strip, src, tint}};
            canvas.stacked_texture_rect(*key, target, layers);
        }
    } else if (!down) {
        if (!shadow_drawn) draw_shadow(canvas, feet, g.s);
        // Once the halo is scaled to this size the canvas draws its copy, and
        // the halo at the strip's size is needed again only at a new size.
        const auto halo_key = halo_frame_lasting_key(strip, i, g.e * g.px, d * g.px);
        if (!halo_key || !canvas.kept_texture_rect(*halo_key, target, halo_src, Color::white()))
            canvas.texture_rect(halo_frame(strip, i, g.e * g.px, d * g.px), target, halo_src, Color::white());
        canvas.texture_rect(strip, target, src, tint);
    } else {
        for (const auto& dir : shifts) canvas.texture_rect(strip, shifted(d, dir), src, {0.04, 0.03, 0.05, 0.25 * a});
        canvas.texture_rect(strip, target, src, {tint.r, tint.g, tint.b, tint.a * a});
    }
    if (!down && opt.weiss > 0) draw_flash(canvas, strip, g, opt.weiss);
    return true;
}

bool Fighter::draw_kept_flash(Canvas& canvas, const StripShape& shape, const Geometry& g, double weiss) {
    const int F = shape.height;
    if (F <= 0) return false;
    const auto key = white_cache().lasting_of(white_frame_key(shape.lasting_key, shape.width, F, g.frame));
    return key && canvas.kept_texture_rect(*key, g.target, {0, 0, double(F), double(F)}, flash_colour(weiss));
}

void Fighter::draw_flash(Canvas& canvas, const Texture& strip, const Geometry& g, double weiss) {
    // A flash lasts a few frames: only the drawn frame is copied white.
    const double F = strip->height();
    canvas.texture_rect(white_frame(strip, g.frame), g.target, {0, 0, F, F}, flash_colour(weiss));
}

Fighter::Geometry Fighter::_geometry(const std::string& hero_id, const std::string& state, const StripShape& shape,
                                     Vec2 feet, double height, double attack, const FighterOptions& opt, double t,
                                     double rate) {
    const int F = shape.height;
    const int n = std::max(1, shape.width / F);
    const int F0 = shape.original_side;
    Geometry g;
    g.frame = _sprite_frame(hero_id, state, n, attack, opt.hit_progress, opt.death_progress, t, rate);
    const double fill = fill_for(hero_id, F0);
    const double s = height / fill;
    g.s = s;
    g.target = {feet.x - s / 2, feet.y - s * 240.0 / 256.0, s, s};
    if (state == "walk" && n == 6) {
        if (auto it = ORIGINAL_WALK_BOUNDS.find(hero_id); it != ORIGINAL_WALK_BOUNDS.end()) {
            const auto rows = it->second.rows[std::size_t(g.frame)];
            const double visible = rows[1] - rows[0];
            if (visible > 0) {
                const double s2 = s * it->second.reference_height / visible;
                const double phase = fract(t * 0.75 * rate);
                const double bob = std::sin(2 * PI * phase) * std::min(2.0, 0.0125 * s);
                g.target = {feet.x - s2 / 2, feet.y + bob - (rows[1] / double(F0)) * s2, s2, s2};
            }
        }
    }
    g.d = std::max(1.0, s * KONTUR_BREITE);
    g.e = g.d + 0.65;
    g.px = F / s;
    return g;
}

void Fighter::draw_shadow(Canvas& canvas, Vec2 feet, double s) {
    // The soft shadow: three stacked ellipses, drawn once into a picture.
    const Texture& shadow = shadow_picture();
    canvas.texture_rect(shadow, {feet.x - 0.30 * s, feet.y - 0.09 * s, 0.60 * s, 0.18 * s},
                        {0, 0, double(shadow->width()), double(shadow->height())}, Color::white());
}

std::optional<qint64> Fighter::stack_lasting_key(qint64 strip_key, int frame, double rim_px, double outline_px,
                                                 const Color& tint, bool give) {
    const auto tint_part = [](double v) { return int(std::lround(v * 4096)); };
    const auto key = std::tuple{CopyCacheKey{strip_key, frame + 1, int(half_px(rim_px)), int(half_px(outline_px))},
                                tint_part(tint.r), tint_part(tint.g), tint_part(tint.b)};
    auto& stacks = caches().stacks;
    if (const auto it = stacks.find(key); it != stacks.end()) return it->second;
    if (!give) return std::nullopt;
    return stacks.emplace(key, Assets::new_lasting_key()).first->second;
}

void Fighter::draw_procedural(Canvas& canvas, Vec2 feet, double h, const Color& body,
                              const Color& tint, const std::string& class_id, double f,
                              double attack, bool down, int blade_tier, bool trail) {
    Color base = body;
    if (f > 0) base = {body.r * tint.r, body.g * tint.g, body.b * tint.b, body.a * tint.a};
    const double a = down ? 0.22 : 1.0;
    const Color c = base.alpha(base.a * a);
    const Color dark{base.r * 0.55, base.g * 0.55, base.b * 0.55, base.a * a};
    if (down) {
        canvas.rect({feet.x - 0.31 * h, feet.y - 0.16 * h, 0.62 * h, 0.16 * h}, c);
        canvas.disc(feet + Vec2{-0.31 * h * f, -0.1 * h}, 0.09 * h, c);
        return;
    }
    const double lean = attack * 0.06 * h * f;
    const double hip = feet.y - 0.46 * h;
    const double shoulder = feet.y - 0.74 * h;
    const Vec2 head{feet.x + lean, feet.y - 0.86 * h};
    const double r = 0.098 * h;
    const double leg_w = std::max(2.0, 0.085 * h);
    canvas.line({feet.x - 0.09 * h * f, hip}, {feet.x - 0.13 * h * f, feet.y}, dark, leg_w);
    canvas.line({feet.x + 0.06 * h * f, hip}, {feet.x + 0.16 * h * f + lean, feet.y}, dark, leg_w);
    const Vec2 torso[] = {{feet.x - 0.175 * h + lean / 2, shoulder},
                          {feet.x + 0.175 * h + lean / 2, shoulder},
                          {feet.x + 0.115 * h + lean, hip},
                          {feet.x - 0.115 * h + lean, hip}};
    canvas.polygon(torso, c);
    canvas.disc(head, r, c);
    canvas.line({head.x - 1.25 * r, head.y - 0.35 * r}, {head.x + 1.25 * r, head.y - 0.35 * r}, dark,
                std::max(1.0, 0.035 * h));
    draw_weapon(canvas, feet, h, dark, f, attack, lean, shoulder, class_id, blade_tier);
    if (trail) draw_fx(canvas, feet, h, body, f, attack, class_id, blade_tier);
}

void Fighter::draw_weapon(Canvas& canvas, Vec2 feet, double h, const Color& dark, double f,
                          double attack, double lean, double shoulder,
                          const std::string& class_id, int blade_tier) {
    const Color B = waffen_farbe(blade_tier);
    const Vec2 H{feet.x + 0.16 * h * f + lean, shoulder + 0.1 * h};
    const double w = std::max(1.5, 0.045 * h);
    if (class_id == "speer") {
        const double R = h * (0.55 + 0.35 * attack);
        const Vec2 T = H + Vec2{R * f, -0.1 * h};
        canvas.line(H + Vec2{-0.18 * h * f, 0.06 * h}, T, dark, w);
        const Vec2 tip[] = {T, T + Vec2{-0.1 * h * f, -0.05 * h}, T + Vec2{-0.1 * h * f, 0.05 * h}};
        canvas.polygon(tip, B);
    } else if (class_id == "bogen") {
        const auto bow = Canvas::arc_points(H + Vec2{-0.1 * h * f, -0.04 * h}, 0.26 * h, 0.26 * h,
                                            -0.45 * PI, 0.45 * PI, 12);
        std::vector<Vec2> mirrored;
        const Vec2 c0 = H + Vec2{-0.1 * h * f, -0.04 * h};
        for (const auto& p : bow) mirrored.push_back({c0.x + (p.x - c0.x) * f, p.y});
        canvas.polyline(mirrored, dark, w);
        canvas.line(H + Vec2{0, -0.28 * h}, H + Vec2{0, 0.2 * h}, B.alpha(B.a * 0.7), std::max(1.0, 0.4 * w));
        if (attack > 0.15) canvas.line(H, H + Vec2{0.3 * h * f, 0}, B, std::max(1.0, 0.5 * w));
    } else if (class_id == "waechter") {
        const Vec2 shield[] = {H + Vec2{0.06 * h * f, -0.26 * h}, H + Vec2{0.2 * h * f, -0.16 * h},
                               H + Vec2{0.2 * h * f, 0.14 * h}, H + Vec2{0.06 * h * f, 0.24 * h}};
        canvas.polygon(shield, B);
        canvas.line(H - Vec2{0.14 * h * f, 0.1 * h}, H - Vec2{0.26 * h * f, 0.3 * h}, dark, 1.2 * w);
    } else {
        const Vec2 rest = H + Vec2{0.34 * h * f, -0.16 * h};
        const Vec2 raised = H + Vec2{0.08 * h * f, -0.52 * h};
        const double k = Ease::out_cubic(attack);
        const Vec2 tip = rest + (raised - rest) * k;
        canvas.line(H, tip, B, w);
        canvas.disc(H + (tip - H) * 0.16, std::max(1.0, 0.03 * h), dark);
    }
}

void Fighter::draw_fx(Canvas& canvas, Vec2 feet, double h, const Color& col, double f,
                      double attack, const std::string& class_id, int blade_tier) {
    if (attack <= 0.02) return;
    const double p = 1 - attack;
    const double fade = std::sin(PI * p);
    const double o = Ease::out_cubic(p);
    const Color glow = glow_of(col, waffen_farbe(blade_tier), fade);
    const Vec2 M{feet.x, feet.y - 0.6 * h};
    const double along = f > 0 ? 0.0 : PI;
    if (class_id == "magier") {
        const Vec2 O = M + Vec2{h * (0.18 + 1.55 * o) * f, -h * (0.18 + 0.12 * std::sin(PI * p))};
        canvas.line(M, O, glow.alpha(0.45 * fade), std::max(1.0, 0.025 * h), true);
        canvas.disc(O, h * (0.06 + 0.025 * std::sin(PI * p)), glow);
        for (int k = 0; k < 3; ++k) {
            const double a0 = 7 * p + 2 * k;
            canvas.arc(O, h * (0.1 + 0.035 * k), a0, a0 + 0.8 * PI, 10, glow.alpha(fade * (0.8 - 0.15 * k)),
                       1.2, true);
        }
    } else if (class_id == "bogen") {
        const Vec2 A = M + Vec2{h * (0.35 + 1.9 * o) * f, -0.05 * h};
        const Vec2 tail = A - Vec2{0.26 * h * f, 0};
        if (const Texture mask = _mask("fx_trail")) {
            const Vec2 mid = (A + tail) / 2 - Vec2{0.34 * h * f, 0};
            _blit(canvas, mask, mid, along, 0.95 * h, 0.16 * h, glow.alpha(0.65 * fade));
        }
        canvas.line(tail, A, glow, std::max(1.0, 0.03 * h));
        for (double s : {-1.0, 1.0}) {
            canvas.line(tail, tail - Vec2{0.09 * h * f, s * 0.05 * h}, glow, std::max(1.0, 0.022 * h));
        }
    } else if (class_id == "speer") {
        const double R = h * (0.3 + 1.15 * o);
        const double y = feet.y - 0.56 * h;
        if (const Texture mask = _mask("fx_streak")) {
            _blit(canvas, mask, {feet.x + 0.5 * R * f, y}, along, 1.15 * R, 0.22 * h, glow);
            return;
        }
        const Vec2 tip{feet.x + R * f, y};
        canvas.line({feet.x, y}, tip, glow.alpha(0.55 * fade), std::max(1.0, 0.055 * h));
        const Vec2 head[] = {tip + Vec2{0.12 * h * f, 0}, tip + Vec2{-0.06 * h * f, -0.07 * h},
                             tip + Vec2{-0.06 * h * f, 0.07 * h}};
        canvas.polygon(head, glow);
    } else if (class_id == "waechter") {
        const double x = feet.x + 0.34 * h * f;
        const double y0 = feet.y - 0.95 * h;
        const double y1 = y0 + h * o;
        if (const Texture mask = _mask("fx_streak")) {
            _blit(canvas, mask, {x, (y0 + y1) / 2}, PI / 2, 1.1 * (y1 - y0), 0.5 * h, glow.alpha(0.9 * fade));
            return;
        }
        const double w0 = std::max(0.8, 0.02 * h), w1 = std::max(1.6, 0.075 * h);
        const Vec2 trap[] = {{x - w0, y0}, {x + w0, y0}, {x + w1, y1}, {x - w1, y1}};
        canvas.polygon(trap, glow.alpha(0.42 * fade));
        canvas.line({x, y0}, {x, y1}, glow.alpha(0.9 * fade), std::max(1.0, 0.022 * h));
        if (p > 0.45) {
            const double q = (p - 0.45) / 0.55;
            for (double s : {-1.0, 1.0}) {
                canvas.line({x, feet.y - 1}, {feet.x + (0.34 * f + s * 0.85 * q) * h, feet.y - 1 - 0.1 * h * q},
                            glow.alpha((1 - q) * 0.85), std::max(1.0, 0.035 * h));
            }
        }
    } else {
        const double L = -1.6 + 2.0 * o;
        if (const Texture mask = _mask("fx_smear")) {
            const Vec2 c = M + Vec2{std::cos(L) * f, std::sin(L)} * (0.275 * h) + Vec2{0.34 * h * f, 0};
            _blit(canvas, mask, c, L * f + (f > 0 ? 0.0 : PI), 0.88 * h, 0.28 * h, glow);
            return;
        }
        std::vector<Vec2> pts;
        for (int k = 0; k <= 8; ++k) {
            const double a = L - 0.84 * k / 8.0;
            pts.push_back(M + Vec2{std::cos(a) * f, std::sin(a)} * (0.5 * h));
        }
        canvas.polyline(pts, glow, std::max(1.0, 0.045 * h));
    }
}

}  // namespace qv::view
