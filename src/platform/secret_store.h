#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Secrets of the app (the remembered password) by key. Values never reach the log.
class SecretStore {
  public:
    virtual ~SecretStore() = default;
    // "" when there is none.
    virtual std::string Get(const std::string& key) = 0;
    // False when the value could not be kept.
    virtual bool Set(const std::string& key, const std::string& value) = 0;
    virtual void Remove(const std::string& key) = 0;
    // True for the desktop's Secret Service, false for a fallback.
    virtual bool IsSystemStore() const = 0;
};

// A store made of three functions, for the fallback kept in the app's own (enciphered) profile.
class CallbackSecretStore final : public SecretStore {
  public:
    CallbackSecretStore(std::function<std::string(const std::string&)> get,
                        std::function<bool(const std::string&, const std::string&)> set,
                        std::function<void(const std::string&)> remove)
        : get_(std::move(get)), set_(std::move(set)), remove_(std::move(remove)) {}
    std::string Get(const std::string& key) override { return get_(key); }
    bool Set(const std::string& key, const std::string& value) override { return set_(key, value); }
    void Remove(const std::string& key) override { remove_(key); }
    bool IsSystemStore() const override { return false; }

  private:
    std::function<std::string(const std::string&)> get_;
    std::function<bool(const std::string&, const std::string&)> set_;
    std::function<void(const std::string&)> remove_;
};

// The Secret Service (through libsecret) when a session bus offers one, items named by the app
// id and `profile` (the data folder, so two installs never share a password); otherwise
// `fallback`. Headless runs and CI have no session bus and take the fallback at once.
std::unique_ptr<SecretStore> OpenSecretStore(const std::string& appId, const std::string& profile,
                                             std::unique_ptr<SecretStore> fallback);

// The Secret Service store alone, or null when none answers.
std::unique_ptr<SecretStore> OpenSystemSecretStore(const std::string& appId,
                                                   const std::string& profile);

}  // namespace platform
