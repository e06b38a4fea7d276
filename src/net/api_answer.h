#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace net {

// The operator API's answer: the envelope read from the body. `isJsonObject` is true only for
// a JSON object whose `status` reads as an integer (a number or numeric text); anything else
// is abandoned by the caller without touching stored state or screens.
struct ApiAnswer {
    // An answer body arrived (possibly empty); false on a transport failure.
    bool received = false;
    long httpStatus = 0;
    // The transport failure, if any.
    std::string error;
    std::string body;
    bool isJsonObject = false;
    int status = -1;
    std::string message;
    nlohmann::json data;
    nlohmann::json raw;

    bool Usable() const { return received && isJsonObject; }
    // A body arrived that is no envelope: the exchange is abandoned and the indicator's
    // watchdog tells the player it failed.
    bool Unreadable() const { return received && !body.empty() && !isJsonObject; }
};

// A JSON value as text, the way the API's values are read: strings as they are, numbers and
// booleans as they print, null as "".
std::string JsonText(const nlohmann::json& value);
// `object[key]` read as text / integer / decimal / boolean; nullopt when absent or unreadable.
std::optional<std::string> FieldText(const nlohmann::json& object, const std::string& key);
std::optional<int> FieldInt(const nlohmann::json& object, const std::string& key);
std::optional<float> FieldFloat(const nlohmann::json& object, const std::string& key);
std::optional<bool> FieldBool(const nlohmann::json& object, const std::string& key);

// Reads an answer: body and transport error as they came, the envelope when the body is a JSON
// object with a readable `status`.
ApiAnswer ReadApiAnswer(long httpStatus, const std::string& body, const std::string& error);

}  // namespace net
