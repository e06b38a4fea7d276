#include "account/api_exchange.h"

#include <spdlog/spdlog.h>

#include "account/app_settings.h"
#include "account/game_defaults.h"
#include "account/number_text.h"

namespace account {

namespace {

// The parser itself is iterative, but a deeply nested value is not worth reading: no answer of
// the API nests more than a few levels.
constexpr int kMaxNesting = 64;

bool NestingWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<engine::DeviceInfo>& DeviceSlot() {
    static std::optional<engine::DeviceInfo> device;
    return device;
}

}  // namespace

std::string JsonText(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return value.get_ref<const std::string&>();
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            return {};
        default:
            return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

std::optional<std::string> FieldText(const nlohmann::json& object, const std::string& key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    auto it = object.find(key);
    if (it == object.end()) {
        return std::nullopt;
    }
    return JsonText(*it);
}

std::optional<int> FieldInt(const nlohmann::json& object, const std::string& key) {
    auto text = FieldText(object, key);
    return text ? ParseInt(*text) : std::nullopt;
}

std::optional<float> FieldFloat(const nlohmann::json& object, const std::string& key) {
    auto text = FieldText(object, key);
    return text ? ParseFloat(*text) : std::nullopt;
}

std::optional<bool> FieldBool(const nlohmann::json& object, const std::string& key) {
    auto text = FieldText(object, key);
    return text ? ParseBool(*text) : std::nullopt;
}

std::string ApiExchange::Url(const std::string& path) {
    std::string base = AppSettings::Current().APIURL;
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
    ApiAnswer answer;
    answer.received = response.error.empty();
    answer.error = response.error;
    answer.httpStatus = response.statusCode;
    answer.body = response.body;
    if (!answer.received || answer.body.empty() || !NestingWithin(answer.body, kMaxNesting)) {
        return answer;
    }
    nlohmann::json parsed = nlohmann::json::parse(answer.body, nullptr, false);
    if (!parsed.is_object()) {
        return answer;
    }
    std::optional<int> status = FieldInt(parsed, "status");
    if (!status) {
        return answer;
    }
    answer.isJsonObject = true;
    answer.status = *status;
    answer.message = FieldText(parsed, "message").value_or("");
    if (auto it = parsed.find("data"); it != parsed.end()) {
        answer.data = *it;
    }
    answer.raw = std::move(parsed);
    return answer;
}

namespace {

engine::Future<ApiAnswer> SendForAnswer(net::HttpClient& http, const std::string& path,
                                        net::HttpRequest request) {
    auto [future, resolve] = engine::MakeFuture<ApiAnswer>();
    http.Send(std::move(request), [resolve, path](net::HttpResponse response) {
        ApiAnswer answer = ApiExchange::ReadEnvelope(response);
        if (!answer.received) {
            spdlog::info("api {}: no answer ({})", path, answer.error);
        } else if (!answer.isJsonObject) {
            spdlog::info("api {}: answer {} is not an envelope, ignored", path, answer.httpStatus);
        } else {
            spdlog::debug("api {}: status {}", path, answer.status);
        }
        resolve(std::move(answer));
    });
    return future;
}

}  // namespace

engine::Future<ApiAnswer> ApiExchange::Post(const std::string& path,
                                            std::vector<net::FormField> fields) {
    net::HttpRequest request{net::HttpRequest::Kind::Form, Url(path), std::move(fields), {}};
    return SendForAnswer(http_, path, std::move(request));
}

engine::Future<ApiAnswer> ApiExchange::PostMultipart(const std::string& path,
                                                     std::vector<net::FormPart> parts) {
    net::HttpRequest request{net::HttpRequest::Kind::Multipart, Url(path), {}, std::move(parts)};
    return SendForAnswer(http_, path, std::move(request));
}

engine::Future<ApiAnswer> ApiExchange::Get(const std::string& path) {
    return SendForAnswer(http_, path, net::HttpRequest{net::HttpRequest::Kind::Get, Url(path)});
}

net::FormField ApiExchange::Token() {
    return {"token", GameDefaults::AUTH_KEY()};
}

void ApiExchange::AddSessionData(std::vector<net::FormField>& fields, bool always) {
    const AppSettings& settings = AppSettings::Current();
    if (always || settings.ISDeveloperMode) {
        fields.push_back({"session-data", settings.SESSION_DATA});
    }
}

net::FormField ApiExchange::DeviceId() {
    return {"device_id", Device().uniqueIdentifier};
}

net::FormField ApiExchange::Platform() {
    return {"platform", "Android"};
}

net::FormField ApiExchange::AppVersion() {
    return {"app_version", std::to_string(AppSettings::Current().VERSION)};
}

void ApiExchange::AddDeviceDescription(std::vector<net::FormField>& fields) {
    const engine::DeviceInfo& device = Device();
    fields.push_back({"deviceName", device.name});
    fields.push_back({"deviceModel", device.model});
    fields.push_back({"os", device.operatingSystem});
    fields.push_back({"processorType", device.processorType});
    fields.push_back({"systemMemorySize", std::to_string(device.systemMemoryMb)});
}

std::optional<std::string> ApiExchange::PushId(const PushIdSource& pushService,
                                               const std::string& fallback, bool sendFallback) {
    std::string stored = GameDefaults::PUSHID();
    if (!stored.empty()) {
        return stored;
    }
    if (pushService) {
        std::string id = pushService();
        GameDefaults::SetPUSHID(id);
        return id;
    }
    GameDefaults::SetPUSHID(fallback);
    if (!sendFallback) {
        return std::nullopt;
    }
    return fallback;
}

const engine::DeviceInfo& ApiExchange::Device() {
    auto& device = DeviceSlot();
    if (!device) {
        device = engine::DeviceInfo::Read(AppSettings::Current().appId);
    }
    return *device;
}

void ApiExchange::SetDevice(engine::DeviceInfo info) {
    DeviceSlot() = std::move(info);
}

}  // namespace account
