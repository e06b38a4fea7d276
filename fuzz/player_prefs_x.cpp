#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "account/player_prefs_x.h"

// Input: an entry name, a NUL byte, then a stored form. Decrypt must never fail other than by
// answering false, and anything Encrypt writes must read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool keyed = [] {
        account::PlayerPrefsX::SetKey("3f2a9c4e5b6d7081a2b3c4d5e6f70819");
        return true;
    }();
    (void)keyed;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string entry = split == std::string::npos ? "auth_key" : input.substr(0, split);
    std::string stored = split == std::string::npos ? input : input.substr(split + 1);

    std::string value;
    bool valid = account::PlayerPrefsX::Decrypt(stored, entry, value);
    if (!valid && !value.empty()) {
        std::abort();
    }
    std::string again;
    if (!account::PlayerPrefsX::Decrypt(account::PlayerPrefsX::Encrypt(stored, entry), entry,
                                        again)) {
        std::abort();
    }
    return 0;
}
