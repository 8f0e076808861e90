// The durable file layer on POSIX systems: open/write/fsync, rename and a
// folder sync.
#include "platform/durable_file_internal.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// fsync of `fd` (the file or folder `path`), retried when interrupted; 0 or
// the errno code.
int sync_fd(int fd, durable_test::Sync what, const fs::path& path) {
    if (const int injected = injected_sync_error(what, path); injected != 0) return injected;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// Closes on every path out; close errors matter for writes and are checked there.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

ReadResult read_whole_file(const fs::path& path, std::size_t max_bytes) {
    ReadResult out;
    // O_NONBLOCK: opening a pipe with no writer would wait for one forever.
    // It is only kept for the inspection below; regular files never block.
    Fd fd(open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        out.status = failure(errno, "cannot open", path);
        return out;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        out.status = failure(errno, "cannot inspect", path);
        return out;
    }
    if (S_ISDIR(st.st_mode)) {
        out.status = failure(EISDIR, "cannot read", path);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.status = not_a_regular_file(path);
        return out;
    }
    if (static_cast<uintmax_t>(st.st_size) > max_bytes) {
        out.status = too_large(path, max_bytes);
        return out;
    }
    if (st.st_size > 0) out.text.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.status = failure(errno, "cannot read", path);
            out.text.clear();
            return out;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (static_cast<size_t>(n) > max_bytes - out.text.size()) {
            out.status = too_large(path, max_bytes);
            out.text.clear();
            return out;
        }
        out.text.append(buf, static_cast<size_t>(n));
    }
    return out;
}

FileResult write_file_synced(const fs::path& path, std::string_view content, FileAccess access) {
    const bool owner_only = access == FileAccess::Owner;
    // O_NONBLOCK: a pipe in the file's place would wait for a reader forever
    // (it fails with ENXIO instead); anything but a regular file is refused.
    Fd fd(open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                        owner_only ? 0600 : 0644));
    if (fd.get() < 0) return failure(errno, "cannot create", path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failure(errno, "cannot inspect", path);
    if (!S_ISREG(st.st_mode)) return failure(EINVAL, "cannot create", path);
    // Set on the descriptor too: the file may have existed with wider rights.
    if (owner_only && (st.st_mode & 07777) != 0600 && ::fchmod(fd.get(), 0600) != 0)
        return failure(errno, "cannot restrict", path);
    step("opened", path);
    // Two halves, so a test can stop the process with a partly written file.
    std::string_view first = content.substr(0, content.size() / 2);
    if (!write_all(fd.get(), first)) return failure(errno, "cannot write", path);
    step("half_written", path);
    if (!write_all(fd.get(), content.substr(first.size()))) return failure(errno, "cannot write", path);
    step("written", path);
    if (const int code = sync_fd(fd.get(), durable_test::Sync::File, path); code != 0) {
        return failure(code, "cannot sync", path);
    }
    // A close error can still mean lost data (network and some quota paths).
    if (::close(fd.release()) != 0 && errno != EINTR) return failure(errno, "cannot close", path);
    step("synced", path);
    return {};
}

FileResult create_private_file(const fs::path& target, std::string_view content) {
    fs::path tmp = target;
    tmp += ".tmp";
    ::unlink(tmp.c_str());  // a sibling left by an earlier attempt
    {
        Fd fd(open_retrying(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.get() < 0) return failure(errno, "cannot create", tmp);
        // The rights are set on the open descriptor too: the umask may have taken some away.
        if (::fchmod(fd.get(), 0600) != 0 || !write_all(fd.get(), content)) {
            const int code = errno;
            ::unlink(tmp.c_str());
            return failure(code, "cannot write", tmp);
        }
        if (const int code = sync_fd(fd.get(), durable_test::Sync::File, tmp); code != 0) {
            ::unlink(tmp.c_str());
            return failure(code, "cannot sync", tmp);
        }
        if (::close(fd.release()) != 0 && errno != EINTR) {
            const int code = errno;
            ::unlink(tmp.c_str());
            return failure(code, "cannot close", tmp);
        }
    }
    // link() fails with EEXIST when the target exists: an existing file is never replaced.
    if (::link(tmp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(tmp.c_str());
        return failure(code, "cannot create", target);
    }
    ::unlink(tmp.c_str());
    return sync_dir(parent_of(target));
}

FileResult create_private_dir(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failure(ec ? ec.value() : errno, "cannot create folder", path);
    if (!S_ISDIR(st.st_mode)) return failure(ENOTDIR, "cannot create folder", path);
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return failure(errno, "cannot restrict", path);
    return {};
}

FileResult sync_dir(const fs::path& dir) {
    Fd fd(open_retrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return failure(errno, "cannot open folder", dir);
    if (const int code = sync_fd(fd.get(), durable_test::Sync::Folder, dir); code != 0) {
        // Some file systems cannot sync a folder; their renames are durable anyway.
        if (code == EINVAL || code == ENOTSUP) return {};
        return failure(code, "cannot sync folder", dir);
    }
    return {};
}

FileResult rename_replacing(const fs::path& from, const fs::path& to) {
    step("renaming", to);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        std::string what = "cannot rename ";
        what += path_text(from);
        what += " over";
        return failure(errno, what, to);
    }
    step("renamed", to);
    // The replace has happened and is not undone (the old file is gone), but
    // until the folder is synced it may not survive a power loss: a failed
    // folder sync fails the call.
    FileResult synced = sync_dir(parent_of(to));
    if (parent_of(from) != parent_of(to)) {
        if (FileResult other = sync_dir(parent_of(from)); synced && !other) synced = std::move(other);
    }
    step("dir_synced", to);
    synced.replaced = !synced.ok();
    return synced;
}

FileResult remove_file(const fs::path& path) {
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) return {};
        return failure(errno, "cannot delete", path);
    }
    sync_dir(parent_of(path));
    return {};
}

FileResult make_dir_exclusive(const fs::path& path) {
    if (::mkdir(path.c_str(), 0755) != 0) return failure(errno, "cannot create folder", path);
    sync_dir(parent_of(path));
    return {};
}

FileResult remove_empty_dir(const fs::path& path) {
    if (::rmdir(path.c_str()) != 0) {
        if (errno == ENOENT) return {};
        return failure(errno, "cannot delete folder", path);
    }
    sync_dir(parent_of(path));
    return {};
}

}  // namespace qv::platform
