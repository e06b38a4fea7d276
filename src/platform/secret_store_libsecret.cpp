/*
 * Keeps secrets in the desktop's Secret Service through libsecret's blocking calls. Each item is
 * found by three string attributes, app, profile and key, so lookup, store and clear must pass the
 * same set to meet the same item. The opener first makes sure that a service answers and only then
 * builds the store. Failures are logged and come back as an empty string, false or a null store.
 */
#include <libsecret/secret.h>

#include <cstdlib>

#include <spdlog/spdlog.h>

#include "platform/secret_store.h"

namespace platform {

namespace {

const SecretSchema* Schema() {
    // Static because callers keep using the returned pointer after this function ends. The entry
    // with a null name closes the attribute list.
    static const SecretSchema schema = {"org.ludo.Client.Secret",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"app", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Logs a failure's domain message only; a secret is never part of it.
void LogError(const char* what, GError* error) {
    // A null error means the call succeeded, so callers pass their error in without testing it. A
    // non-null one is freed here and must not be used afterwards.
    if (error != nullptr) {
        spdlog::warn("secrets: {} failed: {}", what, error->message);
        g_error_free(error);
    }
}

class LibsecretStore final : public SecretStore {
  public:
    LibsecretStore(std::string appId, std::string profile)
        : appId_(std::move(appId)), profile_(std::move(profile)) {}

    std::string Get(const std::string& key) override {
        GError* error = nullptr;
        // The attributes are variadic name and value pairs, hence c_str() and the closing nullptr.
        // A null result means either no such item or a failure; both become "".
        gchar* value =
            secret_password_lookup_sync(Schema(), nullptr, &error, "app", appId_.c_str(), "profile",
                                        profile_.c_str(), "key", key.c_str(), nullptr);
        LogError("lookup", error);
        if (value == nullptr) {
            return {};
        }
        // Copied first, because secret_password_free wipes the buffer before releasing it.
        std::string out(value);
        secret_password_free(value);
        return out;
    }

    bool Set(const std::string& key, const std::string& value) override {
        // Get answers "" for a missing item, so an empty value is kept as no item at all.
        if (value.empty()) {
            Remove(key);
            return true;
        }
        GError* error = nullptr;
        // The label is only what a keyring manager displays; lookups go by the attributes.
        std::string label = appId_ + " " + key;
        gboolean ok = secret_password_store_sync(
            Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error,
            "app", appId_.c_str(), "profile", profile_.c_str(), "key", key.c_str(), nullptr);
        LogError("store", error);
        return ok != FALSE;
    }

    void Remove(const std::string& key) override {
        GError* error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "app", appId_.c_str(), "profile",
                                   profile_.c_str(), "key", key.c_str(), nullptr);
        LogError("clear", error);
    }

    bool IsSystemStore() const override { return true; }

  private:
    std::string appId_;
    std::string profile_;
};

}  // namespace

std::unique_ptr<SecretStore> OpenSystemSecretStore(const std::string& appId,
                                                   const std::string& profile) {
    // Without a session bus libsecret would try to start one; there is no service to find.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') {
        return nullptr;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (service == nullptr) {
        LogError("connect", error);
        return nullptr;
    }
    // Only the service's existence mattered here, so the reference the call returned is given
    // back.
    g_object_unref(service);
    // A bus without the service answers the first real request with an error.
    gchar* probe = secret_password_lookup_sync(Schema(), nullptr, &error, "app", appId.c_str(),
                                               "profile", profile.c_str(), "key", "probe", nullptr);
    // A missing "probe" item yields null without an error, which still proves that the service
    // answers. Only an error rejects the store.
    if (error != nullptr) {
        LogError("probe", error);
        return nullptr;
    }
    secret_password_free(probe);
    return std::make_unique<LibsecretStore>(appId, profile);
}

}  // namespace platform
