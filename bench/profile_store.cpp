/*
 * Measures what it costs to keep a player's profile in enciphered preferences. One benchmark runs
 * the cipher alone in memory; the other two go through a temporary SQLite database, reading each
 * entry by its getter or rewriting them all in a batch. The cipher key and the current store are
 * static state of PlayerPrefsX, so each benchmark sets the key itself, and the database fixture
 * attaches its store and detaches it again before the next one runs.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "account/game_defaults.h"
#include "account/player_prefs_x.h"
#include "account/remembered_login.h"
#include "engine/sqlite_preference_store.h"

namespace {

using account::GameDefaults;

// A signed-in player's profile as the sign-in answer leaves it: every entry.
const std::vector<std::pair<std::string, std::string>>& TypicalProfile() {
    // Built once, on the first call; later calls inside the timed loops only return a reference.
    // Both labels below state 24 entries, so they must change with this list.
    static const std::vector<std::pair<std::string, std::string>> entries = {
        {"auth_key", "e3b021cf675f0899c37facfd21ee4521f41936ef885fcc8988be15649731e707"},
        {"userid", "100234"},
        {"username", "asha_k"},
        {"fullname", "Asha Kumari"},
        {"email", "asha.kumari@example.com"},
        {"phone", "9876543210"},
        {"refcode", "ASHA7K2Q"},
        {"profilepic", "https://api.example.com/uploads/profile/100234-1703318400.png"},
        {"pushid", "6f1e2d3c-4b5a-6978-8a9b-0c1d2e3f4a5b"},
        {"wallet", "1250.5"},
        {"_winamount", "310.25"},
        {"total_match", "87"},
        {"total_win", "41"},
        {"email_verified", "1"},
        {"mobile_verified", "1"},
        {"isNameValid", "1"},
        {"isAddressValid", "0"},
        {"lastcolor", "2"},
        {"_vibration", "1"},
        {"_notification", "1"},
        {"whatsupno", "+91 98765 00000"},
        {"contactemail", "support@example.com"},
        {"mobile", "9876543210"},
        {"password", "correct horse battery"},
    };
    return entries;
}

void BM_EncipherDecipherProfile(benchmark::State& state) {
    account::PlayerPrefsX::SetKey("3f2a9c4e5b6d7081a2b3c4d5e6f70819");
    std::string value;
    for (auto _ : state) {
        for (const auto& [key, text] : TypicalProfile()) {
            // The entry's name goes into the cipher along with its text, so deciphering has to be
            // given the same name.
            std::string stored = account::PlayerPrefsX::Encrypt(text, key);
            bool ok = account::PlayerPrefsX::Decrypt(stored, key, value);
            benchmark::DoNotOptimize(ok);
        }
    }
    // One iteration handles the whole list, so the reported rate is profiles per second, not
    // entries.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = whole profiles (24 entries)");
}
BENCHMARK(BM_EncipherDecipherProfile);

// Owns a filled database for the length of one benchmark. It is built before the timed loop and
// destroyed after it, so neither step is measured.
struct SqliteProfile {
    // The process id keeps runs at the same time from sharing a file. The path is declared before
    // the store because the constructor needs it to clear and open the database.
    std::string path = "/tmp/bench_profile_" + std::to_string(getpid()) + ".db";
    std::unique_ptr<engine::SqlitePreferenceStore> store;

    SqliteProfile() {
        // Clears files left by an earlier run with the same process id, so the store starts empty.
        Remove();
        store = std::make_unique<engine::SqlitePreferenceStore>(path);
        account::PlayerPrefsX::SetKey("3f2a9c4e5b6d7081a2b3c4d5e6f70819");
        // Only a raw pointer is handed over; the store still belongs to this object.
        account::PlayerPrefsX::UseStore(store.get());
        GameDefaults::Batch batch;
        for (const auto& [key, text] : TypicalProfile()) {
            account::PlayerPrefsX::SetString(key, text);
        }
    }
    ~SqliteProfile() {
        // Detach first, or the static pointer would outlive the store. The store is then closed
        // before its files are deleted.
        account::PlayerPrefsX::UseStore(nullptr);
        store.reset();
        Remove();
    }
    void Remove() {
        // SQLite may keep a write-ahead log and a shared-memory file beside the database. Removing
        // one that does not exist fails without effect.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::remove((path + suffix).c_str());
        }
    }
};

void BM_ReadProfileThroughGameDefaults(benchmark::State& state) {
    SqliteProfile profile;
    for (auto _ : state) {
        // The results are otherwise unused; DoNotOptimize keeps the compiler from dropping the
        // reads.
        benchmark::DoNotOptimize(GameDefaults::AUTH_KEY());
        benchmark::DoNotOptimize(GameDefaults::USERID());
        benchmark::DoNotOptimize(GameDefaults::USERNAME());
        benchmark::DoNotOptimize(GameDefaults::FULLNAME());
        benchmark::DoNotOptimize(GameDefaults::EMAIL());
        benchmark::DoNotOptimize(GameDefaults::PHONE());
        benchmark::DoNotOptimize(GameDefaults::REFCODE());
        benchmark::DoNotOptimize(GameDefaults::PROFILEPIC());
        benchmark::DoNotOptimize(GameDefaults::PUSHID());
        benchmark::DoNotOptimize(GameDefaults::WALLET());
        benchmark::DoNotOptimize(GameDefaults::WINAMOUNT());
        benchmark::DoNotOptimize(GameDefaults::TOTALMATCH());
        benchmark::DoNotOptimize(GameDefaults::TOTALWINMATCH());
        benchmark::DoNotOptimize(GameDefaults::EMAIL_VERIFIED());
        benchmark::DoNotOptimize(GameDefaults::MOBILE_VERIFIED());
        benchmark::DoNotOptimize(GameDefaults::IsNameValid());
        benchmark::DoNotOptimize(GameDefaults::IsAddressValid());
        benchmark::DoNotOptimize(GameDefaults::LASTCOLOR());
        benchmark::DoNotOptimize(GameDefaults::VIBRATION());
        benchmark::DoNotOptimize(GameDefaults::NOTIFICATION());
        benchmark::DoNotOptimize(GameDefaults::WHATSUPNO());
        benchmark::DoNotOptimize(GameDefaults::CONTACTEMAIL());
        benchmark::DoNotOptimize(account::RememberedLogin::Mobile());
        benchmark::DoNotOptimize(account::RememberedLogin::Password());
    }
    // The report is in microseconds, so the target reads as 5000 there.
    state.SetLabel("every getter once, SQLite store; target < 5 ms");
}
BENCHMARK(BM_ReadProfileThroughGameDefaults)->Unit(benchmark::kMicrosecond);

// A sign-in answer stored in one batch: every entry written, one transaction on disk.
void BM_WriteProfileInOneBatch(benchmark::State& state) {
    SqliteProfile profile;
    int round = 0;
    for (auto _ : state) {
        // Declared inside the loop so that the batch ends, and its commit is timed, in every
        // round.
        GameDefaults::Batch batch;
        // A new suffix makes each round write values that differ from the stored ones: total_match
        // becomes 871, then 872. It is added to the original text, so values do not keep growing
        // by a suffix a round.
        std::string suffix = std::to_string(++round);
        for (const auto& [key, text] : TypicalProfile()) {
            account::PlayerPrefsX::SetString(key, text + suffix);
        }
    }
    state.SetLabel("24 entries, one transaction");
}
BENCHMARK(BM_WriteProfileInOneBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
