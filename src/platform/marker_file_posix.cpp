/*
 * Writes the marker through a raw descriptor, and copies the process environment before filtering
 * it.
 */
#include "platform/marker_file.h"

#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace qv::platform {

bool write_marker_no_follow(const std::filesystem::path& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        // A write may take only part of the data, so the loop resumes at done.
        if (n <= 0) break;
        done += size_t(n);
    }
    // close stands first so that it also runs after a short write.
    return ::close(fd) == 0 && done == content.size();
}

std::vector<std::string> current_environment_without_launcher() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    return environment_without_launcher(env);
}

}  // namespace qv::platform
