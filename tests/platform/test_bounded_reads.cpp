// Whole-file reads within a limit, of regular files only, and the rescue
// names a damaged file is set aside under.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "../services/temp_dir.h"
#include "platform/durable_file.h"

namespace fs = std::filesystem;
using namespace qv::platform;

namespace {

std::string text_of(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace

TEST(BoundedRead, RefusesAFileLargerThanTheCallersLimit) {
    qv::test::TempDir dir;
    const fs::path p = dir / "settings.cfg";
    ASSERT_TRUE(write_file_synced(p, std::string(100000, 'x')));  // more than one read buffer

    EXPECT_EQ(read_whole_file(p, 100000).text.size(), 100000u);  // exactly the limit is read
    const ReadResult over = read_whole_file(p, 99999);
    EXPECT_EQ(over.status.error, EFBIG);
    EXPECT_EQ(over.status.reason, "cannot read " + text_of(p) + ": larger than 99999 bytes");
    EXPECT_TRUE(over.text.empty());
    EXPECT_EQ(read_whole_file(p, 99999).status.error, EFBIG);
}

#ifndef _WIN32
// An endless device linked in a file's place is refused at once; reading it
// would fill the memory.
TEST(BoundedRead, RefusesADeviceInAFilesPlace) {
    qv::test::TempDir dir;
    const fs::path p = dir / "save.json";
    fs::create_symlink("/dev/zero", p);
    const ReadResult r = read_whole_file(p, std::size_t(1) << 40);  // the limit alone would never stop it
    EXPECT_EQ(r.status.error, EINVAL);
    EXPECT_EQ(r.status.reason, "cannot read " + text_of(p) + ": not a regular file");
}

// A named pipe without a writer is refused without waiting for one. Should
// the read wait after all, a writer opens the pipe after a generous ceiling
// so the test ends and fails instead of hanging.
TEST(BoundedRead, RefusesANamedPipeWithoutBlocking) {
    qv::test::TempDir dir;
    const fs::path p = dir / "instance.lock";
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    std::mutex m;
    std::condition_variable cv;
    bool returned = false;
    std::thread rescuer([&] {
        std::unique_lock lock(m);
        if (cv.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) return;
        const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    const ReadResult r = read_whole_file(p);
    {
        std::lock_guard lock(m);
        returned = true;
    }
    cv.notify_one();
    rescuer.join();
    EXPECT_EQ(r.status.error, EINVAL);
    EXPECT_EQ(r.status.reason, "cannot read " + text_of(p) + ": not a regular file");
}

// Owner-only files stay 0600 under a permissive umask and when they replace
// a file that others could read; the private folder becomes 0700.
TEST(PrivateFiles, AreOwnerOnlyInAnOwnerOnlyFolder) {
    qv::test::TempDir dir;
    const mode_t old_mask = ::umask(0);
    const fs::path folder = dir / "quorvanth";
    const FileResult made = create_private_dir(folder);
    const fs::path p = folder / "usage_stats.json";
    ASSERT_TRUE(write_file_synced(p, "shared"));
    ::chmod(p.c_str(), 0666);
    const FileResult owned = write_file_durably(p, "personal", FileAccess::Owner);
    ::umask(old_mask);
    ASSERT_TRUE(made) << made.reason;
    ASSERT_TRUE(owned) << owned.reason;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(read_whole_file(p).text, "personal");
}

// A write onto a pipe with no reader is refused at once instead of waiting.
TEST(BoundedRead, WriteOntoANamedPipeIsRefusedWithoutBlocking) {
    qv::test::TempDir dir;
    const fs::path p = dir / "bug_report_device.id";
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    const FileResult w = write_file_synced(p, "id");
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.reason.rfind("cannot create " + text_of(p) + ": ", 0), 0u) << w.reason;
}
#endif

// A damaged file moves to "<name>.unladbar-<time>", then "-2", "-3" ...;
// names already taken are left alone.
TEST(SetAside, MovesTheFileToTheFirstFreeRescueName) {
    qv::test::TempDir dir;
    const fs::path p = dir / "usage_stats.json";
    ASSERT_TRUE(write_file_synced(p, "[[[broken"));
    ASSERT_TRUE(write_file_synced(dir / "usage_stats.json.unladbar-1700000000", "older"));

    fs::path made;
    ASSERT_TRUE(set_aside(p, 1700000000, &made));
    EXPECT_EQ(made, dir / "usage_stats.json.unladbar-1700000000-2");
    EXPECT_FALSE(fs::exists(p));
    EXPECT_EQ(read_whole_file(made).text, "[[[broken");
    EXPECT_EQ(read_whole_file(dir / "usage_stats.json.unladbar-1700000000").text, "older");
    EXPECT_EQ(rescue_name(p, 5, 1), dir / "usage_stats.json.unladbar-5");
    EXPECT_EQ(set_aside(dir / "absent.json", 1).error, ENOENT);
}
