/*
 * Sends form, multipart and GET requests to the operator API and delivers each reply as a future
 * of ApiAnswer. The three request methods differ in the HttpRequest they build and then share
 * SendForAnswer, which reads the envelope, logs the outcome, may show the unreachable notice and
 * resolves the future. The static helpers build the common fields, which a caller adds to its list
 * before posting.
 */
#include "account/api_exchange.h"

#include <spdlog/spdlog.h>

#include "account/app_settings.h"
#include "account/game_defaults.h"
#include "engine/engine.h"

namespace account {

std::string ApiExchange::Url(const AppSettings& settings, const std::string& path) {
    // Works on a copy, so the settings keep their own spelling. One leading slash is dropped from
    // the path and one is added to the base if it lacks it: "host/api" with "/login" and
    // "host/api/" with "login" both give "host/api/login". An empty base gives "/login".
    std::string base = settings.APIURL;
    std::string_view tail = path;
    if (!tail.empty() && tail.front() == '/') {
        tail.remove_prefix(1);
    }
    if (base.empty() || base.back() != '/') {
        base.push_back('/');
    }
    base.append(tail);
    return base;
}

ApiAnswer ApiExchange::ReadEnvelope(const net::HttpResponse& response) {
    return ReadApiAnswer(response.statusCode, response.body, response.error);
}

void ApiExchange::TellUnreachable() {
    // Without a current engine there is nowhere to show a toast, so the notice is skipped.
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) {
        return;
    }
    // Toasts are compared by their text, so several requests failing together leave one notice;
    // once it has gone from the list, the next failure shows it again.
    for (const std::string& showing : engine->GetToasts().Showing()) {
        if (showing == kUnreachable) {
            return;
        }
    }
    engine->GetToasts().Show(kUnreachable, 3.0);
}

namespace {

engine::Future<ApiAnswer> SendForAnswer(net::HttpClient& http, const std::string& path,
                                        net::HttpRequest request,
                                        ApiExchange::Unreachable unreachable) {
    // The future goes back to the caller at once, while the completion callback holds its own copy
    // of the resolver and of the path, because it can run after this function has returned.
    auto [future, resolve] = engine::MakeFuture<ApiAnswer>();
    // An init-capture: clang 14 cannot capture a structured binding by name.
    http.Send(std::move(request), [resolve = resolve, path,
                                   unreachable](net::HttpResponse response) {
        // Cancellation is the one outcome here that fails the future. A transport error still
        // resolves it, with `received` false, so callers have to look at the answer as well as
        // handle failure.
        if (response.ended == net::HttpResponse::Ended::Cancelled) {
            resolve.Fail("cancelled");
            return;
        }
        ApiAnswer answer = ApiExchange::ReadEnvelope(response);
        if (!answer.received) {
            spdlog::info("api {}: no answer ({})", path, answer.error);
            // Both conditions are needed: other transport errors are only logged, and a caller
            // that repeats its request passes LeaveToCaller to keep each attempt from raising the
            // notice.
            if (response.unreachable && unreachable == ApiExchange::Unreachable::Tell) {
                // The panel that asked would wait for the loading indicator's watchdog; the
                // player is told at once why.
                ApiExchange::TellUnreachable();
            }
        } else if (!answer.isJsonObject) {
            spdlog::info("api {}: answer {} is not an envelope, ignored", path, answer.httpStatus);
        } else {
            spdlog::debug("api {}: status {}", path, answer.status);
        }
        // The move comes last because the log lines above still read the answer.
        resolve(std::move(answer));
    });
    return future;
}

}  // namespace

engine::Future<ApiAnswer> ApiExchange::Post(const std::string& path,
                                            std::vector<net::FormField> fields,
                                            Unreachable unreachable) {
    // The braces fill kind, address, form fields and file parts in that order; a form post leaves
    // the parts empty, and PostMultipart leaves the fields empty instead.
    net::HttpRequest request{
        net::HttpRequest::Kind::Form, Url(settings_, path), std::move(fields), {}};
    return SendForAnswer(http_, path, std::move(request), unreachable);
}

engine::Future<ApiAnswer> ApiExchange::PostMultipart(const std::string& path,
                                                     std::vector<net::FormPart> parts,
                                                     Unreachable unreachable) {
    net::HttpRequest request{
        net::HttpRequest::Kind::Multipart, Url(settings_, path), {}, std::move(parts)};
    return SendForAnswer(http_, path, std::move(request), unreachable);
}

engine::Future<ApiAnswer> ApiExchange::Get(const std::string& path) {
    // Get takes no Unreachable argument, so a caller that repeats it cannot hold the notice back.
    return SendForAnswer(http_, path,
                         net::HttpRequest{net::HttpRequest::Kind::Get, Url(settings_, path)},
                         Unreachable::Tell);
}

net::FormField ApiExchange::Token() {
    return {"token", GameDefaults::AUTH_KEY()};
}

void ApiExchange::AddSessionData(std::vector<net::FormField>& fields, const AppSettings& settings,
                                 bool always) {
    if (always || settings.ISDeveloperMode) {
        fields.push_back({"session-data", settings.SESSION_DATA});
    }
}

net::FormField ApiExchange::DeviceId(const engine::DeviceInfo& device) {
    return {"device_id", device.uniqueIdentifier};
}

net::FormField ApiExchange::Platform() {
    return {"platform", "Android"};
}

net::FormField ApiExchange::AppVersion(const AppSettings& settings) {
    return {"app_version", std::to_string(settings.VERSION)};
}

void ApiExchange::AddDeviceDescription(std::vector<net::FormField>& fields,
                                       const engine::DeviceInfo& device) {
    fields.push_back({"deviceName", device.name});
    fields.push_back({"deviceModel", device.model});
    fields.push_back({"os", device.operatingSystem});
    fields.push_back({"processorType", device.processorType});
    // Form values are text, so the number is sent in decimal digits.
    fields.push_back({"systemMemorySize", std::to_string(device.systemMemoryMb)});
}

std::optional<std::string> ApiExchange::PushId(const PushIdSource& pushService,
                                               const std::string& fallback, bool sendFallback) {
    // An empty stored id counts as none. An id found here wins over both the push service and
    // `sendFallback`, so a fallback stored by an earlier call is returned even when this call
    // passes false.
    std::string stored = GameDefaults::PUSHID();
    if (!stored.empty()) {
        return stored;
    }
    if (pushService) {
        std::string id = pushService();
        // The id is stored as it came; if the service gave an empty one, the next call finds
        // nothing stored and asks again.
        GameDefaults::SetPUSHID(id);
        return id;
    }
    // Storing happens before the `sendFallback` test, so the fallback is kept even when this
    // request leaves the field out.
    GameDefaults::SetPUSHID(fallback);
    if (!sendFallback) {
        return std::nullopt;
    }
    return fallback;
}

}  // namespace account
