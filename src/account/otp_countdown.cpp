/*
 * Builds the resend button's label and size for a countdown and runs that countdown as a
 * coroutine. RunResendCountdown repaints through ShowLabel once a second, and the same two pure
 * functions supply the final look at zero.
 */
#include "account/otp_countdown.h"

#include "account/title_screen_style.h"
#include "engine/widgets.h"

namespace account {

std::string CountdownLabel(CountdownStyle style, int remaining) {
    std::string word = style == CountdownStyle::SignUp ? "RESEND" : "Resend";
    if (remaining <= 0) {
        return word;
    }
    return word + " (" + std::to_string(remaining) + ")";
}

float CountdownFontSize(CountdownStyle style, int remaining) {
    if (style == CountdownStyle::SignUp) {
        return 0;
    }
    return (remaining > 0 ? 14.0f : 18.0f) * style::kFontScale;
}

namespace {

void ShowLabel(engine::Button& button, CountdownStyle style, int remaining) {
    button.SetLabel(CountdownLabel(style, remaining));
    // Size 0 means the laid-out size stays; a button without a label object is skipped.
    if (float size = CountdownFontSize(style, remaining); size > 0 && button.Label()) {
        button.Label()->fontSize = size;
    }
}

}  // namespace

engine::Task RunResendCountdown(engine::Button& button, CountdownStyle style) {
    auto weak = button.Weak();
    button.SetInteractable(false);
    for (int n = 0; n < kResendSeconds; ++n) {
        // The button may be destroyed during a wait, so it is looked up again after each one and
        // the countdown ends quietly if it is gone.
        auto* b = engine::Node::Lock<engine::Button>(weak);
        if (b == nullptr) {
            co_return;
        }
        // n = 0 shows 60 and n = 59 shows 1.
        ShowLabel(*b, style, kResendSeconds - n);
        co_await engine::Wait(1);
    }
    if (auto* b = engine::Node::Lock<engine::Button>(weak)) {
        b->SetInteractable(true);
        ShowLabel(*b, style, 0);
    }
}

}  // namespace account
