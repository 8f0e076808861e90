// SaveGame: preparation, timers, loading, rescue copies and the background
// reload. The write path is in save_game_write.cpp.
#include "services/save_game.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/durable_file.h"
#include "sim/sim_core.h"
#include "sim/sim_json.h"

namespace qv::services {
namespace fs = std::filesystem;

static_assert(SaveGame::RESCUE_SUFFIX == platform::RESCUE_SUFFIX &&
              SaveGame::RESCUE_NAME_TRIES == platform::RESCUE_NAME_TRIES,
              "the save and the other user files share one rescue naming rule");

namespace {

constexpr int64_t seconds_to_ms(double s) { return static_cast<int64_t>(s * 1000.0); }

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

// True when something exists under the name, or when asking failed for
// another reason than absence (that file is then seen, and unreadable).
bool present(const fs::path& p) {
    std::error_code ec;
    const bool exists = fs::exists(p, ec);
    return exists || ec;
}

// The "version" of an image, 0 when absent or not a number.
double image_version(const sim::StateJson& image) {
    auto it = image.find("version");
    if (it == image.end() || !it->is_number()) return 0.0;
    return it->get<double>();
}

// A byte copy of `text` (the content of `source`) under the rescue name for
// `stamp`. A name that already holds the same bytes counts as done (a second
// load within the same second, or a copy made before a crash); a name that
// holds something else is kept, and a numbered name is tried instead.
platform::FileResult rescue_copy(const fs::path& source, const std::string& text, int64_t stamp,
                                 fs::path* made) {
    fs::path base = with_suffix(source, SaveGame::RESCUE_SUFFIX);
    base += std::to_string(stamp);
    for (int n = 1; n <= SaveGame::RESCUE_NAME_TRIES; ++n) {
        fs::path name = base;
        if (n > 1) {
            std::string number = "-";
            number += std::to_string(n);
            name += number;
        }
        if (present(name)) {
            platform::ReadResult there = platform::read_whole_file(name, SaveGame::MAX_FILE_BYTES);
            if (there && there.text == text) {
                *made = name;
                return {};
            }
            continue;
        }
        const fs::path part = with_suffix(name, ".part");
        platform::FileResult r = platform::write_file_durably(name, text, part);
        if (!r) platform::remove_file(part);
        else *made = name;
        return r;
    }
    platform::FileResult full;
    full.error = EEXIST;
    full.reason = "every rescue name is taken: ";
    full.reason += base.string();
    return full;
}

}  // namespace

SaveGame::SaveGame(fs::path data_dir, const std::vector<std::string>& user_args, const sim::Clock& clock,
                   sim::LogSink& log, Sleep sleep)
    : data_dir_(std::move(data_dir)),
      path_(data_dir_ / FILE_NAME),
      backup_(data_dir_ / BACKUP_NAME),
      clock_(clock),
      log_(log),
      sleep_(std::move(sleep)) {
    if (!sleep_) {
        sleep_ = [](int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    }
    // A native program has no script line of its own, so the user arguments
    // alone decide.
    if (ist_werkzeuglauf(user_args)) {
        read_only_ = true;
        return;
    }
    next_autosave_ms_ = clock_.monotonic_ms() + seconds_to_ms(AUTOSAVE_SECONDS);
}

SaveGame::~SaveGame() = default;

bool SaveGame::ist_werkzeuglauf(const std::vector<std::string>& user_args) { return !user_args.empty(); }

fs::path SaveGame::tmp_path() const { return with_suffix(path_, TMP_SUFFIX); }
fs::path SaveGame::backup_tmp_path() const { return with_suffix(backup_, TMP_SUFFIX); }

void SaveGame::warn(std::string_view message, const fs::path& path, int error) {
    std::string out(message);
    if (size_t at = out.find("%d"); at != std::string::npos) out.replace(at, 2, std::to_string(error));
    if (size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, path.string());
    if (error != 0) {
        out += ": ";
        out += platform::system_reason(error);
    }
    log_.error(out);
}

SaveGame::Problem SaveGame::problem() const {
    if (zu_neu_) return Problem::TooNew;
    if (neustart_noetig_) return Problem::RestartNeeded;
    if (ladesperre_) return Problem::Locked;
    if (!letzte_sicherung_ok_) return Problem::BackupFailed;
    if (schreibfehler_ > 0) return Problem::WriteFailed;
    return Problem::None;
}

// ---- Timers ----------------------------------------------------------------------------

void SaveGame::poll() {
    const int64_t now = clock_.monotonic_ms();
    if (ladeversuch_geplant_ && now >= reload_due_ms_) background_reload();
    if (next_autosave_ms_ && now >= *next_autosave_ms_) {
        write_now();
        const int64_t period = seconds_to_ms(AUTOSAVE_SECONDS);
        *next_autosave_ms_ += ((now - *next_autosave_ms_) / period + 1) * period;
    }
}

void SaveGame::schedule_reload() {
    if (ladeversuch_geplant_) return;
    ladeversuch_geplant_ = true;
    reload_due_ms_ = clock_.monotonic_ms() + seconds_to_ms(LOAD_RETRY_BACKGROUND_SECONDS);
}

// ---- Loading ---------------------------------------------------------------------------

bool SaveGame::load_into(sim::SimCore& core) {
    core_ = &core;
    aus_sicherung_geladen_ = false;
    ladesperre_ = false;
    neustart_noetig_ = false;
    zu_neu_ = false;

    LoadResult result = load_pass(core, false);
    for (int pass = 1; result == LOAD_LOCKED && pass < LOAD_RETRY_COUNT; ++pass) {
        sleep_(seconds_to_ms(LOAD_RETRY_SECONDS));
        result = load_pass(core, false);
    }
    if (result == LOAD_INVALID) result = load_pass(core, true);

    switch (result) {
        case LOAD_OK:
            schreibfehler_ = 0;
            return true;
        case LOAD_TOO_NEW:
            zu_neu_ = true;
            set_lock();
            return false;
        case LOAD_LOCKED:
            set_lock();
            schedule_reload();
            return false;
        case LOAD_MISSING:
        case LOAD_INVALID:
            return false;
    }
    return false;
}

SaveGame::LoadResult SaveGame::load_pass(sim::SimCore& core, bool rescue) {
    const fs::path candidates[] = {path_, tmp_path(), backup_};
    bool seen = false;
    bool read_error = false;
    bool too_new = false;
    bool main_unusable = false;  // the save file itself was read and refused

    for (const fs::path& candidate : candidates) {
        if (!present(candidate)) continue;
        seen = true;
        platform::ReadResult file = platform::read_whole_file(candidate, MAX_FILE_BYTES);
        if (!file) {
            read_error = true;
            // Something that is no regular file, or one too large to be a
            // save, is not a passing fault: its reason says what is there.
            if (file.status.error == EINVAL || file.status.error == EFBIG) log_.error("SaveGame: " + file.status.reason);
            else warn("SaveGame: %s vorübergehend nicht lesbar", candidate, file.status.error);
            continue;
        }
        std::optional<sim::StateJson> image = sim::sim_json::parse(file.text);
        if (image && image->is_object() && image_version(*image) > static_cast<double>(sim::SimCore::SAVE_VERSION)) {
            too_new = true;
            break;
        }
        if (image && image->is_object() && core.from_save(*image)) {
            core.apply_offline_progress(LOAD_CATCHUP_BUDGET_MS);
            aus_sicherung_geladen_ = candidate == backup_;
            // A damaged save file is about to be replaced by the next write
            // of the state loaded from its sibling or backup: keep its bytes.
            if (main_unusable && !read_only_) rescue_copies({path_});
            return LOAD_OK;
        }
        if (candidate == path_) main_unusable = true;
        warn("SaveGame: %s unbrauchbar, versuche Sicherung", candidate);
    }

    if (too_new) return LOAD_TOO_NEW;
    if (read_error) return LOAD_LOCKED;
    if (rescue && seen && !read_only_) {
        if (!rescue_copies({path_, backup_})) return LOAD_LOCKED;
    }
    return seen ? LOAD_INVALID : LOAD_MISSING;
}

bool SaveGame::rescue_copies(const std::vector<fs::path>& files) {
    const int64_t stamp = clock_.unix_seconds();  // one stamp for every copy of this rescue
    bool all_ok = true;
    for (const fs::path& file : files) {
        if (!present(file)) continue;
        platform::ReadResult original = platform::read_whole_file(file, MAX_FILE_BYTES);
        platform::FileResult r = original.status;
        fs::path made;
        if (original) r = rescue_copy(file, original.text, stamp, &made);
        if (!r) {
            all_ok = false;
            warn("SaveGame: Rettungskopie für %s fehlgeschlagen (%d)", file, r.error);
        } else {
            std::string line = "SaveGame: Rettungskopie ";
            line += made.string();
            log_.info(line);
        }
    }
    return all_ok;
}

void SaveGame::set_lock() {
    if (ladesperre_) return;
    ladesperre_ = true;
    schreibfehler_ = std::max<int64_t>(schreibfehler_, 1);
    schreibfehler_gemeldet.emit();
}

void SaveGame::background_reload() {
    ladeversuch_geplant_ = false;
    if (!ladesperre_ || core_ == nullptr) return;

    // A private core over the same data, whose signals and log go nowhere:
    // the live game is not touched, and the facade ignores cores but its own.
    sim::NullLogSink quiet_log;
    const sim::SimEnv& live = core_->env();
    const sim::SimEnv quiet{live.data, quiet_log, live.clock, live.translate};
    auto probe = std::make_unique<sim::SimCore>(quiet);
    const bool was_backup = aus_sicherung_geladen_;
    const LoadResult result = load_pass(*probe, true);
    aus_sicherung_geladen_ = was_backup;  // describes the live game's load
    probe.reset();

    switch (result) {
        case LOAD_OK:
            neustart_noetig_ = true;
            schreibfehler_gemeldet.emit();
            break;
        case LOAD_LOCKED:
            schedule_reload();
            break;
        case LOAD_TOO_NEW:
            zu_neu_ = true;
            schreibfehler_gemeldet.emit();
            break;
        case LOAD_INVALID:
        case LOAD_MISSING:
            ladesperre_ = false;
            schreibfehler_ = 0;
            break;
    }
}

}  // namespace qv::services
