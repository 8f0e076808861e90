// sha256_hex on Windows, through the system's own cryptography API (bcrypt):
// there is no OpenSSL for the Windows builds. The same answers as the OpenSSL
// version elsewhere (the known-answer tests run on every target).
#include "sim/sha256.h"

#include <array>
#include <limits>

#include <windows.h>

#include <bcrypt.h>

namespace qv::sim {

namespace {

// The algorithm provider, opened once and kept for the process (opening it
// is the slow part; a provider handle may be shared between threads).
BCRYPT_ALG_HANDLE sha256_provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE h = nullptr;
        if (BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) return BCRYPT_ALG_HANDLE{};
        return h;
    }();
    return provider;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
    const BCRYPT_ALG_HANDLE provider = sha256_provider();
    if (provider == nullptr) return {};  // only when the system's API fails; callers compare texts
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0) < 0) return {};
    bool ok = true;
    // BCryptHashData takes a 32-bit length: feed long inputs in pieces.
    constexpr size_t PIECE = std::numeric_limits<ULONG>::max() / 2;
    while (ok && !bytes.empty()) {
        const size_t n = bytes.size() < PIECE ? bytes.size() : PIECE;
        // The API takes a non-const pointer but does not write through it.
        auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
        ok = BCryptHashData(hash, data, static_cast<ULONG>(n), 0) >= 0;
        bytes.remove_prefix(n);
    }
    std::array<unsigned char, 32> digest{};
    ok = ok && BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) >= 0;
    BCryptDestroyHash(hash);
    if (!ok) return {};
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (unsigned char byte : digest) {
        out.push_back(HEX[byte >> 4U]);
        out.push_back(HEX[byte & 0x0fU]);
    }
    return out;
}

}  // namespace qv::sim
