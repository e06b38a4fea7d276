#pragma once

#include <optional>
#include <string>

#include "account/api_exchange.h"

namespace account {

// What an `/app_version` answer asks the menu to do.
struct VersionAnswer {
    bool newVersion = false;
    std::optional<std::string> apkLink;
    bool underMaintenance = false;
    std::optional<std::string> note;
    std::optional<std::string> websiteLink;
    std::optional<std::string> number;
    std::optional<std::string> email;
};

// Nothing when the answer is empty, not an envelope or not status 1. A `value` that is not a
// whole number is not taken for a new version.
std::optional<VersionAnswer> ReadVersionAnswer(const ApiAnswer& answer, int currentVersion,
                                               bool developerMode);

}  // namespace account
