/*
 * Hashes a file chunk by chunk through OpenSSL's EVP interface, so memory use does not grow with
 * the file; a failure to open, read or hash gives nullopt, not a digest of part of the bytes.
 */
#include "net/sha256.h"

#include <cstdio>
#include <memory>

#include <fmt/format.h>
#include <openssl/evp.h>

namespace net {

std::optional<std::string> Sha256OfFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (EVP_DigestUpdate(ctx.get(), buffer, n) != 1) {
            return std::nullopt;
        }
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
        return std::nullopt;
    }
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits per byte keep leading zeros: 10 becomes "0a".
        hex += fmt::format("{:02x}", digest[i]);
    }
    return hex;
}

}  // namespace net
