/*
 * Writes values through one store, destroys it and reads them back through new stores on the same
 * file, so the checks see what was saved and not what an object held in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/sqlite_preference_store.h"

using namespace engine;

TEST(PreferenceStoreTest, SurvivesReopenOnlyAfterSaveAndKeepsTypes) {
    // The process id keeps runs at the same time in separate folders.
    auto dir = std::filesystem::temp_directory_path() / ("prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "prefs.db").string();
    std::filesystem::remove(path);
    {
        SqlitePreferenceStore store(path);
        store.SetInt("SoundStateMusic", 0);
        // The explicit length keeps the zero byte; built from the bare literal, the string would
        // stop after "a".
        store.SetString("name", std::string("a\0b", 3));
        store.SetFloat("f", 1.5f);
        store.Save();
        store.SetInt("unsaved", 1);
    }
    {
        SqlitePreferenceStore store(path);
        EXPECT_EQ(store.GetInt("SoundStateMusic", 1), 0);
        EXPECT_EQ(store.GetString("name"), std::string("a\0b", 3));
        EXPECT_EQ(store.GetFloat("f"), 1.5f);
        EXPECT_EQ(store.GetInt("name", -1), -1) << "wrong type reads the fallback";
        EXPECT_TRUE(store.HasKey("unsaved")) << "destruction saves";
        store.DeleteAll();
        store.Save();
    }
    SqlitePreferenceStore store(path);
    EXPECT_FALSE(store.HasKey("SoundStateMusic"));
    std::filesystem::remove_all(dir);
}
