#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Numbers as the profile store and the API carry them: decimal text, read leniently about
// surrounding blanks and a leading sign, never dependent on the process locale.

// The general form of a single-precision number: at most 7 significant digits, no trailing
// zeros, a full stop as the decimal point, exponential from 1E+07 (250, 12.5, 0, 1E+07).
std::string FloatToText(float value);

std::optional<int> ParseInt(std::string_view text);
std::optional<long long> ParseInt64(std::string_view text);
// Finite values only.
std::optional<float> ParseFloat(std::string_view text);
// "true" or "false" in any letter case.
std::optional<bool> ParseBool(std::string_view text);

}  // namespace engine
