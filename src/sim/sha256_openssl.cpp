/*
 * Hashes the bytes in one OpenSSL call and spells the digest as lowercase hexadecimal text.
 */
#include "sim/sha256.h"

#include <array>

#include <openssl/evp.h>

namespace qv::sim {

std::string sha256_hex(std::string_view bytes) {
    // Room for the largest digest the library knows; length then reports the 32 bytes used.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        return {};  // only when libcrypto itself is broken; callers compare texts
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(static_cast<size_t>(length) * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: 0xa7 becomes "a7".
        out.push_back(HEX[digest[i] >> 4U]);
        out.push_back(HEX[digest[i] & 0x0fU]);
    }
    return out;
}

}  // namespace qv::sim
