/*
 * Turns raw amounts, timestamps, JSON fragments and pictures into forms fit for display. Amounts
 * go through a digit grouper, or through a quotient with a unit suffix; timestamps become a
 * broken-down local time that Format then renders by walking its pattern. Text that cannot be
 * parsed gives an empty result.
 */
#include "wallet/extension_methods.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <regex>

#include "engine/number_text.h"

namespace wallet {

namespace {

// Shortest text that reads back as the same double, fixed-point for ordinary magnitudes.
std::string ShortestText(double value) {
    // Catches negative zero as well, which would otherwise print as "-0".
    if (value == 0) {
        return "0";
    }
    char buffer[64];
    // Callers pass quotients of at least 1 rounded to two decimals or fewer, so fixed text fits
    // the buffer; from 1e15 the general form may bring in an exponent.
    auto format = std::fabs(value) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return text;
}

double RoundHalfEven(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    // nearbyint follows the current rounding mode, by default ties to even: 1250 gives 1.25,
    // scaled to 12.5, rounded to 12 and shown as "1.2K", while 1750 becomes "1.8K".
    return std::nearbyint(value * scale) / scale;
}

std::string WithThousands(long long amount) {
    // Negating after the cast to unsigned keeps the most negative value from overflowing.
    std::string digits = std::to_string(amount < 0 ? -static_cast<unsigned long long>(amount)
                                                   : static_cast<unsigned long long>(amount));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 has six left at
        // index 1 and three at index 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(digits[i]);
    }
    return amount < 0 ? "-" + out : out;
}

std::string Shortened(float value, long long whole) {
    // The largest unit is tested first, and the unit is fixed before rounding, so 99999 gives
    // "100K" and not "1L". Negative amounts meet no threshold and come out in full with commas.
    if (value >= 10000000.0f) {
        return ShortestText(RoundHalfEven(static_cast<double>(value / 10000000.0f), 2)) + "Cr";
    }
    if (value >= 100000.0f) {
        return ShortestText(RoundHalfEven(static_cast<double>(value / 100000.0f), 2)) + "L";
    }
    if (value >= 1000.0f) {
        return ShortestText(RoundHalfEven(static_cast<double>(value / 1000.0f), 1)) + "K";
    }
    return WithThousands(whole);
}

// Cut toward zero, held within the range of a 64-bit integer.
long long Truncated(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Just under 2 to the 63rd, since casting a float outside the integer's range is undefined;
    // infinities end at this limit too.
    constexpr float kLimit = 9.2e18f;
    if (value >= kLimit) {
        return static_cast<long long>(kLimit);
    }
    if (value <= -kLimit) {
        return -static_cast<long long>(kLimit);
    }
    return static_cast<long long>(value);
}

std::string IndianDigits(std::string digits) {
    size_t n = digits.size();
    if (n <= 4) {
        return digits;
    }
    std::string out;
    for (size_t i = 0; i + 3 < n; ++i) {
        // Pairs are counted back from the last three digits, so the parity of the length decides
        // where commas fall: with 8 digits before indices 1 and 3 (1,23,45,678), with 7 before
        // index 2 (12,34,567).
        bool comma = i >= 1 && ((n % 2 == 0 && i % 2 == 1) || (n % 2 == 1 && i % 2 == 0));
        if (comma) {
            out.push_back(',');
        }
        out.push_back(digits[i]);
    }
    out.push_back(',');
    out.append(digits, n - 3, 3);
    return out;
}

std::string Indian(bool negative, unsigned long long magnitude) {
    std::string text = IndianDigits(std::to_string(magnitude));
    return negative ? "-" + text : text;
}

}  // namespace

std::string ExtensionMethods::ConvertToCurrency(int32_t amount) {
    // The thresholds on the integer; the quotient in single precision like the float version.
    if (amount >= 1000) {
        return Shortened(static_cast<float>(amount), amount);
    }
    return WithThousands(amount);
}

std::string ExtensionMethods::ConvertToCurrency(float amount) {
    // The cut whole number matters only below 1,000: 999.9 shows as "999".
    return Shortened(amount, Truncated(amount));
}

std::string ExtensionMethods::ConvertToIndian(int32_t amount) {
    // Widened first so that negating the smallest 32-bit value cannot overflow.
    long long wide = amount;
    return Indian(wide < 0, static_cast<unsigned long long>(wide < 0 ? -wide : wide));
}

std::string ExtensionMethods::ConvertToIndian(float amount) {
    long long whole = Truncated(amount);
    // A fraction that truncates to 0 shows as "0", not "-0".
    return Indian(whole < 0, static_cast<unsigned long long>(whole < 0 ? -whole : whole));
}

LocalDateTime ExtensionMethods::FromUnixTime(int64_t milliseconds) {
    int64_t seconds = milliseconds / 1000;
    int64_t rest = milliseconds % 1000;
    // Division cuts toward zero, so moments before 1970 borrow a second: -1 gives 0 and -1, then
    // second -1 with 999 milliseconds.
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    LocalDateTime out;
    // A time that cannot be converted leaves the default fields in place: midnight on 1 January
    // 1970.
    if (localtime_r(&when, &local) == nullptr) {
        return out;
    }
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    out.millisecond = static_cast<int>(rest);
    return out;
}

std::optional<LocalDateTime> ExtensionMethods::FromUnixTime(std::string_view milliseconds) {
    auto value = engine::ParseInt64(milliseconds);
    if (!value) {
        return std::nullopt;
    }
    return FromUnixTime(*value);
}

std::string ExtensionMethods::JsonToString(const std::string& jsonText) {
    size_t first = jsonText.find('"');
    if (first == std::string::npos) {
        return {};
    }
    size_t second = jsonText.find('"', first + 1);
    return jsonText.substr(first + 1,
                           second == std::string::npos ? std::string::npos : second - first - 1);
}

std::string ExtensionMethods::JsonToString(const std::string& target, const std::string& pattern) {
    try {
        std::regex expression(pattern);
        std::smatch first;
        if (!std::regex_search(target, first, expression)) {
            return {};
        }
        // As a regular-expression split does: the text before the first match, then what the
        // match's groups that took part captured, then the text up to the next match.
        for (size_t group = 1; group < first.size(); ++group) {
            if (first[group].matched) {
                return first[group].str();
            }
        }
        auto start = first.suffix().first;
        // `start` marks where the second piece begins and `from` where the search resumes;
        // splitting "a:b:c" at ":" starts at "b" and stops at the next colon, giving "b".
        auto from = start;
        if (first.length() == 0) {
            // After an empty match the next one is looked for a character later.
            if (from == target.end()) {
                return {};
            }
            ++from;
        }
        std::smatch second;
        // Tells the matcher that a character precedes `from`, so "^" does not take it for the
        // start of the text and word boundaries see that character.
        auto flags = from == target.begin() ? std::regex_constants::match_default
                                            : std::regex_constants::match_prev_avail;
        if (std::regex_search(from, target.end(), second, expression, flags)) {
            return std::string(start, second[0].first);
        }
        return std::string(start, target.end());
    } catch (const std::regex_error&) {
        return {};
    }
}

engine::ImageData ExtensionMethods::RoundCrop(const engine::ImageData& image) {
    engine::ImageData out;
    out.width = image.width;
    out.height = image.height;
    size_t pixels = static_cast<size_t>(std::max(0, image.width)) *
                    static_cast<size_t>(std::max(0, image.height));
    out.rgba.assign(pixels * 4, 0);
    // Too few source bytes for the stated size: the blank picture is returned and nothing is read
    // past the end.
    if (image.rgba.size() < pixels * 4) {
        return out;
    }
    float cx = image.width * 0.5f;
    float cy = image.height * 0.5f;
    float radius = std::min(image.width, image.height) * 0.5f;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float dx = static_cast<float>(x) - cx;
            float dy = static_cast<float>(y) - cy;
            // Distance is measured from the pixel's index, not its middle: in a 4 by 4 picture
            // (centre 2, radius 2) row 2 keeps x 1 to 3 and drops x 0, at distance exactly 2.
            if (std::sqrt(dx * dx + dy * dy) < radius) {
                size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                             static_cast<size_t>(x)) *
                            4;
                std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(at), 4,
                            out.rgba.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
    }
    return out;
}

namespace {

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

std::string Padded(int value, size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) {
        text.insert(0, width - text.size(), '0');
    }
    return text;
}

}  // namespace

std::string LocalDateTime::Format(std::string_view pattern) const {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c == '\'' || c == '"') {
            // An unclosed quote copies everything to the end of the pattern.
            size_t close = pattern.find(c, i + 1);
            size_t stop = close == std::string_view::npos ? pattern.size() : close;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop == pattern.size() ? stop : stop + 1;
            continue;
        }
        if (c == '\\' && i + 1 < pattern.size()) {
            out.push_back(pattern[i + 1]);
            i += 2;
            continue;
        }
        size_t run = 1;
        // The length of a run of one letter selects the form, and the whole run is consumed at
        // once.
        while (i + run < pattern.size() && pattern[i + run] == c) {
            ++run;
        }
        // Hours 0 and 12 both read 12; 15 reads 3.
        int hour12 = hour % 12 == 0 ? 12 : hour % 12;
        switch (c) {
            case 'd':
                out += Padded(day, std::min<size_t>(run, 2));
                break;
            case 'M':
                if (run >= 4) {
                    out += kMonths[(month - 1) % 12];
                } else if (run == 3) {
                    out += std::string(kMonths[(month - 1) % 12]).substr(0, 3);
                } else {
                    out += Padded(month, run);
                }
                break;
            case 'y':
                // Only one or two letters drop the century; 2005 gives "5", "05" or "2005" for y,
                // yy and yyyy.
                out += run <= 2 ? Padded(year % 100, run) : Padded(year, run);
                break;
            case 'h':
                out += Padded(hour12, std::min<size_t>(run, 2));
                break;
            case 'H':
                out += Padded(hour, std::min<size_t>(run, 2));
                break;
            case 'm':
                out += Padded(minute, std::min<size_t>(run, 2));
                break;
            case 's':
                out += Padded(second, std::min<size_t>(run, 2));
                break;
            case 'f':
                // Padded before cutting, so the leading digits are kept: 45 milliseconds is "045",
                // and "ff" shows "04".
                out += Padded(millisecond, 3).substr(0, std::min<size_t>(run, 3));
                break;
            case 't':
                out += run >= 2 ? (hour < 12 ? "AM" : "PM") : (hour < 12 ? "A" : "P");
                break;
            default:
                out.append(run, c);
        }
        i += run;
    }
    return out;
}

}  // namespace wallet
