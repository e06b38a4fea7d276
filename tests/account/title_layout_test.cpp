/*
 * Checks that the menu's info texts stand out from the colour they lie on, using the contrast
 * ratio of the web accessibility guidelines. The menu is built but not started, since only text
 * colours are read.
 */
#include <algorithm>
#include <cmath>

#include "account/title_screen_style.h"
#include "title_fixture.h"

using namespace titletest;

namespace {

using TitleLayout = TitleFixture;

// Undoes the sRGB curve per channel before weighting; the result runs from 0 for black to 1 for
// white.
double Luminance(engine::Color c) {
    auto channel = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// Runs from 1 for equal colours to 21 for black on white (1.05 / 0.05). The order of the arguments
// does not matter.
double Contrast(engine::Color a, engine::Color b) {
    double la = Luminance(a);
    double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST_F(TitleLayout, InfoLinesAreReadableOnTheirPanels) {
    Build(false);
    using account::style::kBackground;
    using account::style::kCard;
    struct Case {
        engine::Text* text;
        engine::Color under;
    };
    const Case cases[] = {
        {menu->LoginFailedInfo, kBackground}, {menu->txtsignupinfo, kBackground},
        {menu->txtforgotinfo, kBackground},   {menu->FogotChangePassInfotext, kBackground},
        {menu->txtfbsignupinfo, kBackground}, {menu->txtFbLoginFalied, kBackground},
        {menu->txtOptinfo, kBackground},      {menu->txtOTPinfo, kBackground},
        {menu->txtChangePwsinfo, kCard},
    };
    for (const auto& c : cases) {
        EXPECT_GE(Contrast(c.text->textColor, c.under), 4.5) << c.text->Name();
    }
}
