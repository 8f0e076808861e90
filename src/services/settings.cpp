/*
 * Holds a typed key-value store in memory and keeps it in step with one text file. Reads go
 * through a small list of kept answers in front of the document, so code that replaces or edits
 * the document has to call changed(), which drops those answers and moves the counter. Setting a
 * value only marks the store dirty; flush(), called directly or by poll(), prints the document to
 * a sibling, checks it and renames it over the file. While the constructor runs, loading has to
 * come before the sound migration and the language, since both read stored values.
 */
#include "services/settings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "platform/durable_file.h"

namespace qv::services {
namespace fs = std::filesystem;

namespace {

bool is_number(const SettingValue& v) {
    return std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v);
}

// A real cut toward zero, when the result is a whole number of 64 bits.
std::optional<int64_t> cut_to_whole(double d) {
    // NaN has to be stopped here: both range comparisons below are false for it, so it would reach
    // the cast, which is undefined for such a value.
    if (!std::isfinite(d)) return std::nullopt;
    const double t = std::trunc(d);
    // 2^63 is exact as a double; the range is [-2^63, 2^63).
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(t);
}

// The stored value in the type of `like`, following the read rules: numbers
// convert, everything else must match exactly.
std::optional<SettingValue> as_type_of(const SettingValue& stored, const SettingValue& like) {
    // This test stands before the type comparison, so a stored infinity or NaN is refused even
    // where a real is wanted.
    if (const double* d = std::get_if<double>(&stored); d && !std::isfinite(*d)) return std::nullopt;
    if (stored.index() == like.index()) return stored;
    if (!is_number(stored) || !is_number(like)) return std::nullopt;
    // The types differ and both are numbers, so a real wanted here means a whole number is stored.
    // Beyond 2^53 the result may be rounded.
    if (std::holds_alternative<double>(like)) return static_cast<double>(std::get<int64_t>(stored));
    std::optional<int64_t> w = cut_to_whole(std::get<double>(stored));
    if (!w) return std::nullopt;
    return *w;
}

// A file that is absent, unreadable or malformed gives the same nullopt; callers learn only that
// it cannot be loaded.
std::optional<SettingsDocument> load_file(const fs::path& path) {
    platform::ReadResult r = platform::read_whole_file(path);
    if (!r) return std::nullopt;
    SettingsParse p = parse_settings(r.text);
    if (!p.ok) return std::nullopt;
    return std::move(p.doc);
}

std::string with_path(std::string_view message, const fs::path& path) {
    std::string out(message);
    size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, path.string());
    return out;
}

}  // namespace

// The path is built from the member data_dir_, not from the parameter, which has already been
// moved from; this relies on data_dir_ being declared before path_.
Settings::Settings(fs::path data_dir, const std::vector<std::string>& user_args, const sim::Clock& clock,
                   sim::LogSink& log, LanguageHook on_language, bool hold_in_memory)
    : data_dir_(std::move(data_dir)),
      path_(data_dir_ / FILE_NAME),
      clock_(clock),
      log_(log),
      on_language_(std::move(on_language)),
      hold_in_memory_(hold_in_memory || is_self_check(user_args)) {
    load_from_disk();
    migrate_sound_once();
    apply_locale();
    // Comes after apply_locale() so that it wins. The hook then runs twice, first with the stored
    // language and then with "en".
    if (forces_english(user_args)) set_language("en");
    next_flush_ms_ = clock_.monotonic_ms() + FLUSH_INTERVAL_MS;
}

bool Settings::is_self_check(const std::vector<std::string>& user_args) {
    for (const std::string& a : user_args)
        if (a == "--selftest" || a == "--griptest" || a == "--kapsel" || a == "--trailer" || a == "--ability-video" ||
            a == "--spielgefuehl-video")
            return true;
    return false;
}

bool Settings::forces_english(const std::vector<std::string>& user_args) {
    const auto has = [&user_args](std::string_view flag) {
        return std::find(user_args.begin(), user_args.end(), flag) != user_args.end();
    };
    // These two flags win over "--language", which in turn cancels the capture options: "--probe
    // --language" gives true, "--trailer --language" gives false.
    if (has("--probe") || has("--griptest")) return true;
    if (has("--language")) return false;
    return std::any_of(MARKETING_ARGS.begin(), MARKETING_ARGS.end(), has);
}

// The suffix goes after the whole name, as in "settings.cfg.tmp", so the sibling lies in the same
// folder as the file it will replace.
fs::path Settings::tmp_path() const {
    fs::path p = path_;
    p += ".tmp";
    return p;
}

fs::path Settings::backup_path() const {
    fs::path p = path_;
    p += ".bak";
    return p;
}

void Settings::changed() {
    ++changes_;
    kept_reads_.clear();
}

std::optional<SettingValue> Settings::get_value(std::string_view key,
                                                std::optional<SettingValue> fallback) const {
    return read(key, fallback);
}

// The fallback is part of the match, because the same key asked with 1 and with 2 may have two
// answers. Although const, a read can grow or clear kept_reads_, so simultaneous calls from
// several threads need a lock outside.
const std::optional<SettingValue>& Settings::read(std::string_view key,
                                                  const std::optional<SettingValue>& fallback) const {
    // The hash passes over the other keys without comparing their texts.
    const std::size_t hash = std::hash<std::string_view>{}(key);
    for (const KeptRead& r : kept_reads_)
        if (r.hash == hash && r.key == key && r.fallback == fallback) return r.answer;
    // Keys are a short fixed list, but a caller may make up keys: the list
    // starts over rather than grow without end.
    if (kept_reads_.size() >= MAX_KEPT_READS) kept_reads_.clear();
    kept_reads_.push_back({hash, std::string(key), fallback, read_store(key, fallback)});
    return kept_reads_.back().answer;
}

std::optional<SettingValue> Settings::read_store(std::string_view key,
                                                 const std::optional<SettingValue>& fallback) const {
    const SettingDefault* entry = SettingsKeys::find(key);
    std::optional<SettingValue> def = fallback;
    if (!def && entry) def = entry->value;

    std::optional<SettingValue> stored;
    if (auto sec = cfg_.sections.find(SECTION); sec != cfg_.sections.end()) {
        if (auto it = sec->second.find(key); it != sec->second.end()) stored = it->second;
    }
    // A raw value counts as not stored for the reader, but it stays in cfg_ and is printed again
    // by the next write.
    if (!stored || std::holds_alternative<RawValue>(*stored)) return def;
    if (!def) return stored;

    // The key's own range is checked in the table's type, whatever the caller's fallback.
    if (entry && entry->valid) {
        std::optional<SettingValue> typed = as_type_of(*stored, entry->value);
        if (!typed || !entry->valid(*typed)) return def;
    }
    // Converts from the stored value again, not from the checked one: a stored 2.7 under a
    // whole-number key is checked as 2, yet a caller with a real fallback receives 2.7.
    std::optional<SettingValue> out = as_type_of(*stored, *def);
    return out ? out : def;
}

namespace {
template <typename T>
T typed_or(const std::optional<SettingValue>& v, const std::optional<T>& fallback) {
    if (v)
        if (const T* t = std::get_if<T>(&*v)) return *t;
    return fallback ? *fallback : T{};
}

// Keeps "no fallback" apart from a fallback of false or 0, so that read_store() can still turn to
// the table's default.
template <typename T>
std::optional<SettingValue> as_setting(const std::optional<T>& v) {
    if (!v) return std::nullopt;
    return SettingValue(*v);
}
}  // namespace

bool Settings::get_bool(std::string_view key, std::optional<bool> fallback) const {
    return typed_or(read(key, as_setting(fallback)), fallback);
}

int64_t Settings::get_int(std::string_view key, std::optional<int64_t> fallback) const {
    // The fallback also steers the conversion. With a fallback of 5, a stored 0.8 is cut to 0;
    // without one, a key whose table default is a real yields a real, which typed_or() turns into
    // 0.
    return typed_or(read(key, as_setting(fallback)), fallback);
}

double Settings::get_real(std::string_view key, std::optional<double> fallback) const {
    return typed_or(read(key, as_setting(fallback)), fallback);
}

std::string Settings::get_text(std::string_view key, std::optional<std::string> fallback) const {
    return typed_or(read(key, as_setting(fallback)), fallback);
}

Point2i Settings::get_point(std::string_view key, std::optional<Point2i> fallback) const {
    return typed_or(read(key, as_setting(fallback)), fallback);
}

// Ranges are not checked here; a value outside its key's range is stored, and read_store() then
// answers with the default. Equality includes the type, so 1.0 over a stored 1 counts as a change.
bool Settings::set_value(std::string_view key, SettingValue value) {
    if (!is_valid_setting_key(key)) return false;
    SettingsSection& section = cfg_.sections[std::string(SECTION)];
    auto it = section.find(key);
    if (it != section.end() && it->second == value) return true;
    section.insert_or_assign(std::string(key), std::move(value));
    dirty_ = true;
    changed();
    return true;
}

bool Settings::fail_write(std::string_view message, std::string reason, int error) {
    std::string line = with_path(message, path_);
    if (error != 0) {
        line += ": ";
        line += platform::system_reason(error);
    }
    log_.error(line);
    last_error_ = std::move(reason);
    return false;
}

bool Settings::flush() {
    if (!dirty_) return true;
    if (memory_only() || holds_player_file()) {
        // The changes remain readable in cfg_; clearing the flag only ends the attempts to write
        // them.
        dirty_ = false;
        return true;
    }
    static constexpr std::string_view kNotWritable = "Settings: %s nicht schreibbar — Änderung bleibt offen";
    static constexpr std::string_view kNotReplaceable = "Settings: %s nicht ersetzbar — Änderung bleibt offen";

    const std::string text = print_settings(cfg_);
    const fs::path tmp = tmp_path();
    if (platform::FileResult w = platform::write_file_synced(tmp, text); !w)
        return fail_write(kNotWritable, w.reason, w.error);
    // Read the sibling back: what replaces the file must be what was meant.
    platform::ReadResult back = platform::read_whole_file(tmp);
    if (!back || back.text != text || !parse_settings(back.text).ok) {
        platform::remove_file(tmp);
        std::string reason = back.status.reason;
        // A successful read carries no failure reason, so a mismatch needs a text of its own.
        if (back) {
            reason = "read-back differs: ";
            reason += tmp.string();
        }
        return fail_write(kNotWritable, std::move(reason), back.status.error);
    }
    // Keep the last loadable file; a failed copy does not stop the write.
    if (load_file(path_)) platform::copy_replacing(path_, backup_path());
    if (platform::FileResult r = platform::rename_replacing(tmp, path_); !r)
        return fail_write(kNotReplaceable, r.reason, r.error);
    // Reached only after the rename succeeded; every failure above leaves the flag set, and a
    // later poll() tries again.
    dirty_ = false;
    last_error_.clear();
    return true;
}

// With a flush due at 5000 and a clock at 17300, one flush runs and the due time moves by (12300 /
// 5000 + 1) * 5000 = 15000 to 20000.
void Settings::poll() {
    const int64_t now = clock_.monotonic_ms();
    if (now < next_flush_ms_) return;
    flush();
    // Like a repeating timer: missed periods do not pile up into a burst.
    next_flush_ms_ += ((now - next_flush_ms_) / FLUSH_INTERVAL_MS + 1) * FLUSH_INTERVAL_MS;
}

void Settings::load_from_disk() {
    cfg_ = {};
    dirty_ = false;
    changed();
    if (memory_only()) return;
    if (std::optional<SettingsDocument> doc = load_file(path_)) {
        cfg_ = std::move(*doc);
        return;
    }
    if (std::optional<SettingsDocument> doc = load_file(backup_path())) {
        cfg_ = std::move(*doc);
        // The backup outlives the write this causes, because flush() copies the old file over it
        // only if that file loads.
        dirty_ = true;
    }
}

void Settings::migrate_sound_once() {
    using K = SettingsKeys;
    if (get_bool(K::AUDIO_DEFAULT_ON_MIGRATED)) return;
    set_value(K::AUDIO_MUTED, false);
    set_value(K::AUDIO_MUSIC_ON, true);
    set_value(K::AUDIO_SFX_ON, true);
    set_value(K::AUDIO_UI_ON, true);
    // The mark is stored in the same document as the four values, so one write carries them
    // together. Once it reads true, a later mute by the player is left alone.
    set_value(K::AUDIO_DEFAULT_ON_MIGRATED, true);
    flush();
}

void Settings::apply_locale() { set_language(get_text(SettingsKeys::LOCALE)); }

void Settings::set_language(std::string language) {
    // The match is exact: "DE" or "de_DE" gives "en".
    language_ = language == "de" ? "de" : "en";
    if (on_language_) on_language_(language_);
}

bool Settings::reset() {
    cfg_ = {};
    dirty_ = true;
    changed();
    const bool written = flush();
    // Has to follow flush(), which copies the old file to the backup; deleted earlier, the old
    // values would be back there. The return value speaks only of the write.
    if (!holds_player_file()) platform::remove_file(backup_path());
    return written;
}

void Settings::use_test_path(std::optional<fs::path> path) {
    // memory_only() and holds_player_file() both compare path_, so moving it is what lets flush()
    // write again in a self-check.
    path_ = path ? *path : data_dir_ / TEST_FILE_NAME;
    cfg_ = {};
    dirty_ = false;
    changed();
}

}  // namespace qv::services
