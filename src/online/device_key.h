// The device's RSA key pair and the small cryptographic helpers of the market
// client: PEM texts in and out, PKCS#1 v1.5 signatures over SHA-256 in
// standard Base64, and random tokens for nonces and idempotency keys.
// Everything goes through OpenSSL 3's EVP interface; nothing here logs.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using EVP_PKEY = struct evp_pkey_st;

namespace qv::online {

class DeviceKey {
public:
    static constexpr int BITS = 2048;

    // A new 2048-bit key, or nullopt when the library fails.
    static std::optional<DeviceKey> generate();
    // A private key from PEM text (PKCS#1 "RSA PRIVATE KEY", or PKCS#8), or
    // nullopt for anything else, a public key or a key other than RSA.
    static std::optional<DeviceKey> from_private_pem(std::string_view pem);

    // The private key as PKCS#1 PEM text. Secret: only for the key file.
    std::string private_pem() const;
    // The public half as X.509 SubjectPublicKeyInfo PEM text.
    std::string public_pem() const;
    // RSASSA-PKCS1-v1_5 with SHA-256 over the bytes, in standard Base64 without
    // line breaks; "" when the library fails.
    std::string sign_base64(std::string_view bytes) const;

private:
    struct Free {
        void operator()(EVP_PKEY* key) const;
    };
    explicit DeviceKey(EVP_PKEY* key);  // takes ownership
    std::shared_ptr<EVP_PKEY> key_;
};

// Loads the key file, or, when there is none, makes a key and creates the
// file (owner-only rights, never replacing a file). `made` tells which.
struct KeyFileResult {
    std::optional<DeviceKey> key;
    bool made = false;
    std::string problem;  // what failed, without any key material
    std::string warning;  // a key file others could read, made owner-only; "" otherwise
};
KeyFileResult load_or_create_key(const std::filesystem::path& path);

// 16 bytes from the secure random source as 32 lower-case hexadecimal
// characters; "" when the source fails.
std::string random_token();

}  // namespace qv::online
