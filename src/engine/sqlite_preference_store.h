#pragma once

#include <map>
#include <set>
#include <string>
#include <variant>

#include "engine/preference_store.h"

struct sqlite3;

namespace engine {

// Preferences in one SQLite table (WAL journal). Values live in memory and reach the file in one
// transaction per Save() (and at destruction), so a crash loses at most unsaved changes and
// never leaves the file half-written. A value read with the wrong type gives the fallback.
class SqlitePreferenceStore final : public PreferenceStore {
  public:
    // Opens or creates the store; throws std::runtime_error when the file cannot be used.
    explicit SqlitePreferenceStore(const std::string& path);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    bool HasKey(const std::string& key) const override;
    std::string GetString(const std::string& key, const std::string& fallback = {}) const override;
    int GetInt(const std::string& key, int fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0) const override;
    void SetString(const std::string& key, const std::string& value) override;
    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    void Save() override;

  private:
    using Value = std::variant<std::string, int, float>;
    void Set(const std::string& key, Value value);
    void Exec(const char* sql);

    sqlite3* db_ = nullptr;
    std::map<std::string, Value> values_;
    std::set<std::string> dirty_;
    bool clearAll_ = false;
};

// A store in memory only, for tests and tools.
class MemoryPreferenceStore final : public PreferenceStore {
  public:
    bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
    std::string GetString(const std::string& key, const std::string& fallback = {}) const override;
    int GetInt(const std::string& key, int fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0) const override;
    void SetString(const std::string& key, const std::string& value) override {
        values_[key] = value;
    }
    void SetInt(const std::string& key, int value) override { values_[key] = value; }
    void SetFloat(const std::string& key, float value) override { values_[key] = value; }
    void DeleteKey(const std::string& key) override { values_.erase(key); }
    void DeleteAll() override { values_.clear(); }
    void Save() override { ++saves; }
    int saves = 0;

  private:
    std::map<std::string, std::variant<std::string, int, float>> values_;
};

}  // namespace engine
