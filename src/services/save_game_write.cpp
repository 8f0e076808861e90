// SaveGame: the write path, wipe and the self-check paths.
#include <system_error>

#include "platform/durable_file.h"
#include "services/save_game.h"
#include "sim/json_writer.h"
#include "sim/sim_core.h"
#include "sim/sim_json.h"

namespace qv::services {
namespace fs = std::filesystem;

namespace {

// Deletes a sibling that a failed step left behind; a folder under that name
// is not ours to remove.
void remove_leftover(const fs::path& p) {
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(p, ec))) platform::remove_file(p);
}

}  // namespace

bool SaveGame::write_now() {
    const WriteResult result = write_once();
    if (result == WRITE_OK) {
        schreibfehler_ = 0;
    } else {
        ++schreibfehler_;
        if (schreibfehler_ == 1 || schreibfehler_ % 10 == 0) schreibfehler_gemeldet.emit();
    }
    return result != WRITE_FAILED;
}

SaveGame::WriteResult SaveGame::write_once() {
    if (core_ == nullptr || read_only_) return WRITE_OK;
    if (ladesperre_) return WRITE_FAILED;

    std::string text;
    if (bricht_naechsten_ab_) {
        bricht_naechsten_ab_ = false;
        text = TORN_TEXT;
    } else {
        text = sim::write_json_full_precision(core_->to_save());
    }

    // The per-user folder does not exist before the first save of a machine.
    if (std::error_code ec; !data_dir_.empty() && !fs::exists(data_dir_, ec) && !ec) {
        (void)platform::create_private_dir(data_dir_);
    }

    const fs::path tmp = tmp_path();
    if (platform::FileResult w = platform::write_file_synced(tmp, text); !w) {
        // A sibling that was opened but not completed is of no use to a load.
        remove_leftover(tmp);
        warn("SaveGame: kann %s nicht schreiben", tmp, w.error);
        return WRITE_FAILED;
    }

    // Read back what reached the disk: only a complete, parseable text may
    // replace the save. The exact-number reader gives back every 64-bit whole
    // number and every real bit for bit, so the parsed image is the state
    // itself, and that is what the cloud copy receives.
    platform::ReadResult back = platform::read_whole_file(tmp, MAX_FILE_BYTES);
    std::optional<sim::StateJson> parsed;
    if (back && back.text == text) parsed = sim::sim_json::parse(back.text);
    if (!parsed || !parsed->is_object()) {
        platform::remove_file(tmp);
        log_.error("SaveGame: geschriebener Stand ist unlesbar, Hauptdatei und Sicherung bleiben stehen");
        return WRITE_FAILED;
    }

    if (platform::FileResult r = platform::rename_replacing(tmp, path_); !r) {
        if (r.replaced) {
            // The new save is in place, but the folder entry may not survive
            // a power loss: not a good write. The backup keeps the last
            // durable state.
            warn("SaveGame: %s ersetzt, aber nicht dauerhaft gesichert", path_, r.error);
            return WRITE_FAILED;
        }
        // The complete sibling stays: it is the second load candidate.
        warn("SaveGame: %s nicht ersetzbar, alter Stand bleibt", path_, r.error);
        return WRITE_FAILED;
    }

    letzte_sicherung_ok_ = refresh_backup();

    save_written.emit();
    if (cloud_ != nullptr) cloud_->queue_cloud_save(*parsed, false);

    return letzte_sicherung_ok_ ? WRITE_OK : WRITE_BACKUP_FAILED;
}

// A byte copy of the save file, made like the save itself: the sibling is
// written and synced, then renamed over the backup.
bool SaveGame::refresh_backup() {
    const fs::path tmp = backup_tmp_path();
    platform::ReadResult source = platform::read_whole_file(path_, MAX_FILE_BYTES);
    platform::FileResult r = source.status;
    if (source) {
        r = platform::write_file_synced(tmp, source.text);
        if (r) r = platform::rename_replacing(tmp, backup_);
        if (!r) remove_leftover(tmp);
    }
    if (!r) warn("SaveGame: Sicherung nicht schreibbar (%d) — %s bleibt alt", backup_, r.error);
    return r.ok();
}

bool SaveGame::wipe() {
    if (read_only_) {
        log_.error("SaveGame: Werkzeuglauf, Spielstand bleibt unverändert");
        return false;
    }
    ladesperre_ = false;
    neustart_noetig_ = false;
    bool all_gone = true;
    for (const fs::path& p : {path_, backup_, tmp_path(), backup_tmp_path()}) {
        if (platform::FileResult r = platform::remove_file(p); !r) {
            all_gone = false;
            std::string line = "SaveGame: ";
            line += r.reason;
            log_.error(line);
        }
    }
    return all_gone;
}

void SaveGame::use_test_paths() {
    path_ = data_dir_ / TEST_FILE_NAME;
    backup_ = data_dir_ / TEST_BACKUP_NAME;
    read_only_ = false;
    ladesperre_ = false;
}

}  // namespace qv::services
