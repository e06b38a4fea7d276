#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "account/api_answer.h"
#include "account/app_settings.h"
#include "engine/device_info.h"
#include "engine/future.h"
#include "net/http_client.h"

namespace account {

// Builds the requests of the operator API and reads its answers. The common fields come from
// the settings of the run, the stored profile and the device information.
class ApiExchange {
  public:
    // The settings must outlive the exchange (they are the application context's).
    ApiExchange(net::HttpClient& http, const AppSettings& settings)
        : http_(http), settings_(settings) {}

    // The notice shown when a request got no answer because the server could not be reached.
    static constexpr const char* kUnreachable =
        "Cannot reach the game server. Check your connection and try again.";
    // Shows kUnreachable as a toast, once while it is on screen however many requests failed.
    static void TellUnreachable();

    // APIURL followed by the endpoint path ("/login"), with exactly one slash between them.
    static std::string Url(const AppSettings& settings, const std::string& path);

    // Who tells the player that the server could not be reached: the exchange, at once, or a
    // caller that repeats the request by itself and says it once for the whole series.
    enum class Unreachable { Tell, LeaveToCaller };

    // Form posts to APIURL + path; multipart when a file part is present.
    engine::Future<ApiAnswer> Post(const std::string& path, std::vector<net::FormField> fields,
                                   Unreachable unreachable = Unreachable::Tell);
    engine::Future<ApiAnswer> PostMultipart(const std::string& path,
                                            std::vector<net::FormPart> parts,
                                            Unreachable unreachable = Unreachable::Tell);
    // A plain GET of APIURL + path.
    engine::Future<ApiAnswer> Get(const std::string& path);

    // Reads an answer: body and transport error as they came, the envelope when the body is a
    // JSON object with a readable `status`.
    static ApiAnswer ReadEnvelope(const net::HttpResponse& response);

    // Common fields.
    static net::FormField Token();
    // `session-data` when developer mode is on, or always when `always` (the requests that carry
    // it whatever the mode); nothing otherwise.
    static void AddSessionData(std::vector<net::FormField>& fields, const AppSettings& settings,
                               bool always = false);
    static net::FormField DeviceId(const engine::DeviceInfo& device);
    static net::FormField Platform();
    static net::FormField AppVersion(const AppSettings& settings);
    // `deviceName`, `deviceModel`, `os`, `processorType`, `systemMemorySize` in that order.
    static void AddDeviceDescription(std::vector<net::FormField>& fields,
                                     const engine::DeviceInfo& device);

    // The push id for `onesignal_id`: the stored one when there is one; else the push service's
    // (stored as the new push id); without a push service, `fallback` is stored and sent.
    // Nullopt (after storing the fallback) when `sendFallback` is false, as the Facebook
    // sign-up does.
    using PushIdSource = std::function<std::string()>;
    static std::optional<std::string> PushId(const PushIdSource& pushService,
                                             const std::string& fallback = "ABC",
                                             bool sendFallback = true);

  private:
    net::HttpClient& http_;
    const AppSettings& settings_;
};

}  // namespace account
