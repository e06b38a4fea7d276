#include "account/signup_checks.h"

namespace account {

namespace {

// The length of the white-space character (ASCII or Unicode, as a copied number or name can
// carry a no-break space) that starts `text`, or 0.
size_t LeadingSpace(std::string_view text) {
    static constexpr std::string_view kSpaces[] = {
        " ",      "\t",     "\n",     "\v",     "\f",     "\r",     "\u0085", "\u00A0", "\u1680",
        "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
        "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    for (std::string_view space : kSpaces) {
        if (text.starts_with(space)) {
            return space.size();
        }
    }
    return 0;
}

size_t TrailingSpace(std::string_view text) {
    for (size_t n = 1; n <= 3 && n <= text.size(); ++n) {
        if (LeadingSpace(text.substr(text.size() - n)) == n) {
            return n;
        }
    }
    return 0;
}

}  // namespace

std::string TrimWhitespace(std::string_view text) {
    while (size_t n = LeadingSpace(text)) {
        text.remove_prefix(n);
    }
    while (size_t n = TrailingSpace(text)) {
        text.remove_suffix(n);
    }
    return std::string(text);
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
