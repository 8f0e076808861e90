/*
 * Packs and unpacks gzip streams in memory through zlib. Packing sizes its output up front and
 * finishes in one call, while unpacking goes chunk by chunk because the final size isn't known.
 * Both report failure as nullopt and release the zlib state on every path after a successful init.
 */
#include "sim/gzip.h"

#include <array>
#include <climits>

#include <zlib.h>

namespace qv::sim {

namespace {

// With this value inflate accepts only the gzip wrapper, not a bare zlib stream.
constexpr int GZIP_WINDOW = 15 + 16;  // 15-bit window, gzip wrapper
constexpr int MEMORY_LEVEL = 8;

}  // namespace

std::optional<std::string> gzip_compress(std::string_view bytes) {
    // zlib's avail_in is an unsigned int, so larger inputs are refused before the narrowing cast.
    if (bytes.size() > UINT_MAX / 2) return std::nullopt;
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, GZIP_WINDOW, MEMORY_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    // The header names no system, so every platform writes the same bytes.
    gz_header header{};
    header.os = 255;
    if (deflateSetHeader(&zs, &header) != Z_OK) {
        deflateEnd(&zs);
        return std::nullopt;
    }
    // deflateBound is asked after the header is set, and its room lets a single Z_FINISH call
    // complete.
    std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&zs, Z_FINISH);
    const std::size_t written = zs.total_out;
    deflateEnd(&zs);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

std::optional<std::string> gzip_uncompress(std::string_view stream, std::size_t max_bytes) {
    if (stream.empty() || stream.size() > UINT_MAX / 2) return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, GZIP_WINDOW) != Z_OK) return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    zs.avail_in = static_cast<uInt>(stream.size());
    std::string out;
    std::array<char, 16384> chunk{};
    int status = Z_OK;
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
        zs.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&zs, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const std::size_t produced = chunk.size() - zs.avail_out;
        // Checked before appending, so the result never outgrows the limit. With max_bytes 20000,
        // a first full chunk of 16384 fits and a second is refused.
        if (out.size() + produced > max_bytes) {
            status = Z_BUF_ERROR;
            break;
        }
        out.append(chunk.data(), produced);
        // No progress with input left means the stream ends early.
        if (status == Z_OK && produced == 0 && zs.avail_in == 0) {
            status = Z_BUF_ERROR;
            break;
        }
    }
    // inflate stops at the end of the stream, so unread input means extra bytes follow it.
    const bool trailing = zs.avail_in != 0;
    inflateEnd(&zs);
    if (status != Z_STREAM_END || trailing) return std::nullopt;
    return out;
}

}  // namespace qv::sim
