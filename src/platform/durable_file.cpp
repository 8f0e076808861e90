// The durable file steps built from each system's primitives
// (durable_file_posix.cpp, durable_file_win.cpp), and what they share: the
// test hooks and the error texts.
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "platform/durable_file_internal.h"

namespace qv::platform {
namespace fs = std::filesystem;

namespace {

// The hook sits in a function-local static, built on first use, and is returned by reference so
// that set_step_hook can replace the same object that step calls.
durable_test::StepHook& step_hook() {
    static durable_test::StepHook hook;
    return hook;
}

durable_test::SyncHook& sync_hook() {
    static durable_test::SyncHook hook;
    return hook;
}

}  // namespace

std::string system_reason(int error) {
    std::string text = std::generic_category().message(error);
    // Only a leading ASCII capital is lowered, so "No space left on device" becomes "no space left
    // on device"; the empty check guards text[0].
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

namespace durable_test {
void set_step_hook(StepHook hook) { step_hook() = std::move(hook); }
void set_sync_hook(SyncHook hook) { sync_hook() = std::move(hook); }
}  // namespace durable_test

namespace durable_detail {

void step(std::string_view name, const fs::path& path) {
    // Calling an empty std::function throws, so an unset hook must be tested for first.
    if (step_hook()) step_hook()(name, path);
}

int injected_sync_error(durable_test::Sync what, const fs::path& path) {
    return sync_hook() ? sync_hook()(what, path) : 0;
}

std::string path_text(const fs::path& path) {
    try {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (...) {  // a Windows name that is no valid UTF-16 cannot be shown as such
        return "(unprintable path)";
    }
}

FileResult failure(int code, std::string_view what, const fs::path& path) {
    FileResult r;
    // ok() means error == 0, so a failure passed in with code 0 would read as success; EIO keeps
    // it a failure, and the reason below is built from the same code.
    r.error = code != 0 ? code : EIO;
    r.reason = what;
    r.reason += ' ';
    r.reason += path_text(path);
    r.reason += ": ";
    r.reason += system_reason(r.error);
    return r;
}

FileResult not_a_regular_file(const fs::path& path) {
    FileResult r;
    r.error = EINVAL;
    r.reason = "cannot read " + path_text(path) + ": not a regular file";
    return r;
}

FileResult too_large(const fs::path& path, std::size_t limit) {
    FileResult r;
    r.error = EFBIG;
    r.reason = "cannot read " + path_text(path) + ": larger than " + std::to_string(limit) + " bytes";
    return r;
}

fs::path parent_of(const fs::path& path) {
    fs::path parent = path.parent_path();
    // A bare "a.json" has an empty parent, which cannot be opened as a folder for syncing.
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace durable_detail

FileResult write_file_durably(const fs::path& target, std::string_view content, FileAccess access) {
    fs::path tmp = target;
    // += extends the file name where / would add a path component: "a.json" becomes "a.json.tmp"
    // in the same folder, so the rename stays within one folder.
    tmp += ".tmp";
    return write_file_durably(target, content, tmp, access);
}

FileResult write_file_durably(const fs::path& target, std::string_view content, const fs::path& tmp,
                              FileAccess access) {
    // Returning before the rename is what leaves the target untouched when the write or sync
    // fails.
    if (FileResult r = write_file_synced(tmp, content, access); !r) return r;
    return rename_replacing(tmp, target);
}

FileResult copy_replacing(const fs::path& from, const fs::path& to, std::size_t max_bytes) {
    // The source is read completely first, so an unreadable or oversized one fails before anything
    // is created beside `to`.
    ReadResult src = read_whole_file(from, max_bytes);
    if (!src) return src.status;
    fs::path part = to;
    part += ".part";
    FileResult r = write_file_durably(to, src.text, part);
    if (!r) {
        std::error_code ignored;
        // The removal has its own error code so that r still reports the original failure. If the
        // rename was already done, there is no sibling left to remove.
        fs::remove(part, ignored);
    }
    return r;
}

fs::path rescue_name(const fs::path& file, int64_t stamp, int n) {
    fs::path name = file;
    name += std::string(RESCUE_SUFFIX);
    name += std::to_string(stamp);
    // For "a.json" and stamp 1700, n = 1 gives "a.json.unladbar-1700" and n = 2 gives
    // "a.json.unladbar-1700-2".
    if (n > 1) {
        name += "-";
        name += std::to_string(n);
    }
    return name;
}

FileResult set_aside(const fs::path& file, int64_t stamp, fs::path* made) {
    for (int n = 1; n <= RESCUE_NAME_TRIES; ++n) {
        const fs::path name = rescue_name(file, stamp, n);
        // A dangling link counts as taken too: nothing is replaced.
        std::error_code ec;
        const fs::file_status there = fs::symlink_status(name, ec);
        // A name whose state cannot be determined, for example for lack of permission, is skipped
        // like a taken one; only a clear "not found" lets the rename go ahead.
        if (fs::exists(there) || (ec && ec != std::errc::no_such_file_or_directory)) continue;
        // A failed rename ends the search, and `made` is written only on success.
        FileResult r = rename_replacing(file, name);
        if (r && made != nullptr) *made = name;
        return r;
    }
    FileResult full;
    full.error = EEXIST;
    full.reason = "every rescue name is taken: " + durable_detail::path_text(rescue_name(file, stamp, 1));
    return full;
}

}  // namespace qv::platform
