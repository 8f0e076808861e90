// SaveGame, the save service: loads the save file into the simulation at
// start and writes the core's image back every 30 s and whenever a caller
// asks. It keeps no game state of its own, only the core it loaded into, the
// file paths and a few status flags that the interface reads.
//
// Its rules:
//   - a write never leaves a half-written save: the text goes to a ".tmp"
//     sibling, is synced, read back and parsed, and only then renamed over the
//     save; the backup is refreshed the same way after every good write;
//   - a save that exists but cannot be used is copied aside (".unladbar-"
//     rescue copies) before anything may replace it; one that cannot be read
//     at all, or that a newer build wrote, sets the load lock, which refuses
//     every write;
//   - a tool run (any user argument) loads read-only and never writes.
//
// Timers run without a toolkit: the program calls poll() from its main loop,
// and poll() reads the monotonic time of the injected clock. The blocking
// pause between the load attempts at start is injected too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/cloud_save_queue.h"
#include "sim/host.h"
#include "sim/records.h"
#include "sim/signal.h"
#include "sim/sim_host.h"

namespace qv::sim {
class SimCore;
}

namespace qv::services {

class SaveGame final : public sim::SaveLoader {
public:
    static constexpr std::string_view FILE_NAME = "save.json";
    static constexpr std::string_view BACKUP_NAME = "save.bak.json";
    static constexpr std::string_view TEST_FILE_NAME = "selftest_save.json";
    static constexpr std::string_view TEST_BACKUP_NAME = "selftest_save.bak.json";
    static constexpr std::string_view TMP_SUFFIX = ".tmp";
    static constexpr std::string_view RESCUE_SUFFIX = ".unladbar-";
    // The text a write stores once after debug_break_next_write.
    static constexpr std::string_view TORN_TEXT = "{ abgebrochen";

    static constexpr double AUTOSAVE_SECONDS = 30.0;
    static constexpr double LOAD_RETRY_SECONDS = 0.25;
    static constexpr int LOAD_RETRY_COUNT = 3;
    static constexpr double LOAD_RETRY_BACKGROUND_SECONDS = 30.0;
    // Budget of the offline catch-up slice that runs inside a load.
    static constexpr int64_t LOAD_CATCHUP_BUDGET_MS = 30;
    // Numbered rescue names tried when the plain one holds another file.
    static constexpr int RESCUE_NAME_TRIES = 100;
    // The largest save file read (the save, its backup, their temporary
    // files): four times the largest cloud save a server may send, far above
    // any save of real play; a larger file is refused as unreadable.
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t(64) << 20;

    // Results of one load pass.
    enum LoadResult : int { LOAD_OK = 1, LOAD_MISSING = 0, LOAD_INVALID = -1, LOAD_LOCKED = -2, LOAD_TOO_NEW = -3 };
    // Results of one write.
    enum WriteResult : int { WRITE_FAILED = 0, WRITE_OK = 1, WRITE_BACKUP_FAILED = 2 };

    // What the window service does after the save at a close request.
    enum class CloseDecision { Quit, AskQuitAnyway };
    // The quit-anyway question the window service shows (texts translated there).
    static constexpr std::string_view QUIT_DIALOG_NAME = "SpeichernFehlgeschlagen";
    static constexpr std::string_view QUIT_DIALOG_TITLE = "Quit";
    static constexpr std::string_view QUIT_DIALOG_TEXT =
        "Your progress could not be saved (disk full or file locked). Quit anyway and lose unsaved progress?";
    static constexpr std::string_view QUIT_DIALOG_CONFIRM = "Quit";

    // Blocks the calling thread for the given milliseconds.
    using Sleep = std::function<void(int64_t ms)>;

    // Prepares the service over `data_dir` (the user data folder; tests give a
    // temporary one). Any user argument makes a tool run: read-only, no
    // autosave timer. Otherwise the 30-s autosave starts from now on
    // `clock`'s monotonic time. Without `sleep` the thread really sleeps.
    SaveGame(std::filesystem::path data_dir, const std::vector<std::string>& user_args, const sim::Clock& clock,
             sim::LogSink& log, Sleep sleep = {});
    ~SaveGame() override;
    SaveGame(const SaveGame&) = delete;
    SaveGame& operator=(const SaveGame&) = delete;

    // The one test of a tool run, everywhere in the program: any user argument.
    static bool ist_werkzeuglauf(const std::vector<std::string>& user_args);

    // Loads the save into `core` and remembers the core for every later write.
    // True when a save was loaded (its offline catch-up has begun with a first
    // slice); false when the caller starts a new game.
    bool load_into(sim::SimCore& core) override;

    // Writes the remembered core's image now. True when the save file holds
    // it (also when only the backup copy failed, and in a tool run, where
    // nothing is written); false when the save file was not replaced.
    bool write_now();

    // The timers: the autosave every AUTOSAVE_SECONDS and a scheduled
    // background reload. Call from the main loop; missed periods do not pile up.
    void poll();

    // Clears the load lock and the restart flag and deletes the save, the
    // backup and both temporary files (rescue copies stay). Refused in a tool
    // run, which never changes the player's files. False when a file stayed.
    bool wipe();

    // The self-check file names in the same folder; clears the read-only state
    // and the load lock.
    void use_test_paths();

    // The next write stores TORN_TEXT instead of the image.
    void debug_break_next_write() { bricht_naechsten_ab_ = true; }

    // Where the account's cloud copy goes; nullptr while none is offered.
    // The queue must outlive the service or be set back to nullptr.
    void set_cloud_save(CloudSaveQueue* queue) { cloud_ = queue; }

    // Forgets the remembered core (before it is destroyed); writes then do
    // nothing until the next load_into.
    void forget_core() { core_ = nullptr; }
    // Remembers `core` for later writes without loading anything into it
    // (a self-check writing a private core, then the live one again).
    void bind(sim::SimCore& core) { core_ = &core; }

    // ---- Calls of the window service
    // The application lost focus or the system paused it.
    void on_focus_lost() { write_now(); }
    // The window was asked to close (after settings and replay segment were
    // flushed): quit when the save was written, else ask the quit-anyway question.
    CloseDecision on_close_requested() { return write_now() ? CloseDecision::Quit : CloseDecision::AskQuitAnyway; }

    // ---- Paths (changeable at run time)
    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& backup_path() const { return backup_; }
    void set_path(std::filesystem::path p) { path_ = std::move(p); }
    void set_backup_path(std::filesystem::path p) { backup_ = std::move(p); }
    std::filesystem::path tmp_path() const;
    std::filesystem::path backup_tmp_path() const;
    const std::filesystem::path& data_dir() const { return data_dir_; }

    // ---- State read by the interface
    bool read_only() const { return read_only_; }
    bool ladesperre() const { return ladesperre_; }
    bool zu_neu() const { return zu_neu_; }
    bool neustart_noetig() const { return neustart_noetig_; }
    bool aus_sicherung_geladen() const { return aus_sicherung_geladen_; }
    bool letzte_sicherung_ok() const { return letzte_sicherung_ok_; }
    int64_t schreibfehler() const { return schreibfehler_; }
    bool ladeversuch_geplant() const { return ladeversuch_geplant_; }
    bool bricht_naechsten_ab() const { return bricht_naechsten_ab_; }
    bool autosave_running() const { return next_autosave_ms_.has_value(); }
    const sim::SimCore* core() const { return core_; }

    // Which save problem a notice names: the first of these that holds.
    enum class Problem { None, TooNew, RestartNeeded, Locked, BackupFailed, WriteFailed };
    Problem problem() const;

    // A save problem is to be shown (problem() says which). A listener that
    // connects late checks schreibfehler() > 0 for one reported before.
    sim::Signal<> schreibfehler_gemeldet;
    // A save was written and read back. A facade loaded through this service
    // passes it on as its own `save_written`.
    sim::Signal<> save_written;
    sim::Signal<>* save_written_signal() override { return &save_written; }

private:
    LoadResult load_pass(sim::SimCore& core, bool rescue);
    // Copies each existing file of `files` aside under one stamp; false when
    // a copy failed (each failure is logged).
    bool rescue_copies(const std::vector<std::filesystem::path>& files);
    void set_lock();
    void schedule_reload();
    void background_reload();
    WriteResult write_once();
    bool refresh_backup();
    // Logs `message` with %s as the path; a failure's errno code (when not 0)
    // fills %d and its system reason is appended.
    void warn(std::string_view message, const std::filesystem::path& path, int error = 0);

    std::filesystem::path data_dir_;
    std::filesystem::path path_;
    std::filesystem::path backup_;
    const sim::Clock& clock_;
    sim::LogSink& log_;
    Sleep sleep_;
    CloudSaveQueue* cloud_ = nullptr;
    sim::SimCore* core_ = nullptr;

    bool read_only_ = false;
    bool ladesperre_ = false;
    bool zu_neu_ = false;
    bool neustart_noetig_ = false;
    bool aus_sicherung_geladen_ = false;
    bool letzte_sicherung_ok_ = true;
    int64_t schreibfehler_ = 0;
    bool ladeversuch_geplant_ = false;
    bool bricht_naechsten_ab_ = false;

    std::optional<int64_t> next_autosave_ms_;  // none in a tool run
    int64_t reload_due_ms_ = 0;
};

}  // namespace qv::services
