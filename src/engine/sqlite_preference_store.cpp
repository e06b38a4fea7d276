/*
 * Keeps preferences in an in-memory map backed by one SQLite table. The constructor loads the
 * rows, getters read only the map, and setters and deletes change the map and note what the file
 * still lacks: dirty_ names the changed keys and clearAll_ says the old rows must go. Save()
 * replays those notes in one transaction and forgets them only after the commit, so a failed save
 * can be tried again. The in-memory store at the end shares the typed lookup.
 */
#include "engine/sqlite_preference_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "engine/private_files.h"

namespace engine {

namespace {
// These numbers are stored in the kind column, so changing one would make existing rows load as
// another type.
enum Kind { kString = 0, kInt = 1, kFloat = 2 };

// The held type must match exactly, with no conversion: 3 stored by SetInt and read by GetFloat
// gives the fallback, not 3.0.
template <typename T, typename Map>
T Read(const Map& values, const std::string& key, T fallback) {
    auto it = values.find(key);
    if (it == values.end()) {
        return fallback;
    }
    if (const T* v = std::get_if<T>(&it->second)) {
        return *v;
    }
    return fallback;
}
}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const std::string& path) {
    // SQLite gives its journal files the store's own permissions.
    MakePrivateFile(path);
    // Journal files left by an earlier run already exist, so they get the same call as the store.
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
        if (std::filesystem::exists(path + journal)) {
            MakePrivateFile(path + journal);
        }
    }
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; the message is copied before
        // the close that frees it.
        std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open preferences " + path + ": " + error);
    }
    // Set before the statements below, so that they can wait up to 2000 ms for a lock held
    // elsewhere.
    sqlite3_busy_timeout(db_, 2000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
    while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
        auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string key = keyText ? keyText : "";
        switch (sqlite3_column_int(stmt, 1)) {
            case kInt:
                values_[key] = sqlite3_column_int(stmt, 2);
                break;
            case kFloat:
                values_[key] = static_cast<float>(sqlite3_column_double(stmt, 2));
                break;
            default: {
                // Strings are saved as blobs, so the length comes from SQLite and not from a
                // terminating zero; an empty blob gives a null pointer and loads as an empty
                // string.
                auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(stmt, 2));
                int size = sqlite3_column_bytes(stmt, 2);
                values_[key] = text ? std::string(text, static_cast<size_t>(size)) : std::string();
            }
        }
    }
    sqlite3_finalize(stmt);
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    // An exception leaving a destructor would end the program, so a failed last save is only
    // logged.
    try {
        Save();
    } catch (const std::exception& e) {
        spdlog::error("preferences not saved: {}", e.what());
    }
    sqlite3_close(db_);
}

void SqlitePreferenceStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("preferences: ") + message);
    }
}

bool SqlitePreferenceStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

std::string SqlitePreferenceStore::GetString(const std::string& key,
                                             const std::string& fallback) const {
    return Read<std::string>(values_, key, fallback);
}

int SqlitePreferenceStore::GetInt(const std::string& key, int fallback) const {
    return Read<int>(values_, key, fallback);
}

float SqlitePreferenceStore::GetFloat(const std::string& key, float fallback) const {
    return Read<float>(values_, key, fallback);
}

void SqlitePreferenceStore::Set(const std::string& key, Value value) {
    values_[key] = std::move(value);
    dirty_.insert(key);
}

void SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}
void SqlitePreferenceStore::SetInt(const std::string& key, int value) {
    Set(key, value);
}
void SqlitePreferenceStore::SetFloat(const std::string& key, float value) {
    Set(key, value);
}

// The key stays in dirty_ without a value, which Save() takes as a row to delete.
void SqlitePreferenceStore::DeleteKey(const std::string& key) {
    values_.erase(key);
    dirty_.insert(key);
}

// Earlier pending changes are dropped because the whole table will be emptied; keys set afterwards
// become dirty again and are written after the wipe.
void SqlitePreferenceStore::DeleteAll() {
    values_.clear();
    dirty_.clear();
    clearAll_ = true;
}

void SqlitePreferenceStore::Save() {
    if (dirty_.empty() && !clearAll_) {
        return;
    }
    // Takes the write lock at once, so a competing writer is met here, before any row is touched.
    Exec("BEGIN IMMEDIATE");
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)",
                       -1, &upsert, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr);
    bool ok = upsert != nullptr && remove != nullptr;
    if (ok && clearAll_) {
        ok = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    for (const auto& key : dirty_) {
        if (!ok) {
            break;
        }
        auto it = values_.find(key);
        sqlite3_stmt* stmt = it == values_.end() ? remove : upsert;
        // A statement must be reset before it is bound again for the next key.
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (it != values_.end()) {
            if (auto* s = std::get_if<std::string>(&it->second)) {
                sqlite3_bind_int(stmt, 2, kString);
                sqlite3_bind_blob(stmt, 3, s->data(), static_cast<int>(s->size()),
                                  SQLITE_TRANSIENT);
            } else if (auto* i = std::get_if<int>(&it->second)) {
                sqlite3_bind_int(stmt, 2, kInt);
                sqlite3_bind_int(stmt, 3, *i);
            } else {
                sqlite3_bind_int(stmt, 2, kFloat);
                sqlite3_bind_double(stmt, 3, std::get<float>(it->second));
            }
        }
        // Neither statement returns rows, so SQLITE_DONE means success; anything else ends the
        // loop and leads to the rollback.
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    if (!ok) {
        // Read before the ROLLBACK, which would replace the error text.
        std::string error = sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw std::runtime_error("preferences not saved: " + error);
    }
    Exec("COMMIT");
    dirty_.clear();
    clearAll_ = false;
}

std::string MemoryPreferenceStore::GetString(const std::string& key,
                                             const std::string& fallback) const {
    return Read<std::string>(values_, key, fallback);
}

int MemoryPreferenceStore::GetInt(const std::string& key, int fallback) const {
    return Read<int>(values_, key, fallback);
}

float MemoryPreferenceStore::GetFloat(const std::string& key, float fallback) const {
    return Read<float>(values_, key, fallback);
}

}  // namespace engine
