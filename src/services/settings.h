// The player's preferences: every value kept in memory, typed reads with
// defaults, and the whole store written to settings.cfg in the user data
// folder at most every 5 s (or at once on flush). Each write goes to a
// ".tmp" sibling, is read back, and only then replaces the file; the last
// loadable file is kept with ".bak" appended. Tool runs read and write the
// same file as normal runs, except the self-check modes ("--selftest",
// "--griptest", "--asset-selftest"): they read the player's file but keep
// every change to it in memory; use_test_path gives them a file of their
// own to write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/settings_file.h"
#include "services/settings_keys.h"
#include "sim/host.h"

namespace qv::services {

class Settings {
public:
    static constexpr std::string_view SECTION = "arena";
    static constexpr std::string_view FILE_NAME = "settings.cfg";
    static constexpr std::string_view TEST_FILE_NAME = "selftest_settings.cfg";
    static constexpr int64_t FLUSH_INTERVAL_MS = 5000;
    static constexpr std::size_t MAX_KEPT_READS = 64;

    // Called with "de" or "en" whenever the interface language is set.
    using LanguageHook = std::function<void(std::string_view language)>;

    // Without a user data folder (`data_dir` empty) the store lives in memory
    // only: nothing is read or written.
    //
    // Prepares the store: loads settings.cfg in `data_dir` (else its backup),
    // runs the one-time sound migration, applies the language (English under
    // "--probe" or "--griptest" among `user_args`) and starts the 5-s flush,
    // which poll() drives from `clock`'s monotonic time.
    //
    // With `hold_in_memory` (the self-check modes) the player's settings.cfg
    // and its backup are read but never written or deleted: changes stay in
    // memory, and only a file chosen by use_test_path() is written.
    Settings(std::filesystem::path data_dir, const std::vector<std::string>& user_args,
             const sim::Clock& clock, sim::LogSink& log, LanguageHook on_language = {},
             bool hold_in_memory = false);

    // Typed read. The fallback, when given, takes the place of the table's
    // default. A stored value of another type yields the default, except that
    // whole numbers and reals convert into each other (a real is cut toward
    // zero); a value that is not finite, lies outside the key's range, or
    // that this build cannot read yields the default too. nullopt only for a
    // key that is not stored and has no default.
    // Answers are kept until the store changes: the windows and the sound ask
    // for the same keys every frame.
    std::optional<SettingValue> get_value(std::string_view key,
                                          std::optional<SettingValue> fallback = std::nullopt) const;

    // The same, for a known type; a key of another kind gives the fallback
    // (or false, 0, 0.0, "", (0, 0)).
    bool get_bool(std::string_view key, std::optional<bool> fallback = std::nullopt) const;
    int64_t get_int(std::string_view key, std::optional<int64_t> fallback = std::nullopt) const;
    double get_real(std::string_view key, std::optional<double> fallback = std::nullopt) const;
    std::string get_text(std::string_view key, std::optional<std::string> fallback = std::nullopt) const;
    Point2i get_point(std::string_view key, std::optional<Point2i> fallback = std::nullopt) const;

    // Stores a value in section "arena"; an equal stored value is left alone
    // and does not mark the store dirty. False (nothing stored) for a key that
    // cannot be written as one line of the file.
    bool set_value(std::string_view key, SettingValue value);

    // Writes the store now if it is dirty. False when the write failed: the
    // warning is logged, last_error() says why, and the store stays dirty.
    bool flush();

    // The 5-s timer: flushes once each time a period has passed.
    void poll();

    // (Re)loads the store from the file, falling back to the backup (which
    // leaves the store dirty so the next write restores the file).
    void load_from_disk();

    // Switches the interface language to the stored "locale" ("en" unless it
    // is "de").
    void apply_locale();

    // Empties the store, writes it and deletes the backup (self-checks).
    bool reset();

    // Switches to another file with an empty, clean store; nothing is loaded.
    // The default is selftest_settings.cfg in the user data folder.
    void use_test_path(std::optional<std::filesystem::path> path = std::nullopt);

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path tmp_path() const;
    std::filesystem::path backup_path() const;
    bool is_dirty() const { return dirty_; }
    // Moves whenever a stored value may have changed (a write that stores, a
    // load, a reset, a switch of file); a reader may keep what it derived
    // from the settings until it moves.
    uint64_t changes() const { return changes_; }
    bool memory_only() const { return data_dir_.empty() && path_ == FILE_NAME; }
    // True while writes to the player's own file are held back (see the constructor).
    bool holds_player_file() const { return hold_in_memory_ && path_ == data_dir_ / FILE_NAME; }
    // The self-check modes, the capsule capture and the three films named
    // among the arguments hold the file as well.
    static bool is_self_check(const std::vector<std::string>& user_args);
    const std::string& language() const { return language_; }
    const std::string& last_error() const { return last_error_; }

    // Capture options that force the English interface unless the
    // arguments also hold "--language".
    static constexpr std::array<std::string_view, 7> MARKETING_ARGS = {
        "--screenshot", "--trailer", "--ability-video", "--spielgefuehl-video", "--kapsel", "--monsheet", "--vfxsheet"};
    // True when the user arguments ask for the English interface: "--probe",
    // "--griptest", or a capture option of MARKETING_ARGS without "--language".
    static bool forces_english(const std::vector<std::string>& user_args);

    // Switches the interface language ("de", else English) for this run;
    // stores nothing.
    void set_language(std::string language);

private:
    void migrate_sound_once();
    // The store changed: kept answers end.
    void changed();
    // get_value's answer, worked out from the store or kept from an earlier
    // read of the same key and fallback since the last change. The reference
    // holds until the next read.
    const std::optional<SettingValue>& read(std::string_view key, const std::optional<SettingValue>& fallback) const;
    std::optional<SettingValue> read_store(std::string_view key, const std::optional<SettingValue>& fallback) const;
    // Logs `message` with the path and, for a system failure, its reason;
    // keeps `reason` for last_error().
    bool fail_write(std::string_view message, std::string reason, int error = 0);

    std::filesystem::path data_dir_;
    std::filesystem::path path_;
    const sim::Clock& clock_;
    sim::LogSink& log_;
    LanguageHook on_language_;
    SettingsDocument cfg_;
    bool dirty_ = false;
    bool hold_in_memory_ = false;
    std::string language_ = "en";
    std::string last_error_;
    int64_t next_flush_ms_ = 0;
    uint64_t changes_ = 1;
    struct KeptRead {
        std::size_t hash = 0;  // of the key
        std::string key;
        std::optional<SettingValue> fallback;
        std::optional<SettingValue> answer;
    };
    mutable std::vector<KeptRead> kept_reads_;
};

}  // namespace qv::services
