// The two checks the release downloads rest on: a manifest counts only with a
// valid RSA signature of its exact bytes from the release key, and a package
// only with the SHA-256 digest the signed manifest names. Both through
// OpenSSL 3's EVP interface.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::online {

// True when `signature_base64` (standard Base64, RSASSA-PKCS1-v1_5 over
// SHA-256) verifies `bytes` against the RSA public key `public_pem`
// (SubjectPublicKeyInfo PEM, at least 2048 bits). Anything malformed is false.
bool signature_valid(std::string_view public_pem, std::string_view bytes, std::string_view signature_base64);

// SHA-256 of a file in lower-case hex, read in chunks of 1 MiB so that a
// large package is never held in memory; "" when the file cannot be read.
std::string sha256_file_hex(const std::filesystem::path& path);

}  // namespace qv::online
