// JSON files of the user folder (usage state, bug-report queue, pending
// profile, replay status ...): read within a size limit, parsed by the
// bounded reader, and a file that is no usable JSON moved aside under the
// rescue name the save uses, so one damaged file never stops a start.
#pragma once

#include <cerrno>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/durable_file.h"
#include "sim/bounded_json.h"

namespace qv::platform {

template <class J>
struct JsonFileRead {
    std::optional<J> value;  // the parsed value; empty when absent or refused
    bool present = false;    // something exists under the name (or could not be looked at)
    std::string problem;     // for the log: why the file was refused and where it went; "" otherwise
};

// Reads `path` as JSON within `max_bytes`. A file that is missing gives no
// value and no problem. One that cannot be read (a pipe, an endless or
// oversized file, no rights) gives the read's reason and stays where it is.
// One that reads but is no JSON, or nests deeper than sim::JSON_MAX_DEPTH,
// is renamed to its rescue name when `set_aside_broken` (the problem names
// both) and the caller goes on without it.
template <class J>
JsonFileRead<J> read_json_file(const std::filesystem::path& path, std::size_t max_bytes, bool set_aside_broken = true) {
    JsonFileRead<J> out;
    ReadResult r = read_whole_file(path, max_bytes);
    if (!r) {
        out.present = r.status.error != ENOENT;
        if (out.present) out.problem = r.status.reason;
        return out;
    }
    out.present = true;
    out.value = sim::parse_bounded<J>(r.text);
    if (out.value) return out;
    out.problem = path.string() + ": no valid JSON or nested deeper than " + std::to_string(sim::JSON_MAX_DEPTH) +
                  " levels";
    if (!set_aside_broken) return out;
    std::filesystem::path made;
    if (FileResult moved = set_aside(path, static_cast<int64_t>(std::time(nullptr)), &made); moved)
        out.problem += "; set aside as " + made.string();
    else
        out.problem += "; it could not be set aside: " + moved.reason;
    return out;
}

}  // namespace qv::platform
