#pragma once

#include <string>

#include "engine/task.h"

namespace engine {
class Button;
}

namespace account {

inline constexpr int kResendSeconds = 60;

// The sign-up OTP button counts "RESEND (60)" … "RESEND (1)", then "RESEND"; the recovery one
// "Resend (60)" … "Resend (1)" in a smaller type, then "Resend".
enum class CountdownStyle { SignUp, Recovery };

// The label with `remaining` seconds to go (0: the countdown is over).
std::string CountdownLabel(CountdownStyle style, int remaining);
// The label's font size, or 0 to leave it as laid out.
float CountdownFontSize(CountdownStyle style, int remaining);

// Makes the button unusable, counts down once a second for 60 seconds, then makes it usable
// with the final label.
engine::Task RunResendCountdown(engine::Button& button, CountdownStyle style);

}  // namespace account
