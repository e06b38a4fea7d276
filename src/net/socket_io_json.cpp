/*
 * Turns JSON text into nlohmann values by recursive descent, refilling a tree the caller already
 * has where its shape fits. Parser holds a cursor, an end and a nesting depth; Value picks the
 * routine for the next token, and arrays and objects come back to Value for what they contain.
 * ParseJson reads a whole document, while an event takes two calls: ParseEventName gives an
 * offset, and ParseEventArgs goes on from there with a parser of its own. The first false ends the
 * parse and is passed straight up. ReleaseJson works on finished trees and shares no state with
 * the parser.
 */
#include "net/socket_io_json.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace net {

namespace {

using nlohmann::json;

// The text need not end in a zero byte, so reads are checked against end_. A routine for a value
// starts with p_ on its first character and leaves it just behind the last one. After a false, p_,
// depth_ and the partly filled target are not put back, so the parser cannot be used further.
class Parser {
  public:
    Parser(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool Document(json& out) {
        SkipBom();
        if (!Value(out)) {
            return false;
        }
        // Nothing may be left after the value and white space: `1 2` stops at the 2 and is
        // refused.
        SkipSpace();
        return p_ == end_;
    }

    // `[` and the event name of an event's JSON; the arguments follow with EventArgs.
    bool EventName(std::string& name) {
        SkipBom();
        SkipSpace();
        if (p_ == end_ || *p_ != '[') {
            return false;
        }
        ++p_;
        ++depth_;
        SkipSpace();
        if (p_ == end_ || *p_ != '"') {
            return false;
        }
        // String appends, so the caller's old name has to go first.
        name.clear();
        return String(name);
    }

    // Starts just behind the name, where each argument has its comma in front:
    // `["move",{"x":1},7]` leaves `,{"x":1},7]`. An event without arguments leaves `]` and gives
    // an empty array. A comma with no value after it fails in Value.
    bool EventArgs(json& args) {
        // The `[` was read by another parser but still counts as one level, so the total depth
        // allowed is the same as in ParseJson.
        depth_ = 1;
        if (!args.is_array()) {
            args = json::array();
        }
        auto& array = args.get_ref<json::array_t&>();
        size_t count = 0;
        for (;;) {
            SkipSpace();
            if (p_ == end_) {
                return false;
            }
            if (*p_ == ']') {
                ++p_;
                // Cuts what an earlier event left beyond this count: with three elements in the
                // tree and two in the text, the third goes.
                array.erase(array.begin() + static_cast<ptrdiff_t>(count), array.end());
                SkipSpace();
                return p_ == end_;
            }
            if (*p_ != ',') {
                return false;
            }
            ++p_;
            if (count == array.size()) {
                array.emplace_back();
            }
            if (!Value(array[count++])) {
                return false;
            }
        }
    }

    // `begin` must be the start of the text this parser was given. After the name in `["move",7]`
    // the result is 7.
    size_t Position(const char* begin) const { return static_cast<size_t>(p_ - begin); }

  private:
    void SkipBom() {
        if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") {
            p_ += 3;  // nlohmann skips a byte order mark too
        }
    }

    // JSON has just these four; isspace would let vertical tab and form feed through as well.
    void SkipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }

    // Fills `out` in place when it already has the right type and replaces it otherwise, so its
    // old content can be anything.
    bool Value(json& out) {
        SkipSpace();
        if (p_ == end_) {
            return false;
        }
        switch (*p_) {
            case '{':
                return Object(out);
            case '[':
                return Array(out);
            case '"': {
                if (!out.is_string()) {
                    out = std::string();
                }
                auto& text = out.get_ref<std::string&>();
                text.clear();
                return String(text);
            }
            case 't':
                // The literals are stored before the word is checked; a misspelt word fails the
                // whole parse, so the early store never counts as a result.
                out = true;
                return Literal("true");
            case 'f':
                out = false;
                return Literal("false");
            case 'n':
                out = nullptr;
                return Literal("null");
            default:
                // Number refuses whatever does not start with a minus or a digit, so a stray `]`
                // or `,` is caught there too.
                return Number(out);
        }
    }

    // The length is compared first so that the view cannot run past the end. What follows the word
    // is left to the caller: `truex` fails on the x.
    bool Literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    // Objects, arrays and strings already in `out` are filled in place (a reused tree of the
    // same shape costs no allocation); what the text does not have is removed.
    bool Object(json& out) {
        // Each level uses stack through Value, so this limit bounds the recursion too.
        if (++depth_ > kMaxJsonDepth) {
            return false;
        }
        const char* start = p_;
        ++p_;
        if (!out.is_object()) {
            out = json::object();
        }
        auto& object = out.get_ref<json::object_t&>();
        // Entries seen in the text, to drop the others at the end; large objects start afresh.
        constexpr size_t kTracked = 32;
        // Addresses serve as identity: inserting into the map does not move the entries already
        // there. The array starts uninitialised, and just its first seenCount places are read.
        std::array<const json*, kTracked> seen;
        size_t seenCount = 0;
        if (object.size() > kTracked) {
            object.clear();
        }
        // An object that starts empty will hold only keys from this text, so there is nothing to
        // remove later.
        bool tracking = !object.empty();
        SkipSpace();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            --depth_;
            object.clear();
            return true;
        }
        for (;;) {
            SkipSpace();
            // A key is required after a comma as well as after the brace, which is what refuses
            // `{"a":1,}`.
            if (p_ == end_ || *p_ != '"') {
                return false;
            }
            key_.clear();
            if (!String(key_)) {
                return false;
            }
            SkipSpace();
            if (p_ == end_ || *p_ != ':') {
                return false;
            }
            ++p_;
            // A repeated key keeps its last value, as with nlohmann's parser.
            auto slot = object.find(key_);
            if (slot == object.end()) {
                // Keys that arrive in sorted order make the hint right and save a second search;
                // for others this is an ordinary insertion.
                slot = object.emplace_hint(object.end(), key_, json());
            }
            if (tracking) {
                const json* entry = &slot->second;
                // A repeated key finds the same entry and must be counted once, because seenCount
                // is compared with the object's size at the end.
                if (std::find(seen.begin(), seen.begin() + seenCount, entry) ==
                    seen.begin() + seenCount) {
                    if (seenCount == kTracked) {
                        // More keys than can be tracked: parse this object again from empty.
                        p_ = start;
                        // Object raises the depth again on entry, so this level is given back
                        // first. The new object is empty and therefore untracked, so it cannot
                        // restart a second time.
                        --depth_;
                        out = json::object();
                        return Object(out);
                    }
                    seen[seenCount++] = entry;
                }
            }
            if (!Value(slot->second)) {
                return false;
            }
            SkipSpace();
            if (p_ == end_) {
                return false;
            }
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != '}') {
                return false;
            }
            ++p_;
            --depth_;
            // With old keys a and b and the text `{"a":1,"c":2}`, the map now has three entries
            // but two were seen, so b is erased. Equal counts mean every entry came from the text.
            if (tracking && seenCount != object.size()) {
                for (auto it = object.begin(); it != object.end();) {
                    bool kept = std::find(seen.begin(), seen.begin() + seenCount, &it->second) !=
                                seen.begin() + seenCount;
                    it = kept ? std::next(it) : object.erase(it);
                }
            }
            return true;
        }
    }

    bool Array(json& out) {
        if (++depth_ > kMaxJsonDepth) {
            return false;
        }
        ++p_;
        if (!out.is_array()) {
            out = json::array();
        }
        return Elements(out.get_ref<json::array_t&>(), 0);
    }

    // The elements of an array up to its "]", into `array` from index `count` on.
    bool Elements(json::array_t& array, size_t count) {
        SkipSpace();
        // Accepts `[]` before the first element; in `[1,]` the bracket reaches Value instead and
        // fails.
        if (p_ < end_ && *p_ == ']' && count == 0) {
            ++p_;
            --depth_;
            array.clear();
            return true;
        }
        for (;;) {
            if (count == array.size()) {
                array.emplace_back();
            }
            // Nested parsing changes this element but not the size of `array`, so the reference
            // stays valid.
            if (!Value(array[count++])) {
                return false;
            }
            SkipSpace();
            if (p_ == end_) {
                return false;
            }
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != ']') {
                return false;
            }
            ++p_;
            --depth_;
            array.erase(array.begin() + static_cast<ptrdiff_t>(count), array.end());
            return true;
        }
    }

    static bool Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

    // One UTF-8 sequence of 2 to 4 bytes starting at p_ (RFC 3629); advances past it.
    bool Utf8() {
        // Past the end this gives 0, which is no continuation byte, so a sequence cut short is
        // refused without reading beyond the text.
        auto at = [this](ptrdiff_t i) -> unsigned char {
            return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : 0;
        };
        unsigned char c = at(0);
        unsigned char c1 = at(1);
        int length = 0;
        // The lead byte sets the range of the second. Lead bytes not listed, such as C0, C1 and F5
        // upwards, leave the length at 0 and fail.
        if (c >= 0xC2 && c <= 0xDF) {
            length = Continuation(c1) ? 2 : 0;
        } else if (c == 0xE0) {
            // With a second byte below A0 the character would have fitted in two bytes.
            length = c1 >= 0xA0 && c1 <= 0xBF ? 3 : 0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            length = Continuation(c1) ? 3 : 0;
        } else if (c == 0xED) {
            // A second byte of A0 or more would encode a surrogate, U+D800 to U+DFFF.
            length = c1 >= 0x80 && c1 <= 0x9F ? 3 : 0;
        } else if (c == 0xF0) {
            // With a second byte below 90 three bytes would have been enough.
            length = c1 >= 0x90 && c1 <= 0xBF ? 4 : 0;
        } else if (c >= 0xF1 && c <= 0xF3) {
            length = Continuation(c1) ? 4 : 0;
        } else if (c == 0xF4) {
            // A second byte above 8F would go past U+10FFFF.
            length = c1 >= 0x80 && c1 <= 0x8F ? 4 : 0;
        }
        if (length == 0) {
            return false;
        }
        // The second byte has been checked with the first, so this covers the third and fourth.
        for (int i = 2; i < length; ++i) {
            if (!Continuation(at(i))) {
                return false;
            }
        }
        p_ += length;
        return true;
    }

    // Moves on and writes the value only when all four digits are good.
    bool Hex4(uint32_t* value) {
        if (end_ - p_ < 4) {
            return false;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = p_[i];
            v <<= 4;
            if (c >= '0' && c <= '9') {
                v |= static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                v |= static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                v |= static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        p_ += 4;
        *value = v;
        return true;
    }

    // Puts six-bit groups behind a lead byte that tells the length: U+20AC becomes E2 82 AC.
    // Surrogates are not checked for, as Escape has refused or joined them by then.
    static void AppendUtf8(std::string& s, uint32_t cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool Escape(std::string& s) {
        ++p_;  // the backslash
        if (p_ == end_) {
            return false;
        }
        char c = *p_++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                s += c;
                return true;
            case 'b':
                s += '\b';
                return true;
            case 'f':
                s += '\f';
                return true;
            case 'n':
                s += '\n';
                return true;
            case 'r':
                s += '\r';
                return true;
            case 't':
                s += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        uint32_t cp = 0;
        if (!Hex4(&cp)) {
            return false;
        }
        // The low half of a surrogate pair may only come second.
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                return false;
            }
            p_ += 2;
            if (!Hex4(&low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(s, cp);
        return true;
    }

    // Appends to `s`, so callers clear it first. Plain stretches are copied in one go, up to the
    // next quote, backslash or control character.
    bool String(std::string& s) {
        ++p_;  // the opening quote
        for (;;) {
            const char* run = p_;
            while (p_ < end_) {
                auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20) {
                    break;
                }
                if (c >= 0x80) {
                    if (!Utf8()) {
                        return false;
                    }
                } else {
                    ++p_;
                }
            }
            s.append(run, p_);
            if (p_ == end_) {
                return false;
            }
            char c = *p_;
            if (c == '"') {
                ++p_;
                return true;
            }
            // An unescaped control character below 0x20 also arrives here and fails.
            if (c != '\\' || !Escape(s)) {
                return false;
            }
        }
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // Walks the grammar by hand before converting, because from_chars alone would take forms JSON
    // forbids, such as `01` and `1.`.
    bool Number(json& out) {
        const char* start = p_;
        bool negative = false;
        if (p_ < end_ && *p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ == end_ || !Digit(*p_)) {
            return false;
        }
        // No digit is taken after a leading zero: in `01` the 1 stays behind and the caller
        // refuses it.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ < end_ && Digit(*p_)) {
                ++p_;
            }
        }
        bool integer = true;
        if (p_ < end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (p_ == end_ || !Digit(*p_)) {
                return false;
            }
            while (p_ < end_ && Digit(*p_)) {
                ++p_;
            }
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            if (p_ == end_ || !Digit(*p_)) {
                return false;
            }
            while (p_ < end_ && Digit(*p_)) {
                ++p_;
            }
        }
        // Same types as nlohmann: unsigned for non-negative integers, signed for negative
        // ones, double for the rest and for integers out of range.
        if (integer) {
            if (negative) {
                int64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            } else {
                uint64_t v = 0;
                // 18446744073709551615 still fits; one more overflows, and the code falls through
                // to the double below, as it does for negative numbers below the int64_t range.
                auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            }
        }
        double d = 0;
        auto r = std::from_chars(start, p_, d);
        if (r.ec == std::errc::result_out_of_range) {
            // from_chars refuses underflow that strtod (and so nlohmann) rounds to zero.
            static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
            // strtod_l needs a terminated string, which the text is not. The fixed C locale keeps
            // the decimal point a dot whatever the process has set.
            std::string copy(start, p_);
            d = strtod_l(copy.c_str(), nullptr, c);
        } else if (r.ec != std::errc() || r.ptr != p_) {
            return false;
        }
        // 1e-400 came back as 0 and passes; 1e400 came back as infinity and is refused.
        if (!std::isfinite(d)) {
            return false;
        }
        out = d;
        return true;
    }

    const char* p_;
    const char* end_;
    int depth_ = 0;
    // Scratch for the current key, shared by all levels to reuse its buffer. A nested object
    // overwrites it, so Object must be done with it before calling Value.
    std::string key_;
};

}  // namespace

bool ParseJson(std::string_view text, nlohmann::json* out) {
    Parser parser(text.data(), text.data() + text.size());
    // A local value keeps `out` untouched when the parse fails.
    json value;
    if (!parser.Document(value)) {
        return false;
    }
    *out = std::move(value);
    return true;
}

// Looks no further than the name's closing quote, so true says nothing about the text behind it.
// On failure `rest` is not written, but `name` may be cleared or partly filled.
bool ParseEventName(std::string_view text, std::string* name, size_t* rest) {
    Parser parser(text.data(), text.data() + text.size());
    if (!parser.EventName(*name)) {
        return false;
    }
    *rest = parser.Position(text.data());
    return true;
}

// `rest` must come from ParseEventName on the same text; the check catches just an offset past the
// end. An offset equal to the size fails later, for want of the `]`.
bool ParseEventArgs(std::string_view text, size_t rest, nlohmann::json* args) {
    if (rest > text.size()) {
        return false;
    }
    Parser parser(text.data() + rest, text.data() + text.size());
    return parser.EventArgs(*args);
}

// Uses one call level per level of nesting. Children are emptied before clear(), so the
// destructors it runs meet no deep trees. The value itself stays an empty array or object, and a
// string or number is left as it is.
void ReleaseJson(nlohmann::json& value) {
    if (value.is_array()) {
        auto& array = value.get_ref<json::array_t&>();
        for (auto& child : array) {
            ReleaseJson(child);
        }
        array.clear();
    } else if (value.is_object()) {
        auto& object = value.get_ref<json::object_t&>();
        for (auto& entry : object) {
            ReleaseJson(entry.second);
        }
        object.clear();
    }
}

}  // namespace net
