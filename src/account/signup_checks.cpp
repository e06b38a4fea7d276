#include "account/signup_checks.h"

namespace account {

std::string TrimWhitespace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(kSpace);
    return std::string(text.substr(first, last - first + 1));
}

std::string CheckSignupForm(const SignupForm& form) {
    if (!form.termsAccepted) {
        return "Please Accept Terms & Conditions";
    }
    // A user name alone is enough to be sent: the server judges what is missing.
    if (form.email.empty() && form.mobile.empty() && form.name.empty() && form.username.empty() &&
        form.password1.empty() && form.password2.empty()) {
        return "Please fill the complete form";
    }
    // Compared as typed, so passwords that differ only by surrounding spaces do not match.
    if (form.password1 != form.password2) {
        return "Both password not matching";
    }
    return {};
}

SignupForm TrimmedSignupForm(const SignupForm& form) {
    SignupForm out = form;
    for (std::string* f : {&out.name, &out.username, &out.email, &out.password1, &out.password2,
                           &out.mobile, &out.referralCode}) {
        *f = TrimWhitespace(*f);
    }
    return out;
}

std::string CheckFacebookSignupForm(const FacebookSignupForm& form) {
    if (form.name.empty() && form.email.empty() && form.mobile.empty() && form.username.empty()) {
        return "Please check the inputs";
    }
    return {};
}

}  // namespace account
