// The durable file layer on Windows: the same steps, refusals and error texts
// as on POSIX systems. The new text is written and its buffers flushed to the
// disk (FlushFileBuffers), then moved over the target with a write-through
// move, which returns only once the replace is on the disk; Windows has no
// separate folder sync. Paths go to the system as UTF-16.
#include <cerrno>
#include <system_error>
#include <utility>

#include <windows.h>

#include "platform/durable_file_internal.h"

namespace qv::platform {
namespace fs = std::filesystem;

namespace {

using durable_detail::failure;
using durable_detail::injected_sync_error;
using durable_detail::not_a_regular_file;
using durable_detail::too_large;
using durable_detail::parent_of;
using durable_detail::path_text;
using durable_detail::step;

// The errno-style code for a Windows error, so callers and messages see the
// same codes and texts on every system.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS: return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER: return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        default: return EIO;
    }
}

int last_errno() { return errno_of(::GetLastError()); }

// The attributes of what is at `path`, or INVALID_FILE_ATTRIBUTES.
DWORD attributes_of(const fs::path& path) { return ::GetFileAttributesW(path.c_str()); }

bool is_folder(const fs::path& path) {
    const DWORD a = attributes_of(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (valid()) ::CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

private:
    HANDLE h_;
};

// WriteFile takes 32-bit lengths: long texts go in pieces.
bool write_all(HANDLE h, std::string_view data) {
    constexpr size_t PIECE = 1U << 30U;
    while (!data.empty()) {
        const DWORD want = static_cast<DWORD>(data.size() < PIECE ? data.size() : PIECE);
        DWORD done = 0;
        if (!::WriteFile(h, data.data(), want, &done, nullptr)) return false;
        if (done == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data.remove_prefix(done);
    }
    return true;
}

}  // namespace

ReadResult read_whole_file(const fs::path& path, std::size_t max_bytes) {
    ReadResult out;
    if (is_folder(path)) {
        out.status = failure(EISDIR, "cannot read", path);
        return out;
    }
    Handle h(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
        out.status = failure(last_errno(), "cannot open", path);
        return out;
    }
    // Pipes and devices are refused before the first read, which could wait.
    if (::GetFileType(h.get()) != FILE_TYPE_DISK) {
        out.status = not_a_regular_file(path);
        return out;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h.get(), &size)) {
        out.status = failure(last_errno(), "cannot inspect", path);
        return out;
    }
    if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
        out.status = too_large(path, max_bytes);
        return out;
    }
    if (size.QuadPart > 0) out.text.reserve(static_cast<size_t>(size.QuadPart));
    char buf[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) {
            out.status = failure(last_errno(), "cannot read", path);
            out.text.clear();
            return out;
        }
        if (n == 0) break;
        if (static_cast<size_t>(n) > max_bytes - out.text.size()) {
            out.status = too_large(path, max_bytes);
            out.text.clear();
            return out;
        }
        out.text.append(buf, n);
    }
    return out;
}

FileResult write_file_synced(const fs::path& path, std::string_view content, FileAccess) {
    // The user's profile folder is private already; the rights stay as inherited.
    // A folder in the file's place is refused as POSIX open() refuses it.
    if (is_folder(path)) return failure(EISDIR, "cannot create", path);
    Handle h(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return failure(last_errno(), "cannot create", path);
    step("opened", path);
    std::string_view first = content.substr(0, content.size() / 2);
    if (!write_all(h.get(), first)) return failure(last_errno(), "cannot write", path);
    step("half_written", path);
    if (!write_all(h.get(), content.substr(first.size()))) return failure(last_errno(), "cannot write", path);
    step("written", path);
    if (const int injected = injected_sync_error(durable_test::Sync::File, path); injected != 0) {
        return failure(injected, "cannot sync", path);
    }
    if (!::FlushFileBuffers(h.get())) return failure(last_errno(), "cannot sync", path);
    if (!::CloseHandle(h.release())) return failure(last_errno(), "cannot close", path);
    step("synced", path);
    return {};
}

FileResult create_private_dir(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (!is_folder(path)) return failure(ec ? ENOENT : ENOTDIR, "cannot create folder", path);
    return {};
}

FileResult sync_dir(const fs::path& dir) {
    // Windows cannot sync a folder's entries, and needs not: a write-through
    // move returns once it is on the disk. A missing folder is still an error,
    // as on POSIX, and the test hook sees the step as it does there.
    if (!is_folder(dir)) return failure(attributes_of(dir) == INVALID_FILE_ATTRIBUTES ? last_errno() : ENOTDIR,
                                        "cannot open folder", dir);
    if (const int injected = injected_sync_error(durable_test::Sync::Folder, dir); injected != 0) {
        return failure(injected, "cannot sync folder", dir);
    }
    return {};
}

FileResult rename_replacing(const fs::path& from, const fs::path& to) {
    step("renaming", to);
    std::string what = "cannot rename ";
    what += path_text(from);
    what += " over";
    // MoveFileEx would answer "access denied" for a folder; POSIX says EISDIR.
    if (is_folder(to)) return failure(EISDIR, what, to);
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return failure(last_errno(), what, to);
    }
    step("renamed", to);
    // As on POSIX: a folder step that fails after the move fails the call,
    // with the new file in place.
    FileResult synced = sync_dir(parent_of(to));
    if (parent_of(from) != parent_of(to)) {
        if (FileResult other = sync_dir(parent_of(from)); synced && !other) synced = std::move(other);
    }
    step("dir_synced", to);
    synced.replaced = !synced.ok();
    return synced;
}

FileResult create_private_file(const fs::path& target, std::string_view content) {
    // The user data folder is the user's own; a new file there inherits its
    // rights, which keep other users out.
    fs::path tmp = target;
    tmp += L".tmp";
    ::DeleteFileW(tmp.c_str());
    if (FileResult written = write_file_synced(tmp, content); !written) {
        ::DeleteFileW(tmp.c_str());
        return written;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    if (!::MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const int code = last_errno();
        ::DeleteFileW(tmp.c_str());
        return failure(code, "cannot create", target);
    }
    return {};
}

FileResult remove_file(const fs::path& path) {
    if (is_folder(path)) return failure(EISDIR, "cannot delete", path);
    if (!::DeleteFileW(path.c_str())) {
        const int code = last_errno();
        if (code == ENOENT) return {};
        return failure(code, "cannot delete", path);
    }
    return {};
}

FileResult make_dir_exclusive(const fs::path& path) {
    // CreateDirectory is one step that exactly one process wins; anything
    // already under that name (file or folder) makes it fail.
    if (!::CreateDirectoryW(path.c_str(), nullptr)) return failure(last_errno(), "cannot create folder", path);
    return {};
}

FileResult remove_empty_dir(const fs::path& path) {
    // RemoveDirectory deletes only an empty folder; one with entries fails
    // (ERROR_DIR_NOT_EMPTY) and stays.
    if (!::RemoveDirectoryW(path.c_str())) {
        const int code = last_errno();
        if (code == ENOENT) return {};
        return failure(code, "cannot delete folder", path);
    }
    return {};
}

}  // namespace qv::platform
