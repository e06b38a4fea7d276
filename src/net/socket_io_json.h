#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace net {

// Deepest nesting of arrays and objects ParseJson accepts.
inline constexpr int kMaxJsonDepth = 256;

// Strict JSON (RFC 8259, UTF-8) into nlohmann::json, the same value nlohmann's own parser
// gives, several times faster: every incoming event goes through it. False for anything that is
// not exactly one JSON value (surrounding white space allowed), and for nesting deeper than
// kMaxJsonDepth.
bool ParseJson(std::string_view text, nlohmann::json* out);

// An event's JSON, `["name", args...]`, in two steps, so that the arguments can be parsed into
// a tree kept from the last event of that name: objects, arrays and strings of the same shape
// are filled in place, without allocation. The result is the value ParseJson would give for the
// array without its first element. ParseEventName reads up to the name and gives where the
// rest starts; false when the text does not start as an array with a string.
bool ParseEventName(std::string_view text, std::string* name, size_t* rest);
// The arguments after the name; `args` may hold anything, it becomes an array. False (and
// `args` in some valid but unspecified state) for anything ParseJson would refuse.
bool ParseEventArgs(std::string_view text, size_t rest, nlohmann::json* args);

// Empties a value depth first, which frees a parsed event several times faster than
// nlohmann's destructor (that one copies the whole tree onto a heap stack first). For values
// no deeper than kMaxJsonDepth, such as those ParseJson gives.
void ReleaseJson(nlohmann::json& value);

}  // namespace net
