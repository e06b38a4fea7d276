#pragma once

#include <string>

namespace account {

// The mobile number and password of the last successful login, kept in the enciphered profile
// store under "mobile" and "password" to fill the login form at start. TitleScreen's Mobile and
// Password properties forward here.
class RememberedLogin {
  public:
    static std::string Mobile();
    static void SetMobile(const std::string& value);
    static std::string Password();
    static void SetPassword(const std::string& value);
};

}  // namespace account
