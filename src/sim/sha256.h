// SHA-256 of bytes as 64 lowercase hexadecimal digits. The only place in the
// simulation that reaches a cryptography library: libcrypto (OpenSSL) on
// Linux and macOS, the system's own API (bcrypt) on Windows, with the same answers.
#pragma once

#include <string>
#include <string_view>

namespace qv::sim {

// An empty text only if the cryptography library itself fails (never equal to
// a real digest).
std::string sha256_hex(std::string_view bytes);

}  // namespace qv::sim
