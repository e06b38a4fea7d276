/*
 * Pins down money, time, string, image and list helpers with exact expected results. Money is
 * shown in two ways: shortened with K, L or Cr and rounded, or written out in full with Indian
 * digit groups and the fraction cut off. The string helper returns a quoted text or the second
 * piece of a split, and gives an empty string when there is none. The time test changes the
 * process-wide TZ setting and restores it at its end.
 */
#include "wallet/extension_methods.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <numeric>

namespace {

using wallet::ExtensionMethods;

TEST(ConvertToCurrencyTest, IntegerAndFloatFigures) {
    struct Case {
        int32_t amount;
        const char* text;
    };
    // From 1000 the amount is divided by 1000 and rounded to one decimal; from 100000 (L) and
    // 10000000 (Cr) it is divided by that figure and rounded to two. The unit is chosen before
    // rounding, so 99999 becomes 99.999 and then 100K, not 1L. Negative amounts are not shortened.
    const Case cases[] = {
        {0, "0"},          {999, "999"},      {1000, "1K"},
        {1050, "1K"},      {1150, "1.1K"},    {1250, "1.2K"},
        {1350, "1.4K"},    {1999, "2K"},      {99999, "100K"},
        {100000, "1L"},    {150000, "1.5L"},  {1234567, "12.35L"},
        {9999999, "100L"}, {10000000, "1Cr"}, {12345678, "1.23Cr"},
        {-5000, "-5,000"}, {-1, "-1"},        {2147483647, "214.75Cr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtensionMethods::ConvertToCurrency(c.amount), c.text) << c.amount;
        // The float form must agree even where the value is not exact: 2147483647 becomes
        // 2147483648 as a float and still gives 214.75Cr.
        EXPECT_EQ(ExtensionMethods::ConvertToCurrency(static_cast<float>(c.amount)), c.text)
            << c.amount << " as float";
    }
    EXPECT_EQ(ExtensionMethods::ConvertToCurrency(999.9f), "999");
    EXPECT_EQ(ExtensionMethods::ConvertToCurrency(-1234.5f), "-1,234");
}

// Figures recomputed from the rules (single-precision quotient widened to double, half to even)
// beyond the documented table: apparent halves on both sides and the integer limits.
TEST(ConvertToCurrencyTest, CurrencyFiguresAroundHalves) {
    struct Case {
        int32_t amount;
        const char* text;
    };
    // In single precision 1450 / 1000 lies just above 1.45 and 1550 / 1000 just below 1.55, so
    // both give 1.5K. The lowest int32_t has no positive counterpart in that type, so it cannot be
    // formatted by negating it as it is.
    const Case cases[] = {
        {1450, "1.5K"},       {1550, "1.5K"},      {2050, "2K"},
        {105000, "1.05L"},    {1005000, "10.05L"}, {125000, "1.25L"},
        {12500000, "1.25Cr"}, {999999, "10L"},     {1999999, "20L"},
        {16777217, "1.68Cr"}, {44999, "45K"},      {-2147483647 - 1, "-2,147,483,648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtensionMethods::ConvertToCurrency(c.amount), c.text) << c.amount;
    }
    struct FloatCase {
        float amount;
        const char* text;
    };
    // 1250 / 1000 is exactly 1.25, a true half, so it goes to the even digit: 1.2K. Below 1000 the
    // fraction is cut, not rounded: 999.9 gives 999, and -0.5 gives 0 without a sign.
    const FloatCase floats[] = {
        {999.9f, "999"},       {1049.99f, "1K"}, {1250.0f, "1.2K"},
        {0.5f, "0"},           {-0.5f, "0"},     {99999.5f, "100K"},
        {123456.78f, "1.23L"}, {1e9f, "100Cr"},  {-1234.5f, "-1,234"},
    };
    for (const auto& c : floats) {
        EXPECT_EQ(ExtensionMethods::ConvertToCurrency(c.amount), c.text) << c.amount;
    }
}

TEST(ConvertToIndianTest, IntegerAndFloatFigures) {
    struct Case {
        int32_t amount;
        const char* text;
    };
    // Up to four digits get no comma. From five on, the last three digits form one group and the
    // rest go in pairs: 1234567 becomes 12,34,567.
    const Case cases[] = {
        {0, "0"},
        {1234, "1234"},
        {-1234, "-1234"},
        {99999, "99,999"},
        {123456, "1,23,456"},
        {1234567, "12,34,567"},
        {12345678, "1,23,45,678"},
        {-1234567, "-12,34,567"},
        {-2147483647 - 1, "-2,14,74,83,648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtensionMethods::ConvertToIndian(c.amount), c.text) << c.amount;
        // A float holds each whole number up to 2^24 = 16777216 exactly. In this table just the
        // lowest int32_t falls outside and is tried as an integer alone.
        if (c.amount > -16777216 && c.amount < 16777216) {
            EXPECT_EQ(ExtensionMethods::ConvertToIndian(static_cast<float>(c.amount)), c.text)
                << c.amount << " as float";
        }
    }
    EXPECT_EQ(ExtensionMethods::ConvertToIndian(123456.78f), "1,23,456");
    EXPECT_EQ(ExtensionMethods::ConvertToIndian(-99999.9f), "-99,999");
    EXPECT_EQ(ExtensionMethods::ConvertToIndian(-0.5f), "0");
}

TEST(ConvertToIndianTest, IndianGrouping) {
    struct Case {
        int32_t amount;
        const char* text;
    };
    const Case cases[] = {
        {12345, "12,345"},
        {100000, "1,00,000"},
        {2147483647, "2,14,74,83,647"},
        {-12345, "-12,345"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtensionMethods::ConvertToIndian(c.amount), c.text) << c.amount;
    }
    // The fraction is dropped before grouping; rounding would give -1,00,000.
    EXPECT_EQ(ExtensionMethods::ConvertToIndian(-99999.9f), "-99,999");
}

TEST(FromUnixTimeTest, MillisecondsInLocalTime) {
    const char* previous = getenv("TZ");
    // Copied because the setenv below may change the memory that getenv pointed to. Afterwards
    // previous just tells an unset TZ from one that was set.
    std::string saved = previous ? previous : "";
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    auto epoch = ExtensionMethods::FromUnixTime("0");
    ASSERT_TRUE(epoch);
    // Kolkata is 5 h 30 min ahead of UTC, so the epoch reads 05:30, and 09:37 UTC below reads
    // 15:07.
    EXPECT_EQ(epoch->Format("dd/MM/yyyy hh:mm tt"), "01/01/1970 05:30 AM");
    auto later =
        ExtensionMethods::FromUnixTime(int64_t{1704447420123});  // 2024-01-05 09:37:00.123Z
    EXPECT_EQ(later.Format("dd/MM/yyyy hh:mm tt"), "05/01/2024 03:07 PM");
    EXPECT_EQ(later.Format("yyyy-MM-dd HH:mm:ss.fff"), "2024-01-05 15:07:00.123");
    // Two quoted parts in a row are simply joined, so the doubled quote yields no apostrophe.
    EXPECT_EQ(later.Format("d MMM yy, h 'o''clock'"), "5 Jan 24, 3 oclock");
    // One millisecond before the epoch falls in the second before it, as 999 ms, not as a negative
    // fraction.
    EXPECT_EQ(ExtensionMethods::FromUnixTime(int64_t{-1}).Format("HH:mm:ss.fff"), "05:29:59.999");
    // The string form gives no value for text that is not a whole number or does not fit in
    // int64_t.
    EXPECT_FALSE(ExtensionMethods::FromUnixTime("12.5"));
    EXPECT_FALSE(ExtensionMethods::FromUnixTime("99999999999999999999"));
    if (previous) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(JsonToStringTest, BothForms) {
    EXPECT_EQ(ExtensionMethods::JsonToString(R"("ROOM42")"), "ROOM42");
    EXPECT_EQ(ExtensionMethods::JsonToString(R"(  "a b" trailing "x")"), "a b");
    EXPECT_EQ(ExtensionMethods::JsonToString("no quotes"), "");
    // The second argument is a pattern to split on, and the second piece is returned: here, all
    // that follows the single match.
    EXPECT_EQ(ExtensionMethods::JsonToString(R"({"room":"R1","seat":2})", R"("room":")"),
              R"(R1","seat":2})");
    EXPECT_EQ(ExtensionMethods::JsonToString("a,b,c", ","), "b");
    EXPECT_EQ(ExtensionMethods::JsonToString("abc", ","), "");
    EXPECT_EQ(ExtensionMethods::JsonToString("room=R1;seat=2", "(;)"), ";") << "groups are pieces";
    // An empty pattern matches before the first character too, so the first piece is empty and "a"
    // comes second.
    EXPECT_EQ(ExtensionMethods::JsonToString("abc", ""), "a");
    EXPECT_EQ(ExtensionMethods::JsonToString("a1b22c", "[0-9]+"), "b");
    EXPECT_EQ(ExtensionMethods::JsonToString("a(b", "("), "") << "an invalid pattern";
}

// A split puts only the groups that took part in a match among the pieces; an alternative that
// captured nothing adds no empty piece.
TEST(JsonToStringTest, SplitSkipsGroupsThatDidNotTakePart) {
    // The comma matches first, without the group, so the pieces are a, b, ; and c. An empty piece
    // for the unused group would come second and be returned instead of b.
    EXPECT_EQ(ExtensionMethods::JsonToString("a,b;c", "(;)|,"), "b");
    EXPECT_EQ(ExtensionMethods::JsonToString("a;b,c", "(;)|,"), ";");
    EXPECT_EQ(ExtensionMethods::JsonToString("a=b", "(x)?(=)"), "=");
}

TEST(RoundCropTest, KeepsOnlyPixelsStrictlyInsideTheCircle) {
    engine::ImageData source{4, 2, std::vector<uint8_t>(4 * 2 * 4, 200)};
    engine::ImageData cropped = ExtensionMethods::RoundCrop(source);
    // ASSERT ends the test on a wrong size, before the loop indexes rgba by a fixed width of 4.
    ASSERT_EQ(cropped.width, 4);
    ASSERT_EQ(cropped.height, 2);
    // Centre (2, 1), radius 1: only pixel (2, 1) is at a distance below 1; (1, 1) and (2, 0)
    // lie exactly on the circle and become transparent.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t expected = (x == 2 && y == 1) ? 200 : 0;
            // All four bytes of a pixel outside the circle are cleared, not just its alpha.
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(cropped.rgba[static_cast<size_t>((y * 4 + x) * 4 + k)], expected)
                    << x << "," << y;
            }
        }
    }
    // Pixel (0, 0) is one that the crop clears, so cropping in place would show here.
    EXPECT_EQ(source.rgba[0], 200) << "the source changed";
}

TEST(ListHelpersTest, ShuffleKeepsItemsAndSwapExchanges) {
    std::vector<int> list(20);
    std::iota(list.begin(), list.end(), 0);
    std::mt19937 random(7);
    ExtensionMethods::Shuffle(list, random);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> original(20);
    std::iota(original.begin(), original.end(), 0);
    EXPECT_EQ(sorted, original);
    // The fixed seed makes the order repeatable, so this does not fail by chance from one run to
    // the next.
    EXPECT_NE(list, original);

    std::vector<std::string> names = {"a", "b", "c"};
    ExtensionMethods::Swap(names, 0, 2);
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
    std::vector<int> numbers = {1, 2};
    // An index equal to the size is one past the end; the swap must leave the list as it is.
    ExtensionMethods::Swap(numbers, 0, numbers.size());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    std::vector<int> empty;
    // An empty list has no last index, and size() - 1 would wrap around to a huge number.
    ExtensionMethods::Shuffle(empty);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
