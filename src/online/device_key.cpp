/*
 * Makes, stores and uses an RSA key through OpenSSL, with PEM text as the form in which it enters
 * and leaves. load_or_create_key reads an existing file through from_private_pem, or generates a
 * key and writes its private_pem text before handing the key out. Copies of a DeviceKey share one
 * EVP_PKEY, freed with the last copy, and the signing and PEM methods only read it. Library
 * failures come back as an empty string, nullopt or a problem text, so callers must check before
 * using a result.
 */
#include "online/device_key.h"

#include <array>
#include <system_error>

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include "platform/durable_file.h"
#include "sim/base64.h"

namespace qv::online {

namespace {

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Copies the text out, because the pointer from BIO_get_mem_data belongs to the BIO and dies with
// it when the caller returns.
std::string bio_text(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 && data != nullptr ? std::string(data, static_cast<size_t>(n)) : std::string();
}

}  // namespace

void DeviceKey::Free::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

DeviceKey::DeviceKey(EVP_PKEY* key) : key_(key, Free{}) {}

std::optional<DeviceKey> DeviceKey::generate() {
    EVP_PKEY* key = EVP_RSA_gen(BITS);
    if (key == nullptr) return std::nullopt;
    return DeviceKey(key);
}

std::optional<DeviceKey> DeviceKey::from_private_pem(std::string_view pem) {
    // The 64 KiB bound also keeps the size within the int that BIO_new_mem_buf takes. That BIO
    // reads the caller's bytes in place, so pem must stay valid until the parse is done.
    if (pem.empty() || pem.size() > 64 * 1024) return std::nullopt;
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return std::nullopt;
    // No pass-phrase callback: an encrypted key is refused, never prompted for.
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, [](char*, int, int, void*) { return 0; }, nullptr);
    if (key == nullptr) return std::nullopt;
    // Ownership passes to out before the checks, so a refused key is freed on the early return. A
    // 1024-bit RSA key or an elliptic-curve key ends here; a 3072-bit RSA key passes.
    DeviceKey out(key);
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA || EVP_PKEY_get_bits(key) < BITS) return std::nullopt;
    return out;
}

// No cipher is given, so the text is unencrypted, as from_private_pem needs in order to load it
// again.
std::string DeviceKey::private_pem() const {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio) return {};
    // The traditional form is PKCS#1 ("BEGIN RSA PRIVATE KEY").
    if (PEM_write_bio_PrivateKey_traditional(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    return bio_text(bio.get());
}

std::string DeviceKey::public_pem() const {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key_.get()) != 1) return {};
    return bio_text(bio.get());
}

std::string DeviceKey::sign_base64(std::string_view bytes) const {
    std::unique_ptr<EVP_MD_CTX, CtxFree> md(EVP_MD_CTX_new());
    if (!md) return {};
    EVP_PKEY_CTX* pctx = nullptr;  // owned by md
    if (EVP_DigestSignInit(md.get(), &pctx, EVP_sha256(), nullptr, key_.get()) != 1) return {};
    if (EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) return {};
    size_t len = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The first call, without a buffer, only asks for the largest signature size; the second
    // signs. A 2048-bit key gives 256 bytes, which become 344 Base64 characters.
    if (EVP_DigestSign(md.get(), nullptr, &len, data, bytes.size()) != 1) return {};
    std::string sig(len, '\0');
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(sig.data()), &len, data, bytes.size()) != 1)
        return {};
    // The second call stores the length really written in len, so any unused tail must go before
    // encoding.
    sig.resize(len);
    return sim::base64_encode(sig);
}

KeyFileResult load_or_create_key(const std::filesystem::path& path) {
    KeyFileResult out;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        platform::ReadResult read = platform::read_whole_file(path);
        if (!read.ok()) {
            out.problem = read.status.reason;
            return out;
        }
        out.key = DeviceKey::from_private_pem(read.text);
        // An unreadable or unusable file ends in a problem and is left as it is; a fresh key is
        // made only where no file was found.
        if (!out.key) {
            out.problem = "the device key file does not hold a usable private key";
            return out;
        }
        // A key others can read is no secret any more; it is kept (the
        // device is registered with it) but made owner-only from now on.
        namespace fs = std::filesystem;
        constexpr fs::perms others = fs::perms::group_all | fs::perms::others_all;
        // Mode 0644 leaves 044 under the mask and is set to 0600; 0600 leaves nothing and is not
        // touched. If narrowing fails, the key is still returned and the warning carries the
        // reason.
        if (const fs::file_status st = fs::status(path, ec); !ec && (st.permissions() & others) != fs::perms::none) {
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
            out.warning = "the device key file " + path.string() + " was readable by others" +
                          (ec ? "; its rights could not be narrowed: " + ec.message() : "; it is now owner-only");
        }
        return out;
    }
    std::optional<DeviceKey> key = DeviceKey::generate();
    if (!key) {
        out.problem = "no device key could be made";
        return out;
    }
    const std::string pem = key->private_pem();
    if (pem.empty()) {
        out.problem = "the device key could not be written as text";
        return out;
    }
    // The file must exist before the key is handed out: a key that could not be stored would be
    // lost at the next start, so it is dropped here.
    if (platform::FileResult made = platform::create_private_file(path, pem); !made) {
        out.problem = made.reason;
        return out;
    }
    out.key = std::move(key);
    out.made = true;
    return out;
}

std::string random_token() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    // High half first, so the byte 0xa7 becomes "a7" and 16 bytes give 32 characters.
    for (unsigned char b : bytes) {
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

}  // namespace qv::online
