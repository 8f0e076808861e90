/*
 * Verifies signatures and file digests through OpenSSL, with each handle owned by a unique_ptr so
 * that every early return releases it. The two functions share no state, and both turn failure
 * into a plain refusal: false, or an empty string.
 */
#include "online/release_check.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "sim/base64.h"

namespace qv::online {

namespace {

// unique_ptr calls its deleter only for non-null pointers, which fclose() relies on.
struct Free {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    void operator()(BIO* b) const { BIO_free(b); }
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool signature_valid(std::string_view public_pem, std::string_view bytes, std::string_view signature_base64) {
    if (public_pem.empty() || signature_base64.empty()) return false;
    const std::optional<std::string> sig = sim::base64_decode(signature_base64);
    if (!sig || sig->empty()) return false;
    std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(public_pem.data(), static_cast<int>(public_pem.size())));
    if (!bio) return false;
    std::unique_ptr<EVP_PKEY, Free> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Key type and size are tested before use, so a PEM holding an EC key or a 1024-bit RSA key is
    // refused.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA || EVP_PKEY_get_bits(key.get()) < 2048) return false;
    std::unique_ptr<EVP_MD_CTX, Free> md(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;  // owned by md
    if (!md || EVP_DigestVerifyInit(md.get(), &pctx, EVP_sha256(), nullptr, key.get()) != 1) return false;
    if (EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) return false;
    // Only 1 means a match; OpenSSL reports a mismatch as 0 and some errors as negative values,
    // which a plain truth test would accept.
    return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(sig->data()), sig->size(),
                            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
}

std::string sha256_file_hex(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, Free> f(std::fopen(path.string().c_str(), "rb"));
    if (!f) return {};
    std::unique_ptr<EVP_MD_CTX, Free> md(EVP_MD_CTX_new());
    if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return {};
    std::vector<unsigned char> chunk(1024 * 1024);
    for (;;) {
        const size_t n = std::fread(chunk.data(), 1, chunk.size(), f.get());
        if (n > 0 && EVP_DigestUpdate(md.get(), chunk.data(), n) != 1) return {};
        // A short read means end of file or an error, and only ferror() tells them apart. A file
        // of exactly 1 MiB takes a second read of 0 bytes to finish.
        if (n < chunk.size()) {
            if (std::ferror(f.get())) return {};
            break;
        }
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(md.get(), digest.data(), &len) != 1) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

}  // namespace qv::online
