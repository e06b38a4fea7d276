#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/device_info.h"
#include "engine/future.h"
#include "net/http_client.h"

namespace account {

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
};

// A JSON value as text, the way the API's values are read: strings as they are, numbers and
// booleans as they print, null as "".
std::string JsonText(const nlohmann::json& value);
// `object[key]` read as text / integer / decimal / boolean; nullopt when absent or unreadable.
std::optional<std::string> FieldText(const nlohmann::json& object, const std::string& key);
std::optional<int> FieldInt(const nlohmann::json& object, const std::string& key);
std::optional<float> FieldFloat(const nlohmann::json& object, const std::string& key);
std::optional<bool> FieldBool(const nlohmann::json& object, const std::string& key);

// Builds the requests of the operator API and reads its answers. The common fields come from
// the settings of the run, the stored profile and the real device information.
class ApiExchange {
  public:
    explicit ApiExchange(net::HttpClient& http) : http_(http) {}

    // APIURL followed by the endpoint path ("/login"), with exactly one slash between them.
    static std::string Url(const std::string& path);

    // Form posts to APIURL + path; multipart when a file part is present.
    engine::Future<ApiAnswer> Post(const std::string& path, std::vector<net::FormField> fields);
    engine::Future<ApiAnswer> PostMultipart(const std::string& path,
                                            std::vector<net::FormPart> parts);
    // A plain GET of APIURL + path.
    engine::Future<ApiAnswer> Get(const std::string& path);

    // Reads an answer: body and transport error as they came, the envelope when the body is a
    // JSON object with a readable `status`.
    static ApiAnswer ReadEnvelope(const net::HttpResponse& response);

    // Common fields.
    static net::FormField Token();
    // `session-data` when developer mode is on, or always when `always` (the requests that carry
    // it whatever the mode); nothing otherwise.
    static void AddSessionData(std::vector<net::FormField>& fields, bool always = false);
    static net::FormField DeviceId();
    static net::FormField Platform();
    static net::FormField AppVersion();
    // `deviceName`, `deviceModel`, `os`, `processorType`, `systemMemorySize` in that order.
    static void AddDeviceDescription(std::vector<net::FormField>& fields);

    // The push id for `onesignal_id`: the stored one when there is one; else the push service's
    // (stored as the new push id); without a push service, `fallback` is stored and sent.
    // Nullopt (after storing the fallback) when `sendFallback` is false, as the Facebook
    // sign-up does.
    using PushIdSource = std::function<std::string()>;
    static std::optional<std::string> PushId(const PushIdSource& pushService,
                                             const std::string& fallback = "ABC",
                                             bool sendFallback = true);

    // The device information of this run, read once; tests may replace it.
    static const engine::DeviceInfo& Device();
    static void SetDevice(engine::DeviceInfo info);

  private:
    net::HttpClient& http_;
};

}  // namespace account
