/*
 * Converts numbers and truth words to text and back with the charconv functions, so the user's
 * locale has no influence. The number parsers trim blanks, drop one leading plus and require
 * std::from_chars to use up the remainder: "12abc" gives nullopt, not 12. Failure is reported as
 * an empty optional, never by an exception or a default value.
 */
#include "account/number_text.h"

#include <charconv>
#include <cmath>

namespace account {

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
    // "+5" becomes "5". "+-5" and "++5" keep their plus, as does a lone "+", so that from_chars
    // rejects them.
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
    // A value too large for T arrives here as an error code, so it gives nullopt and is not
    // clamped.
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
    // Also catches negative zero, which to_chars would write as "-0".
    if (value == 0) {
        return "0";
    }
    char buffer[32];
    // Seven significant digits hide binary noise: 0.1f + 0.2f gives "0.3", and 16777216 gives
    // "1.677722E+07".
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return text;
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
    // from_chars accepts "inf" and "nan", so the finiteness test is what refuses them;
    // FloatToText's "Infinity" and "NaN" therefore do not parse back.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> ParseBool(std::string_view text) {
    text = Trim(text);
    // Folds only the input, so `word` must be given in lower case.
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

}  // namespace account
