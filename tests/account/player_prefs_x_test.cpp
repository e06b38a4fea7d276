/*
 * Checks the enciphered preference layer: the exact stored text, the round trip through a store,
 * and what unreadable entries give back. A stored form depends on the value, the entry name, the
 * device key and the mixing text, and a change to any of these makes it invalid. Key, mixing text
 * and store are static in PlayerPrefsX, so the fixture sets them before each test and tests may
 * change them midway. Absent entries are told apart from damaged ones by the ok flag and by the
 * number returned.
 */
#include "account/player_prefs_x.h"

#include <gtest/gtest.h>

#include "account/app_settings.h"
#include "engine/sqlite_preference_store.h"

namespace {

using account::PlayerPrefsX;

// Fixed because the stored forms below are literals that hold for this key alone.
constexpr const char* kDeviceKey = "0123456789abcdef0123456789abcdef";

class PlayerPrefsXTest : public ::testing::Test {
  protected:
    void SetUp() override {
        account::PlayerPrefsX::SetMd5Key(account::AppSettings::DefaultMd5Key());
        PlayerPrefsX::SetKey(kDeviceKey);
        PlayerPrefsX::UseStore(&store);
    }
    // One test replaces the mixing text, and as static state it would carry over into other suites
    // of the same process, so the default is put back.
    void TearDown() override {
        PlayerPrefsX::UseStore(nullptr);
        account::PlayerPrefsX::SetMd5Key(account::AppSettings::DefaultMd5Key());
    }
    engine::MemoryPreferenceStore store;
};

TEST_F(PlayerPrefsXTest, CheckValueOfEmptyTextIsTenY) {
    EXPECT_EQ(PlayerPrefsX::CheckValue(""), "YYYYYYYYYY");
}

// Stored forms worked out independently from the format's description with the default mixing
// text; a change here means entries already on devices would no longer read.
TEST_F(PlayerPrefsXTest, StoredFormsMatchTheFormat) {
    EXPECT_EQ(PlayerPrefsX::CheckValue("abc"), "ZEBTOUTHPM");
    struct Case {
        const char* value;
        const char* entry;
        const char* stored;
    };
    // Each row pins value, entry name and stored text together. The first has 20 Base64
    // characters, which is 15 bytes: ten for the check value and five for "hello".
    const Case cases[] = {
        {"hello", "email", "VE9VTkpTRE9JTjQ4MjM3"},
        {"12.5", "wallet", "SEhIV1VMVUJSVwYEGwE="},
        {"\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87 "
         "\xf0\x9f\x98\x80",
         "username", "TkRNR0pPWFhJVuCkjuCkieCknOClqOCkhuClpADwl4iu"},
        {"1", "_vibration", "Q1RWT05UV0hFVCw="},
    };
    for (const auto& c : cases) {
        // The same value and entry name give the same text each time, which is what makes
        // comparing with literals possible. Decrypt is then given the literal, so it is tested
        // apart from what Encrypt returns.
        EXPECT_EQ(PlayerPrefsX::Encrypt(c.value, c.entry), c.stored) << c.entry;
        std::string back;
        EXPECT_TRUE(PlayerPrefsX::Decrypt(c.stored, c.entry, back)) << c.entry;
        EXPECT_EQ(back, c.value);
    }
}

// Stored forms recomputed by hand from the format (keystream, cursor over the mixing text,
// Base64 of UTF-8) under device keys of other lengths than the main suite's.
TEST_F(PlayerPrefsXTest, StoredFormsUnderOtherDeviceKeys) {
    struct Case {
        const char* deviceKey;
        const char* value;
        const char* entry;
        const char* check;
        const char* stored;
    };
    const Case cases[] = {
        {"DEVICE-1234", "hello", "auth_key", "GPRWQBPIBZ", "R1YFQ5GOJPmVZnjHHkFW"},
        {"abcdef0123456789", "Zo\xc3\xab \xf0\x9f\x98\x80 \xe2\x82\xb9", "username", "NEIPKZSKBE",
         "TkVJUEtaU0tCRS0bwp5S8KOpsAbigp4="},
        {"device-id-xyz", "12.5", "wallet", "HHHWULUBRW", "SEhIV1VMVUJSV1JQX1s="},
        {"k", "1", "_vibration", "CTVONTWHET", "Q1RWT05UV0hFVHc="},
    };
    for (const auto& c : cases) {
        // Replaces the fixture's key for the rest of this test; the next SetUp sets it back.
        PlayerPrefsX::SetKey(c.deviceKey);
        // The check value is taken over the value followed by the entry name, "hello" and
        // "auth_key" in the first row. That ties a stored text to its entry.
        EXPECT_EQ(PlayerPrefsX::CheckValue(std::string(c.value) + c.entry), c.check) << c.entry;
        EXPECT_EQ(PlayerPrefsX::Encrypt(c.value, c.entry), c.stored) << c.entry;
        PlayerPrefsX::SetString(c.entry, c.value);
        // The entry name itself is stored in the clear, and the raw store holds exactly what
        // Encrypt returns.
        EXPECT_EQ(store.GetString(c.entry), c.stored) << c.entry;
        EXPECT_EQ(PlayerPrefsX::GetString(c.entry), c.value) << c.entry;
    }
}

TEST_F(PlayerPrefsXTest, TextsRoundTripThroughTheStore) {
    // The last text is built with an explicit length of 10, three letters, the nul and six more;
    // without it the string would end at the nul and the case would test nothing new.
    const std::string texts[] = {
        "a",
        "plain ascii with spaces and symbols !@#$%^&*()",
        "\xc3\xbc\x6e\xc3\xaf\x63\xc3\xb6\x64\xc3\xa9",                              // ünïcödé
        "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa6\xe0\xa5\x80",  // हिन्दी
        "\xf0\x9f\x8e\xb2\xf0\x9f\x8e\xb2 dice",                                     // astral plane
        std::string(1000, 'z'),
        std::string("nul\0inside", 10),
    };
    for (const auto& text : texts) {
        PlayerPrefsX::SetString("username", text);
        bool ok = false;
        EXPECT_EQ(PlayerPrefsX::GetString("username", &ok), text);
        EXPECT_TRUE(ok);
    }
    PlayerPrefsX::SetInt("total_match", -42);
    PlayerPrefsX::SetFloat("wallet", 12.5f);
    EXPECT_EQ(PlayerPrefsX::GetInt("total_match"), -42);
    EXPECT_EQ(PlayerPrefsX::GetFloat("wallet"), 12.5f);
    // A float is stored as its text, so it can be read back as a string too.
    EXPECT_EQ(PlayerPrefsX::GetString("wallet"), "12.5");
}

TEST_F(PlayerPrefsXTest, AbsentEntriesReadEmptyAndSucceed) {
    // The flag starts false, so it has to be set by the first read. An absent entry counts as
    // success with "" or 0, whereas an invalid one gives -1 for numbers and clears the flag.
    bool ok = false;
    EXPECT_EQ(PlayerPrefsX::GetString("email", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(PlayerPrefsX::GetInt("total_win", &ok), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(PlayerPrefsX::GetFloat("wallet", &ok), 0.0f);
    EXPECT_TRUE(ok);
}

TEST_F(PlayerPrefsXTest, EmptyTextWritesNothing) {
    PlayerPrefsX::SetString("auth_key", "token-1");
    // Empty text neither overwrites an existing entry nor creates a new one, so an entry written
    // here never holds an empty value.
    PlayerPrefsX::SetString("auth_key", "");
    EXPECT_EQ(PlayerPrefsX::GetString("auth_key"), "token-1");
    PlayerPrefsX::SetString("email", "");
    EXPECT_FALSE(store.HasKey("email"));
}

// Every way an entry can be wrong reads as invalid: "" for text, -1 for numbers.
TEST_F(PlayerPrefsXTest, ForeignOrDamagedEntriesAreInvalid) {
    // Valid entries are made first, and the copied, edited and truncated cases are derived from
    // them.
    PlayerPrefsX::SetString("email", "someone@example.com");
    PlayerPrefsX::SetInt("total_match", 17);
    const std::string email = store.GetString("email");
    const std::string count = store.GetString("total_match");

    std::string edited = email;
    // Swaps one character for a different Base64 letter, whatever stood there. The text still
    // decodes, so it has to be refused by its content and not by the decoder.
    edited[4] = edited[4] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string stored;
    };
    // "QUJD" decodes to just three bytes, too short to hold a check value. The truncated case
    // loses one character, so its length is no longer a multiple of four. An entry that exists but
    // is empty is invalid too, unlike an absent one.
    const Case cases[] = {
        {"copied under another key", email},
        {"edited by hand", edited},
        {"not Base64", "%%%not base64%%%"},
        {"Base64 of fewer than ten units", "QUJD"},
        {"truncated Base64", email.substr(0, email.size() - 1)},
        {"plain text", "someone@example.com"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // Every case is placed under "phone", so the unchanged email text fails purely because it
        // was enciphered for another entry.
        store.SetString("phone", c.stored);
        // Starts true, so the check below proves that the read cleared it.
        bool ok = true;
        EXPECT_EQ(PlayerPrefsX::GetString("phone", &ok), "") << c.what;
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(PlayerPrefsX::GetInt("phone", &ok), -1) << c.what;
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(PlayerPrefsX::GetFloat("phone", &ok), -1.0f) << c.what;
    }
    // The same holds for numbers: the valid 17 of total_match, copied to total_win, reads -1.
    store.SetString("total_win", count);
    EXPECT_EQ(PlayerPrefsX::GetInt("total_win"), -1);
    // A value stored by the plain store under the same key is not an enciphered entry either.
    store.SetInt("lastcolor", 2);
    EXPECT_EQ(PlayerPrefsX::GetInt("lastcolor"), -1);
}

TEST_F(PlayerPrefsXTest, AnotherDeviceOrMixingTextCannotRead) {
    PlayerPrefsX::SetString("userid", "1001");
    PlayerPrefsX::SetKey("fedcba9876543210fedcba9876543210");
    EXPECT_EQ(PlayerPrefsX::GetString("userid"), "");
    // With the first key back the entry reads again, so a failed read neither erases nor rewrites
    // what is stored.
    PlayerPrefsX::SetKey(kDeviceKey);
    EXPECT_EQ(PlayerPrefsX::GetString("userid"), "1001");
    // The device key is right again at this point, so the failure below is due to the mixing text
    // alone.
    PlayerPrefsX::SetMd5Key("another mixing text");
    EXPECT_EQ(PlayerPrefsX::GetString("userid"), "");
}

TEST_F(PlayerPrefsXTest, EntriesSurviveReopeningTheSqliteStore) {
    std::string path = testing::TempDir() + "prefs_roundtrip.db";
    // A file left by an earlier run could hold these entries already and hide a failed write.
    std::remove(path.c_str());
    {
        engine::SqlitePreferenceStore sqlite(path);
        PlayerPrefsX::UseStore(&sqlite);
        PlayerPrefsX::SetString("fullname", "\xe0\xa4\x85\xe0\xa4\xae\xe0\xa4\xbf\xe0\xa4\xa4");
        PlayerPrefsX::SetFloat("_winamount", 4.25f);
        // Saved while the store is open; the end of the block destroys it, so the values below
        // must come from the file.
        PlayerPrefsX::Save();
    }
    engine::SqlitePreferenceStore reopened(path);
    PlayerPrefsX::UseStore(&reopened);
    EXPECT_EQ(PlayerPrefsX::GetString("fullname"),
              "\xe0\xa4\x85\xe0\xa4\xae\xe0\xa4\xbf\xe0\xa4\xa4");
    EXPECT_EQ(PlayerPrefsX::GetFloat("_winamount"), 4.25f);
    // The reopened store is local to this test and is destroyed before TearDown runs, so
    // PlayerPrefsX is pointed back at the fixture's store first.
    PlayerPrefsX::UseStore(&store);
    std::remove(path.c_str());
}

}  // namespace
