#pragma once

#include <optional>
#include <string>

namespace net {

// The SHA-256 of a file's bytes in lower-case hex; nullopt when the file cannot be read.
std::optional<std::string> Sha256OfFile(const std::string& path);

}  // namespace net
