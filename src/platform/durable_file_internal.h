// What the durable file layers of every system share: the test step hook,
// the error texts and the folder of a path. Internal to src/platform.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/durable_file.h"

namespace qv::platform::durable_detail {

// Calls the test hook, if one is set, for a named step on `path`.
void step(std::string_view name, const std::filesystem::path& path);

// The errno code the test sync hook injects for this sync (0: none set, or
// the real sync runs).
int injected_sync_error(durable_test::Sync what, const std::filesystem::path& path);

// "<what> <path>: <system_reason of the code>" with the code (EIO for 0).
FileResult failure(int code, std::string_view what, const std::filesystem::path& path);

// "cannot read <path>: not a regular file" (EINVAL): a pipe, device or socket.
FileResult not_a_regular_file(const std::filesystem::path& path);

// "cannot read <path>: larger than <limit> bytes" (EFBIG).
FileResult too_large(const std::filesystem::path& path, std::size_t limit);

// The path as UTF-8 text, for messages (never throws).
std::string path_text(const std::filesystem::path& path);

// The folder a path sits in ("." for a bare name).
std::filesystem::path parent_of(const std::filesystem::path& path);

}  // namespace qv::platform::durable_detail
