// Files that hold progress: whole-file reads and writes that survive a crash
// or a power loss. A replaced file is either the old one or the complete new
// one, never empty or zero-filled: the new text goes to a sibling, is synced
// to the disk, renamed over the target, and the folder entry is synced too.
//
// Every call reports its outcome as a value; nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qv::platform {

struct FileResult {
    int error = 0;          // errno-style code, 0 on success
    std::string reason;     // what failed, where and the system's reason, for logs and notices
    bool replaced = false;  // rename_replacing failed after the rename itself was done

    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
};

struct ReadResult {
    FileResult status;
    std::string text;

    bool ok() const { return status.ok(); }
    explicit operator bool() const { return ok(); }
};

// The system's reason for an errno-style code, in lower case as it goes into
// a sentence: "no space left on device", "permission denied".
std::string system_reason(int error);

// The bound of a whole-file read where the caller names none: settings,
// device ids, lock and state files stay far below it.
inline constexpr std::size_t READ_LIMIT_DEFAULT = std::size_t(4) << 20;

// The whole file as bytes, at most `max_bytes` of them. Only a regular file is
// read: a folder, a pipe, a device or a socket in the file's place is refused
// without waiting on it (EISDIR for a folder, EINVAL for the rest), and so is
// a file larger than `max_bytes` (EFBIG), so an endless or huge file never
// fills the memory. The reason names the path and the cause.
ReadResult read_whole_file(const std::filesystem::path& path, std::size_t max_bytes = READ_LIMIT_DEFAULT);

// Who may read a file this layer creates. Owner: the file is made readable
// and writable by its owner only (0600 on POSIX, also under a permissive
// umask and when an older file with wider rights is replaced), for files with
// personal data; Shared: as the umask allows.
enum class FileAccess { Shared, Owner };

// Creates or truncates `path`, writes `content` and syncs it to the disk
// before returning. Not atomic on its own: it is the first step of a replace
// (write the sibling, check it, then rename_replacing). Anything but a
// regular file in the path's place is refused without waiting on it.
FileResult write_file_synced(const std::filesystem::path& path, std::string_view content,
                             FileAccess access = FileAccess::Shared);

// Renames `from` over `to`, replacing a file that exists there, then syncs the
// folder so the new entry survives a power loss. Fails when `to` is a folder.
// A folder sync that fails after the rename fails the call with `replaced`
// set: `to` holds the new file, but it may not survive a power loss.
FileResult rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// write_file_synced to `tmp` (default: the target's name with ".tmp" appended)
// followed by rename_replacing over `target`. On failure the target is
// untouched; a sibling whose rename failed stays behind.
FileResult write_file_durably(const std::filesystem::path& target, std::string_view content,
                              FileAccess access = FileAccess::Shared);
FileResult write_file_durably(const std::filesystem::path& target, std::string_view content,
                              const std::filesystem::path& tmp, FileAccess access = FileAccess::Shared);

// Creates `target` with `content`, readable and writable by the owner only
// (0600 on POSIX), never replacing anything: the text goes to the sibling
// `target` + ".tmp" (made with those rights), is synced, and is then linked
// into place only when nothing exists under `target` (EEXIST otherwise); the
// folder is synced and the sibling removed. For secrets such as a private key.
FileResult create_private_file(const std::filesystem::path& target, std::string_view content);

// A byte copy of `from` at `to`, replacing what is there, made the durable
// way through the sibling `to` + ".part": `to` is the old file or the whole copy.
// `from` is read as read_whole_file reads it, within `max_bytes`.
FileResult copy_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::size_t max_bytes = READ_LIMIT_DEFAULT);

// The suffix of the names a damaged file is kept under: "<name>" + RESCUE_SUFFIX
// + the Unix time, then "-2", "-3" ... when that name holds another file.
inline constexpr std::string_view RESCUE_SUFFIX = ".unladbar-";
inline constexpr int RESCUE_NAME_TRIES = 100;

// The rescue name `n` (1 = the plain one) of `file` for `stamp`.
std::filesystem::path rescue_name(const std::filesystem::path& file, int64_t stamp, int n);

// Moves a damaged file out of the way under the first free rescue name for
// `stamp`, so the next start does not meet it again and its bytes are kept.
// `made` (when given) receives the new name. EEXIST when every name is taken.
FileResult set_aside(const std::filesystem::path& file, int64_t stamp, std::filesystem::path* made = nullptr);

// Deletes a file and syncs its folder. A file that does not exist counts as
// deleted; a folder in its place is an error.
FileResult remove_file(const std::filesystem::path& path);

// Creates one folder as a single atomic step that at most one process can win:
// fails with EEXIST when anything exists under that name.
FileResult make_dir_exclusive(const std::filesystem::path& path);

// Deletes an empty folder (never its contents) and syncs its parent. A folder
// that does not exist counts as deleted; one that still holds entries stays.
FileResult remove_empty_dir(const std::filesystem::path& path);

// Creates the folder and its parents where missing and makes the folder
// itself private to its owner (0700 on POSIX; Windows keeps the rights of
// the user's profile folder it sits in).
FileResult create_private_dir(const std::filesystem::path& path);

// Syncs a folder's entries to the disk (after a create, rename or delete in it).
FileResult sync_dir(const std::filesystem::path& dir);

// Test-only: a hook called at each named step of the write path, so a test can
// stop or kill the process exactly there. Steps, in order:
//   write_file_synced: "opened" (file created and empty), "half_written",
//                      "written" (all bytes handed over), "synced" (fsync done)
//   rename_replacing:  "renaming" (before the rename), "renamed" (before the
//                      folder sync), "dir_synced"
// The path is the file the step works on (the sibling for the write steps,
// the target for the rename steps).
namespace durable_test {
using StepHook = std::function<void(std::string_view step, const std::filesystem::path& path)>;
void set_step_hook(StepHook hook);  // an empty hook switches it off

// Test-only: called at each sync, before it, with what is synced: a file's
// data (the file's path) or a folder's entries (the folder's path). A hook
// that returns an errno code makes that sync fail with it instead of running;
// 0 lets the real sync run. Lets a test count the syncs and fail one.
enum class Sync { File, Folder };
using SyncHook = std::function<int(Sync what, const std::filesystem::path& path)>;
void set_sync_hook(SyncHook hook);  // an empty hook switches it off
}  // namespace durable_test

}  // namespace qv::platform
