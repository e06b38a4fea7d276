/*
 * Checks the stored player profile: each property's entry name, when it is committed, and what a
 * damaged entry reads as. GameDefaults and RememberedLogin go through PlayerPrefsX to whichever
 * store is installed there, so the tests can look at the same entry from the property, the
 * enciphered layer or the raw store. Tables of getters and setters let one loop cover many
 * properties. The last test swaps in an SQLite store and kills a writing process to show that a
 * batch is kept whole or not at all.
 */
#include "account/game_defaults.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "account/app_settings.h"
#include "account/player_prefs_x.h"
#include "account/remembered_login.h"
#include "engine/sqlite_preference_store.h"

namespace {

using account::GameDefaults;
using account::PlayerPrefsX;

class GameDefaultsTest : public ::testing::Test {
  protected:
    // Mixing text, key and store are static in PlayerPrefsX. The mixing text is set as well
    // because entries can be read back only under the one they were written with.
    void SetUp() override {
        account::PlayerPrefsX::SetMd5Key(account::AppSettings::DefaultMd5Key());
        PlayerPrefsX::SetKey("device-key-for-tests");
        PlayerPrefsX::UseStore(&store);
    }
    void TearDown() override { PlayerPrefsX::UseStore(nullptr); }
    engine::MemoryPreferenceStore store;
};

// Ties an entry name to its accessors, so a test can write through the property and check the
// entry beneath it.
struct TextProperty {
    const char* entry;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};

const std::vector<TextProperty>& TextProperties() {
    static const std::vector<TextProperty> properties = {
        {"auth_key", GameDefaults::AUTH_KEY, GameDefaults::SetAUTH_KEY},
        {"userid", GameDefaults::USERID, GameDefaults::SetUSERID},
        {"username", GameDefaults::USERNAME, GameDefaults::SetUSERNAME},
        {"fullname", GameDefaults::FULLNAME, GameDefaults::SetFULLNAME},
        {"email", GameDefaults::EMAIL, GameDefaults::SetEMAIL},
        {"phone", GameDefaults::PHONE, GameDefaults::SetPHONE},
        {"refcode", GameDefaults::REFCODE, GameDefaults::SetREFCODE},
        {"profilepic", GameDefaults::PROFILEPIC, GameDefaults::SetPROFILEPIC},
        {"pushid", GameDefaults::PUSHID, GameDefaults::SetPUSHID},
        {"whatsupno", GameDefaults::WHATSUPNO, GameDefaults::SetWHATSUPNO},
        {"contactemail", GameDefaults::CONTACTEMAIL, GameDefaults::SetCONTACTEMAIL},
        {"mobile", account::RememberedLogin::Mobile, account::RememberedLogin::SetMobile},
        {"password", account::RememberedLogin::Password, account::RememberedLogin::SetPassword},
    };
    return properties;
}

struct IntProperty {
    const char* entry;
    std::function<int()> get;
    std::function<void(int)> set;
};

struct FlagProperty {
    const char* entry;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

// Flags have a table of their own because they are stored as the texts "1" and "0".
const std::vector<FlagProperty>& FlagProperties() {
    static const std::vector<FlagProperty> properties = {
        {"email_verified", GameDefaults::EMAIL_VERIFIED, GameDefaults::SetEMAIL_VERIFIED},
        {"mobile_verified", GameDefaults::MOBILE_VERIFIED, GameDefaults::SetMOBILE_VERIFIED},
        {"isNameValid", GameDefaults::IsNameValid, GameDefaults::SetIsNameValid},
        {"isAddressValid", GameDefaults::IsAddressValid, GameDefaults::SetIsAddressValid},
        {"_vibration", GameDefaults::VIBRATION, GameDefaults::SetVIBRATION},
        {"_notification", GameDefaults::NOTIFICATION, GameDefaults::SetNOTIFICATION},
    };
    return properties;
}

// Each property lives under its own entry, commits at once and is read from the store afresh.
TEST_F(GameDefaultsTest, EveryPropertyUsesItsEntryAndCommits) {
    for (const auto& p : TextProperties()) {
        EXPECT_EQ(p.get(), "") << p.entry;
        // The count is taken just before the setter, so the check below proves exactly one commit
        // per call outside a batch.
        int saves = store.saves;
        p.set(std::string("value of ") + p.entry);
        EXPECT_EQ(store.saves, saves + 1) << p.entry;
        EXPECT_EQ(PlayerPrefsX::GetString(p.entry), std::string("value of ") + p.entry);
        // Setting empty text is ignored rather than clearing the entry; erasing a value needs
        // another way, such as DeleteAll.
        p.set("");
        EXPECT_EQ(p.get(), std::string("value of ") + p.entry) << "empty text overwrote it";
        // Written past the property's setter, so a getter that kept its own copy would still
        // return the old text.
        PlayerPrefsX::SetString(p.entry, "written behind its back");
        EXPECT_EQ(p.get(), "written behind its back") << p.entry << " is cached";
    }
    const std::vector<IntProperty> ints = {
        {"total_match", GameDefaults::TOTALMATCH, GameDefaults::SetTOTALMATCH},
        {"total_win", GameDefaults::TOTALWINMATCH, GameDefaults::SetTOTALWINMATCH},
        {"lastcolor", GameDefaults::LASTCOLOR, GameDefaults::SetLASTCOLOR},
    };
    for (const auto& p : ints) {
        EXPECT_EQ(p.get(), 0) << p.entry;
        p.set(3);
        EXPECT_EQ(PlayerPrefsX::GetInt(p.entry), 3) << p.entry;
        EXPECT_EQ(p.get(), 3);
        // Goes straight to the raw store, so the text is not enciphered and fails validation. An
        // integer then reads -1, unlike the 0 of an entry that was never written.
        store.SetString(p.entry, "tampered");
        EXPECT_EQ(p.get(), -1) << p.entry;
    }
    for (const auto& p : FlagProperties()) {
        EXPECT_FALSE(p.get()) << p.entry;
        p.set(true);
        EXPECT_EQ(PlayerPrefsX::GetString(p.entry), "1") << p.entry;
        EXPECT_TRUE(p.get());
        p.set(false);
        EXPECT_EQ(PlayerPrefsX::GetString(p.entry), "0") << p.entry;
        EXPECT_FALSE(p.get());
        store.SetString(p.entry, "tampered");
        EXPECT_TRUE(p.get()) << p.entry << ": an invalid flag reads -1, which is true";
    }
}

TEST_F(GameDefaultsTest, BalancesKeepTheirTextForm) {
    EXPECT_EQ(GameDefaults::WALLET(), 0.0f);
    EXPECT_EQ(GameDefaults::WINAMOUNT(), 0.0f);
    GameDefaults::SetWALLET(10.5f);
    GameDefaults::SetWINAMOUNT(4.25f);
    EXPECT_EQ(PlayerPrefsX::GetString("wallet"), "10.5");
    EXPECT_EQ(PlayerPrefsX::GetString("_winamount"), "4.25");
    EXPECT_EQ(GameDefaults::WALLET(), 10.5f);
    EXPECT_EQ(GameDefaults::WINAMOUNT(), 4.25f);
    GameDefaults::SetWALLET(12345678.0f);
    // The text form keeps seven significant digits: 12345678 is written as 1.234568E+07 and
    // therefore reads back as 12345680. Large balances are rounded by being stored.
    EXPECT_EQ(PlayerPrefsX::GetString("wallet"), "1.234568E+07");
    EXPECT_EQ(GameDefaults::WALLET(), 12345680.0f);
}

TEST_F(GameDefaultsTest, BatchCommitsOnceAndDeleteAllErasesEverything) {
    {
        // Batches nest: the end of the inner one commits nothing, and the single save comes when
        // the outermost one ends. The setters in between must not save on their own.
        GameDefaults::Batch outer;
        GameDefaults::SetUSERNAME("asha");
        {
            GameDefaults::Batch inner;
            GameDefaults::SetWALLET(1.0f);
        }
        GameDefaults::SetTOTALMATCH(2);
        EXPECT_EQ(store.saves, 0);
    }
    EXPECT_EQ(store.saves, 1);
    // This entry is written by the plain store, not through GameDefaults, and shows that DeleteAll
    // empties the whole store and not just the profile.
    store.SetInt("SoundStateMusic", 0);
    GameDefaults::DeleteAll();
    EXPECT_FALSE(store.HasKey("username"));
    EXPECT_FALSE(store.HasKey("SoundStateMusic"));
    EXPECT_EQ(GameDefaults::USERNAME(), "");
    // The second save is DeleteAll's own commit.
    EXPECT_EQ(store.saves, 2);
}

// A child process writes whole profiles, one batch each, and is killed at an arbitrary point;
// the store it leaves must open and hold one complete profile, every entry valid.
TEST_F(GameDefaultsTest, KilledWriterLeavesACompleteProfile) {
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string path = testing::TempDir() + "prefs_crash_" + std::to_string(getpid()) + ".db";
    for (int round = 0; round < 3; ++round) {
        // The -wal and -shm files belong to the SQLite database; left over from an earlier round,
        // they could be taken for part of the new one.
        std::remove(path.c_str());
        std::remove((path + "-wal").c_str());
        std::remove((path + "-shm").c_str());
        // The child uses this pipe to tell the parent that enough versions are written.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            engine::SqlitePreferenceStore sqlite(path);
            PlayerPrefsX::UseStore(&sqlite);
            for (int version = 1; version < 1000000; ++version) {
                // The batch ends with each pass of the loop, so every version is one commit
                // holding all the text entries, the match count and the wallet.
                GameDefaults::Batch batch;
                std::string v = std::to_string(version);
                for (const auto& p : TextProperties()) {
                    p.set(v);
                }
                GameDefaults::SetTOTALMATCH(version);
                GameDefaults::SetWALLET(static_cast<float>(version));
                // The byte goes out while this version's batch is still open, so just the versions
                // before it are sure to be committed. Round 0 signals at 5, which guarantees 4;
                // the later rounds signal at 25 and 45.
                if (version == 5 + round * 20) {
                    char byte = 1;
                    (void)!write(ready[1], &byte, 1);
                }
            }
            // Leaves without running the exit handlers and static destructors the child inherited
            // from the test process.
            _exit(0);
        }
        // With the parent's write end closed, a child that dies early makes the read return 0
        // instead of blocking forever.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        // SIGKILL cannot be caught, so the child gets no chance to finish or roll back its batch.
        // Waiting for it makes sure it is gone before the file is opened again.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        engine::SqlitePreferenceStore reopened(path);
        PlayerPrefsX::UseStore(&reopened);
        // The match count names the version that survived, and the other entries must agree with
        // it; a mix of two versions would show as a mismatch.
        const int version = GameDefaults::TOTALMATCH();
        EXPECT_GE(version, 4) << "round " << round;
        for (const auto& p : TextProperties()) {
            bool ok = false;
            EXPECT_EQ(PlayerPrefsX::GetString(p.entry, &ok), std::to_string(version)) << p.entry;
            EXPECT_TRUE(ok) << p.entry;
        }
        // Versions stay below 1000000, so they fit both a float and the seven-digit text form
        // exactly.
        EXPECT_EQ(GameDefaults::WALLET(), static_cast<float>(version));
        // Back to the fixture's store before the reopened one is destroyed at the end of this
        // round.
        PlayerPrefsX::UseStore(&store);
    }
    std::remove(path.c_str());
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
}

}  // namespace
