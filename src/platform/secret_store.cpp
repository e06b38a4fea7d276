/*
 * Prefers the system's own store and otherwise hands back the caller's fallback unchanged, even a
 * null one; when the system store opens, the fallback is destroyed on return.
 */
#include "platform/secret_store.h"

#include <spdlog/spdlog.h>

namespace platform {

std::unique_ptr<SecretStore> OpenSecretStore(const std::string& appId, const std::string& profile,
                                             std::unique_ptr<SecretStore> fallback) {
    if (auto system = OpenSystemSecretStore(appId, profile)) {
        spdlog::info("secrets: kept in the Secret Service");
        return system;
    }
    spdlog::info("secrets: no Secret Service answers, kept in the enciphered profile");
    return fallback;
}

}  // namespace platform
