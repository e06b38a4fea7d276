#include <gtest/gtest.h>

#include "wallet/extension_methods.h"

namespace {

using wallet::ExtensionMethods;

// Figures recomputed from the rules (single-precision quotient widened to double, half to even)
// beyond the documented table: apparent halves on both sides and the integer limits.
TEST(ExtensionMethodsAuditTest, CurrencyFiguresAroundHalves) {
    struct Case {
        int32_t amount;
        const char* text;
    };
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
    const FloatCase floats[] = {
        {999.9f, "999"},       {1049.99f, "1K"}, {1250.0f, "1.2K"},
        {0.5f, "0"},           {-0.5f, "0"},     {99999.5f, "100K"},
        {123456.78f, "1.23L"}, {1e9f, "100Cr"},  {-1234.5f, "-1,234"},
    };
    for (const auto& c : floats) {
        EXPECT_EQ(ExtensionMethods::ConvertToCurrency(c.amount), c.text) << c.amount;
    }
}

TEST(ExtensionMethodsAuditTest, IndianGrouping) {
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
    EXPECT_EQ(ExtensionMethods::ConvertToIndian(-99999.9f), "-99,999");
}

}  // namespace

// A split puts only the groups that took part in a match among the pieces; an alternative that
// captured nothing adds no empty piece.
TEST(ExtensionMethodsAuditTest, SplitSkipsGroupsThatDidNotTakePart) {
    EXPECT_EQ(ExtensionMethods::JsonToString("a,b;c", "(;)|,"), "b");
    EXPECT_EQ(ExtensionMethods::JsonToString("a;b,c", "(;)|,"), ";");
    EXPECT_EQ(ExtensionMethods::JsonToString("a=b", "(x)?(=)"), "=");
}
