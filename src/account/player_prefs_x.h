#pragma once

#include <string>

namespace engine {
class PreferenceStore;
}

namespace account {

// The enciphered layer over the device's preferences. Every value is stored as Base64 of the
// UTF-8 form of a ten-letter check value followed by the value XOR-ed with a keystream made from
// the device identifier and the entry's name, so an entry copied from another device, moved to
// another key or edited by hand reads as invalid. All arithmetic is on UTF-16 code units.
class PlayerPrefsX {
  public:
    static constexpr int lengthOfFinalMD5 = 10;

    // SetString writes nothing for an empty text (the old entry stays).
    static void SetString(const std::string& key, const std::string& text);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);

    // Absent: ""/0 and success; valid: the value and success; invalid: ""/-1 and failure.
    static std::string GetString(const std::string& key, bool* ok = nullptr);
    static int GetInt(const std::string& key, bool* ok = nullptr);
    static float GetFloat(const std::string& key, bool* ok = nullptr);

    // Commits the store to disk (one transaction).
    static void Save();
    // Replaces the cipher key (normally the device identifier, taken on first use from the
    // running engine's device information).
    static void SetKey(const std::string& key);
    // Replaces MD5_KEY, the mixing text of the check value (the run's setting of that name; the
    // built-in default until the entry point sets it).
    static void SetMd5Key(const std::string& mixingText);
    // The preference store used; null (the default) means the current engine's.
    static void UseStore(engine::PreferenceStore* store);
    static engine::PreferenceStore& Store();

    // The stored form of a value under an entry name, and back. Decrypt is false, leaving
    // `value` empty, when the form is malformed or fails its check.
    static std::string Encrypt(const std::string& value, const std::string& entryName);
    static bool Decrypt(const std::string& stored, const std::string& entryName,
                        std::string& value);
    // The ten-letter check value of a UTF-8 text.
    static std::string CheckValue(const std::string& text);
};

}  // namespace account
