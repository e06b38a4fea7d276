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

// Empties a value depth first, which frees a parsed event several times faster than
// nlohmann's destructor (that one copies the whole tree onto a heap stack first). For values
// no deeper than kMaxJsonDepth, such as those ParseJson gives.
void ReleaseJson(nlohmann::json& value);

}  // namespace net
