/*
 * Turns an HTTP result into an ApiAnswer and reads loosely typed JSON fields. ReadApiAnswer first
 * copies the transport facts, then checks the nesting, parses without exceptions and needs an
 * integer status before it marks the answer as a JSON object. The typed field readers go through
 * FieldText, so a number and the same number written as a string are read alike.
 */
#include "net/api_answer.h"

#include <spdlog/spdlog.h>

#include "engine/number_text.h"

namespace net {

namespace {

// The parser itself is iterative, but a deeply nested value is not worth reading: no answer of
// the API nests more than a few levels.
constexpr int kMaxNesting = 64;
// A message is shown in an info line of a few rows; a runaway one is cut, not laid out whole.
constexpr size_t kMaxMessageBytes = 2000;

// Counts brackets outside strings only, in one pass; {"a":"[["} reaches depth 1. It does not check
// that brackets match, which is left to the parser.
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

}  // namespace

std::string JsonText(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return value.get_ref<const std::string&>();
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            return {};
        default:
            // Arrays and objects become compact JSON; invalid UTF-8 is replaced, where the default
            // handler would throw.
            return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

std::optional<std::string> FieldText(const nlohmann::json& object, const std::string& key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    auto it = object.find(key);
    // A missing key gives nullopt, while a key that is present with null gives empty text.
    if (it == object.end()) {
        return std::nullopt;
    }
    return JsonText(*it);
}

std::optional<int> FieldInt(const nlohmann::json& object, const std::string& key) {
    auto text = FieldText(object, key);
    return text ? engine::ParseInt(*text) : std::nullopt;
}

std::optional<float> FieldFloat(const nlohmann::json& object, const std::string& key) {
    auto text = FieldText(object, key);
    return text ? engine::ParseFloat(*text) : std::nullopt;
}

std::optional<bool> FieldBool(const nlohmann::json& object, const std::string& key) {
    auto text = FieldText(object, key);
    return text ? engine::ParseBool(*text) : std::nullopt;
}

ApiAnswer ReadApiAnswer(long httpStatus, const std::string& body, const std::string& error) {
    ApiAnswer answer;
    answer.received = error.empty();
    answer.error = error;
    answer.httpStatus = httpStatus;
    answer.body = body;
    if (!answer.received || answer.body.empty() || !NestingWithin(answer.body, kMaxNesting)) {
        return answer;
    }
    // With exceptions off, bad JSON comes back as a discarded value, which is_object rejects.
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
    if (answer.message.size() > kMaxMessageBytes) {
        spdlog::warn("api answer: a message of {} bytes, cut to {}", answer.message.size(),
                     kMaxMessageBytes);
        // Index 2000 exists because the size is above it. If a three-byte character covers bytes
        // 1999 to 2001, the cut moves back to 1999.
        size_t cut = kMaxMessageBytes;
        // Never inside a character.
        while (cut > 0 && (static_cast<unsigned char>(answer.message[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        answer.message.resize(cut);
    }
    if (auto it = parsed.find("data"); it != parsed.end()) {
        answer.data = *it;
    }
    // Moved last, since `it` and the reads above still refer to parsed.
    answer.raw = std::move(parsed);
    return answer;
}

}  // namespace net
