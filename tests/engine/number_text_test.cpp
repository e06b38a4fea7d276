#include "engine/number_text.h"

#include <gtest/gtest.h>

namespace {

// The text form the profile store keeps and the balance labels show.
TEST(FloatToTextTest, SinglePrecisionGeneralForm) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {250.0f, "250"},
        {12.5f, "12.5"},
        {0.0f, "0"},
        {1e7f, "1E+07"},
        {14.75f, "14.75"},
        {0.1f, "0.1"},
        {16777217.0f, "1.677722E+07"},
        {9999999.0f, "9999999"},
        {99999995.0f, "9.999999E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {-3.75f, "-3.75"},
        {123.456789f, "123.4568"},
        // Exact halves at the seventh digit go away from zero.
        {123456.25f, "123456.3"},
        {-123456.25f, "-123456.3"},
        {1234566.5f, "1234567"},
        {12345.625f, "12345.63"},
        {9999999.5f, "1E+07"},
        {99999.995f, "99999.99"},
        {1.5e-5f, "1.5E-05"},
        {3.4028235e38f, "3.402823E+38"},
        {1e-45f, "1.401298E-45"},
        {0.3f, "0.3"},
        {100.0f, "100"},
        {1234567.0f, "1234567"},
        {-0.0625f, "-0.0625"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::FloatToText(c.value), c.text) << c.value;
    }
}

}  // namespace
