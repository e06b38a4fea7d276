/*
 * Converts floats to short decimal text and reads integers, floats and booleans back from text.
 * The parsers trim blanks first, the numeric ones then drop one plus sign, and text counts only
 * when it is consumed to its end; a failure comes back as an empty optional. Formatting works on a
 * string of digits and a separate exponent, so rounding and layout involve no float arithmetic.
 */
#include "engine/number_text.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

std::string_view Trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// from_chars takes no leading '+'; a '-' it handles itself.
std::string_view WithoutPlus(std::string_view text) {
    // A lone "+" and a doubled sign such as "+-5" keep their plus, so from_chars refuses them
    // instead of reading -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    text = WithoutPlus(Trim(text));
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "12a", and the error check refuses overflow,
    // such as 2147483648 read as a 32-bit int.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string FloatToText(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    // Negative zero compares equal too, so it also gives "0" without a sign.
    if (value == 0) {
        return "0";
    }
    // The exact decimal expansion (a float has at most 112 significant digits), rounded to 7
    // digits with halves away from zero as the platform's general format does (123456.25 shows
    // as 123456.3, not the half-to-even 123456.2).
    char buffer[160];
    auto exact = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                               std::chars_format::scientific, 120);
    std::string_view text(buffer, static_cast<size_t>(exact.ptr - buffer));
    size_t e = text.find('e');
    int exponent = 0;
    // from_chars refuses a plus sign, so "e+05" is read from the 0, while "e-05" is read from its
    // minus.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    constexpr size_t kDigits = 7;
    // "d.ddd…": the leading digit, then the fraction digits after the point.
    std::string digits(1, text[0]);
    digits.append(text.substr(2, kDigits - 1));
    // The point sits at index 1, so index 8 holds the eighth significant digit, the first one
    // dropped. For 1.99999988 that is an 8: the digits 1999999 round up to 2000000 and the result
    // is "2".
    bool up = text[kDigits + 1] >= '5';
    if (up) {
        size_t i = kDigits;
        while (i > 0 && digits[i - 1] == '9') {
            digits[--i] = '0';
        }
        // The carry ran through all seven nines. The float nearest 0.0001 is 9.99999974...e-05, so
        // its digits become 1000000 and the exponent goes from -5 to -4, which must happen before
        // the layout is chosen below.
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[i - 1];
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string out = value < 0 ? "-" : "";
    if (exponent >= static_cast<int>(kDigits) || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
        // The power has at least two digits, as in 1.234568E+07 for 12345678.
        if (power.size() < 2) {
            out += '0';
        }
        out += power;
    } else if (exponent < 0) {
        out += "0.";
        // Exponent -4 with the digit 1 puts three zeros after the point: 0.0001.
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        size_t whole = static_cast<size_t>(exponent) + 1;
        // Trailing zeros were stripped above, so those before the point are put back: 250 arrives
        // as "25" with three whole places. 12.5 has "125" and two, and takes the other branch.
        if (digits.size() <= whole) {
            out += digits;
            out.append(whole - digits.size(), '0');
        } else {
            out.append(digits, 0, whole);
            out += '.';
            out.append(digits, whole);
        }
    }
    return out;
}

std::optional<int> ParseInt(std::string_view text) {
    return ParseWhole<int>(text);
}

std::optional<long long> ParseInt64(std::string_view text) {
    return ParseWhole<long long>(text);
}

std::optional<float> ParseFloat(std::string_view text) {
    text = WithoutPlus(Trim(text));
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads words such as "inf" and "nan", so the finite check is what refuses
    // them.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> ParseBool(std::string_view text) {
    text = Trim(text);
    // Folds only the ASCII capitals of the text, so the word passed in must be lower case.
    auto equalsNoCase = [&](std::string_view word) {
        if (text.size() != word.size()) {
            return false;
        }
        for (size_t i = 0; i < word.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != word[i]) {
                return false;
            }
        }
        return true;
    };
    if (equalsNoCase("true")) {
        return true;
    }
    if (equalsNoCase("false")) {
        return false;
    }
    return std::nullopt;
}

}  // namespace engine
