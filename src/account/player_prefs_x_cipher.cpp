/*
 * Seals and opens preference values. Encrypt computes a check over the plain value and the entry
 * name, XORs the value with a keystream, puts the check letters in front and encodes the units as
 * UTF-8 and then Base64; Decrypt undoes these steps in reverse and recomputes the check. Both
 * depend on the cipher key and mixing text held in one process-wide State, so these must be the
 * same at reading as they were at writing. The state is used without locking.
 */
#include "account/player_prefs_x.h"

#include <optional>
#include <string_view>

#include "account/app_settings.h"
#include "engine/engine.h"

namespace account {

namespace {

// `initiated` tells a key that has been taken or set from one still to be fetched. The optional
// does the same for the mixing text, so a text deliberately set to empty is not replaced by the
// default.
struct State {
    std::u16string key;
    bool initiated = false;
    std::optional<std::u16string> md5Units;
};

State& GetState() {
    static State state;
    return state;
}

constexpr char16_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// UTF-8 to code units. Malformed bytes become U+FFFD, one per maximal bad subpart. Encoded lone
// surrogates are taken as units, so every sequence Utf16ToUtf8 writes comes back unchanged.
std::u16string Utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    const size_t n = bytes.size();
    // Through unsigned char, as a plain char may be negative for bytes from 0x80 up.
    auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < n) {
        unsigned char b = at(i);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
            // The first continuation byte has a narrower range after some leads: 0xE0 and 0xF0
            // would otherwise admit overlong forms, and 0xF4 values above U+10FFFF. 0xED is not
            // narrowed, which is what lets encoded surrogates through.
            if (b == 0xE0) {
                low = 0xA0;
            }
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07;
            if (b == 0xF0) {
                low = 0x90;
            } else if (b == 0xF4) {
                high = 0x8F;
            }
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        bool good = true;
        for (; k < static_cast<size_t>(length); ++k) {
            if (i + k >= n) {
                good = false;
                break;
            }
            unsigned char cont = at(i + k);
            unsigned char lo = k == 1 ? low : 0x80;
            unsigned char hi = k == 1 ? high : 0xBF;
            if (cont < lo || cont > hi) {
                good = false;
                break;
            }
            c = (c << 6) | (cont & 0x3F);
        }
        // k counts the bytes accepted so far, so the offending byte is read again as a new lead:
        // E2 82 41 gives U+FFFD and then "A".
        if (!good) {
            out.push_back(kReplacement);
            i += k;
            continue;
        }
        i += static_cast<size_t>(length);
        // Values beyond 16 bits are split into a surrogate pair: U+1F600 leaves 0xF600, which
        // gives D83D and DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// Code units to UTF-8; a lone surrogate is written in the three-byte form (or as U+FFFD when
// `strict`, for text handed to the rest of the program).
std::string Utf16ToUtf8(std::u16string_view units, bool strict) {
    std::string out;
    out.reserve(units.size());
    auto put = [&](char32_t c) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    };
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // A complete pair is joined before the lone-surrogate test, so `strict` does not touch
        // valid pairs.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            put(0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (IsSurrogate(c) && strict) {
            put(kReplacement);
        } else {
            put(c);
        }
    }
    return out;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
    // Stops with zero, one or two bytes left over; the branches below pad those, so "Man" gives
    // "TWFu" and "M" gives "TQ==".
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += {kBase64[v >> 18], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], kBase64[v & 63]};
    }
    if (bytes.size() - i == 1) {
        uint32_t v = at(i) << 16;
        out += {kBase64[v >> 18], kBase64[(v >> 12) & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        uint32_t v = (at(i) << 16) | (at(i + 1) << 8);
        out += {kBase64[v >> 18], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], '='};
    }
    return out;
}

// Strict Base64 with padding; blanks between characters are skipped.
bool Base64Decode(std::string_view text, std::string& out) {
    std::string symbols;
    symbols.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            symbols.push_back(c);
        }
    }
    // Counted after blanks are dropped. Empty input passes and decodes to nothing; Decrypt then
    // refuses it for its length.
    if (symbols.size() % 4 != 0) {
        return false;
    }
    out.clear();
    out.reserve(symbols.size() / 4 * 3);
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    for (size_t i = 0; i < symbols.size(); i += 4) {
        bool last = i + 4 == symbols.size();
        int pad = 0;
        // Padding is recognised only at the end of the last group. An '=' elsewhere has no value
        // in the table below and fails the decode.
        if (last && symbols[i + 3] == '=') {
            pad = symbols[i + 2] == '=' ? 2 : 1;
        }
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            // Padded places count as zero bits, so v always fills 24 bits and the shifts below
            // hold for short groups too.
            int d = k >= 4 - pad ? 0 : value(symbols[i + static_cast<size_t>(k)]);
            if (d < 0) {
                return false;
            }
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        out.push_back(static_cast<char>(v >> 16));
        if (pad < 2) {
            out.push_back(static_cast<char>((v >> 8) & 0xFF));
        }
        if (pad < 1) {
            out.push_back(static_cast<char>(v & 0xFF));
        }
    }
    return true;
}

// The default is taken on first use unless SetMd5Key came earlier; a later SetMd5Key still
// replaces it.
const std::u16string& Md5Units() {
    State& state = GetState();
    if (!state.md5Units) {
        state.md5Units = Utf8ToUtf16(AppSettings::DefaultMd5Key());
    }
    return *state.md5Units;
}

// Taken on first use from the device information the running engine was given (the one device
// identifier of the run).
const std::u16string& Key() {
    State& state = GetState();
    // Without an engine the key stays empty and `initiated` false, so the next call tries again.
    // After SetKey the device is not asked.
    if (!state.initiated) {
        if (engine::Engine* current = engine::Engine::Current()) {
            state.key = Utf8ToUtf16(current->DeviceInformation().uniqueIdentifier);
            state.initiated = true;
        }
    }
    return state.key;
}

// Folds the entry name into one unit by XOR and applies it to a copy of the key, leaving the
// shared key intact. Key "AB" with entry "ab" has mix 0x61 ^ 0x62 = 3, giving the stream "BA".
std::u16string Keystream(std::u16string_view entryName) {
    char16_t mix = 0;
    for (char16_t u : entryName) {
        mix ^= u;
    }
    std::u16string stream = Key();
    for (char16_t& u : stream) {
        u ^= mix;
    }
    return stream;
}

// XOR is its own inverse, so the same call enciphers and deciphers. The stream repeats when the
// text is longer; the early return also avoids a modulo by zero.
void ApplyKeystream(std::u16string& text, const std::u16string& stream) {
    if (stream.empty()) {
        return;
    }
    for (size_t j = 0; j < text.size(); ++j) {
        text[j] ^= stream[j % stream.size()];
    }
}

// Derives ten letters from d and the mixing text. The cursor c is not reset between passes or
// letters, so the order of the loops and of the next() calls is part of the stored format. With d
// = "A" and mix "B", letter 0 has v = (0 + 0 + 65 + 66) / 4 = 32, then 32 ^ 65 ^ 66 = 35, and (35
// + 128) % 26 + 65 = 72, "H"; letter 1 starts from i = 1 and gives "G".
std::u16string CheckUnits(std::u16string_view d) {
    const std::u16string& mix = Md5Units();
    std::u16string letters(PlayerPrefsX::lengthOfFinalMD5, u'\0');
    size_t c = 0;
    auto next = [&]() -> uint32_t {
        if (mix.empty()) {
            return 0;
        }
        uint32_t m = mix[c];
        c = c + 1 == mix.size() ? 0 : c + 1;
        return m;
    };
    for (uint32_t i = 0; i < letters.size(); ++i) {
        uint32_t v = 0;
        // The rule is a single-precision product with 0.25, truncated; for these magnitudes
        // that is exactly a whole-number division by 4.
        for (char16_t u : d) {
            v = (v + i + u + next()) / 4;
        }
        for (char16_t u : d) {
            v = v ^ u ^ next();
        }
        // The remainder keeps the result within "A" to "Z".
        letters[i] = static_cast<char16_t>((v + 128) % 26 + 65);
    }
    return letters;
}

}  // namespace

void PlayerPrefsX::SetMd5Key(const std::string& mixingText) {
    GetState().md5Units = Utf8ToUtf16(mixingText);
}

void PlayerPrefsX::SetKey(const std::string& key) {
    State& state = GetState();
    state.key = Utf8ToUtf16(key);
    state.initiated = true;
}

std::string PlayerPrefsX::CheckValue(const std::string& text) {
    return Utf16ToUtf8(CheckUnits(Utf8ToUtf16(text)), false);
}

std::string PlayerPrefsX::Encrypt(const std::string& value, const std::string& entryName) {
    std::u16string name = Utf8ToUtf16(entryName);
    std::u16string plain = Utf8ToUtf16(value);
    // Appending the name ties the check to the entry, and Decrypt must join the two in the same
    // order.
    std::u16string sealed = CheckUnits(plain + name);
    std::u16string cipher = plain;
    ApplyKeystream(cipher, Keystream(name));
    sealed += cipher;
    // XOR can produce lone surrogates, so the non-strict form is needed: replacing them with
    // U+FFFD would lose the value.
    return Base64Encode(Utf16ToUtf8(sealed, false));
}

bool PlayerPrefsX::Decrypt(const std::string& stored, const std::string& entryName,
                           std::string& value) {
    value.clear();
    std::string bytes;
    if (!Base64Decode(stored, bytes)) {
        return false;
    }
    std::u16string text = Utf8ToUtf16(bytes);
    // Exactly ten units is allowed and stands for an empty value.
    if (text.size() < static_cast<size_t>(lengthOfFinalMD5)) {
        return false;
    }
    std::u16string name = Utf8ToUtf16(entryName);
    std::u16string plain = text.substr(lengthOfFinalMD5);
    // Deciphering comes before the check because the check covers the plain text.
    ApplyKeystream(plain, Keystream(name));
    if (CheckUnits(plain + name) != std::u16string_view(text).substr(0, lengthOfFinalMD5)) {
        return false;
    }
    // Assigned only once the check has passed, so a caller never sees text that failed it.
    value = Utf16ToUtf8(plain, true);
    return true;
}

}  // namespace account
