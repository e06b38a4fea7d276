/*
 * Checks the permissions that folders and the preference store end up with, on real files under
 * the temp folder. Paths are first given wide modes, then passed to MakePrivateFolder or opened as
 * a store, and the modes are read back from the file system. The fixture gives each test an empty
 * folder and removes it afterwards.
 */
#include "engine/private_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/sqlite_preference_store.h"

namespace fs = std::filesystem;

namespace {

class PrivateFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("private-files-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run could bring its old modes
        // along.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static fs::perms Mode(const fs::path& path) { return fs::status(path).permissions(); }

    fs::path dir;
};

// Mode 0600. The checks compare for equality, so a stray execute bit fails them too.
constexpr fs::perms kOwnerRw = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(PrivateFilesTest, FoldersAreCreatedOrTightenedToOwnerOnlyExceptSharedOnes) {
    std::string error;
    // Neither "a" nor "data" exists yet, so the missing parent has to be created as well.
    ASSERT_TRUE(engine::MakePrivateFolder((dir / "a" / "data").string(), &error)) << error;
    EXPECT_EQ(Mode(dir / "a" / "data"), fs::perms::owner_all);

    fs::create_directories(dir / "open");
    fs::permissions(dir / "open", fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    ASSERT_TRUE(engine::MakePrivateFolder((dir / "open").string(), &error));
    EXPECT_EQ(Mode(dir / "open"), fs::perms::owner_all);

    // A shared folder like /tmp keeps its mode.
    fs::create_directories(dir / "shared");
    // Mode 1777. Narrowing such a folder to its owner would lock out the other users who share it.
    fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
    fs::permissions(dir / "shared", shared);
    ASSERT_TRUE(engine::MakePrivateFolder((dir / "shared").string(), &error));
    EXPECT_EQ(Mode(dir / "shared"), shared);

    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(engine::MakePrivateFolder((dir / "file").string(), &error));
    EXPECT_EQ(error, "not a folder");
}

TEST_F(PrivateFilesTest, TheStoreAndItsJournalAreOwnerOnly) {
    auto path = (dir / "prefs.sqlite").string();
    {
        engine::SqlitePreferenceStore store(path);
        store.SetString("auth_key", "token");
        store.Save();
    }
    EXPECT_EQ(Mode(path), kOwnerRw) << "created owner-only";

    // A store left readable by others, with its journal, is tightened when opened.
    fs::permissions(path, kOwnerRw | fs::perms::group_read | fs::perms::others_read);
    // SQLite names its write-ahead log by adding "-wal" to the database path; an empty file is
    // enough to carry a mode.
    std::ofstream(path + "-wal");
    fs::permissions(path + "-wal", kOwnerRw | fs::perms::others_read);
    // This store stays open during the checks, since SQLite can delete the log when the last
    // connection closes.
    engine::SqlitePreferenceStore store(path);
    EXPECT_EQ(store.GetString("auth_key"), "token");
    EXPECT_EQ(Mode(path), kOwnerRw);
    EXPECT_EQ(Mode(path + "-wal"), kOwnerRw);
}

}  // namespace
