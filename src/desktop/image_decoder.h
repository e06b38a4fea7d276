#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/image_store.h"

namespace desktop {

// Decodes PNG or JPEG bytes with SDL_image into RGBA pixels; nothing for bytes that are no
// picture or a picture too large to hold.
std::optional<engine::ImageData> DecodeImage(const std::vector<uint8_t>& bytes);

}  // namespace desktop
