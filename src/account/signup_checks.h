#pragma once

#include <string>
#include <string_view>

namespace account {

// The sign-up form as typed.
struct SignupForm {
    std::string name;
    std::string username;
    std::string email;
    std::string password1;
    std::string password2;
    std::string mobile;
    std::string referralCode;
    bool termsAccepted = false;
};

// The Facebook sign-up form as typed (it carries no password).
struct FacebookSignupForm {
    std::string name;
    std::string mobile;
    std::string email;
    std::string referralCode;
    std::string username;
};

// The message that stops a sign-up, or "" when the form may be sent. Only the all-empty form is
// refused as incomplete; the server judges the rest.
std::string CheckSignupForm(const SignupForm& form);
// Every text field trimmed of surrounding white space, as it is sent.
SignupForm TrimmedSignupForm(const SignupForm& form);
std::string CheckFacebookSignupForm(const FacebookSignupForm& form);

std::string TrimWhitespace(std::string_view text);

}  // namespace account
