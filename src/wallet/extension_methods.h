#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/image_store.h"

namespace wallet {

// A moment in the device's local time zone.
struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    // A custom date pattern in the usual notation: d dd M MM MMM MMMM yy yyyy h hh H HH m mm
    // s ss f ff fff t tt; text in single or double quotes and any other character is copied
    // ("dd/MM/yyyy hh:mm tt" gives "05/01/2024 03:07 PM").
    std::string Format(std::string_view pattern) const;
};

// Static helpers for amounts, dates, JSON string fields, images and lists.
class ExtensionMethods {
  public:
    // A short amount: "Cr" from 10,000,000, "L" from 100,000, "K" from 1,000 (the quotient taken
    // in single precision and rounded half to even), else the whole amount with thousands
    // commas ("-5,000").
    static std::string ConvertToCurrency(int32_t amount);
    static std::string ConvertToCurrency(float amount);

    // Digits grouped the Indian way: 1,23,45,678; four digits or fewer stay as they are.
    static std::string ConvertToIndian(int32_t amount);
    static std::string ConvertToIndian(float amount);

    // Milliseconds since 1970-01-01 00:00 UTC, in local time; the text form must be a signed
    // 64-bit decimal integer.
    static LocalDateTime FromUnixTime(int64_t milliseconds);
    static std::optional<LocalDateTime> FromUnixTime(std::string_view milliseconds);

    // The text between the first and second double quote of a JSON string value.
    static std::string JsonToString(const std::string& jsonText);
    // The second piece of `target` split at the matches of the regular expression `pattern`;
    // "" when there is none or the pattern is not valid.
    static std::string JsonToString(const std::string& target, const std::string& pattern);

    // A new picture of the same size keeping only the pixels strictly inside the centred circle
    // of diameter min(width, height); the rest become transparent black.
    static engine::ImageData RoundCrop(const engine::ImageData& image);

    template <typename T, typename Random>
    static std::vector<T>& Shuffle(std::vector<T>& list, Random& random) {
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            std::uniform_int_distribution<size_t> pick(i, list.size() - 1);
            std::swap(list[i], list[pick(random)]);
        }
        return list;
    }
    template <typename T>
    static std::vector<T>& Shuffle(std::vector<T>& list) {
        thread_local std::mt19937 random{std::random_device{}()};
        return Shuffle(list, random);
    }

    // Indices outside the list leave it unchanged.
    template <typename T>
    static std::vector<T>& Swap(std::vector<T>& list, size_t first, size_t second) {
        if (first < list.size() && second < list.size()) {
            std::swap(list[first], list[second]);
        }
        return list;
    }
};

}  // namespace wallet
