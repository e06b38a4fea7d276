#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class ImageStore;
struct ImageData;
}  // namespace engine

namespace account {

// Puts the default profile picture (a drawn silhouette) into the store unless it is there.
void EnsureDefaultProfilePicture(engine::ImageStore& images);
// The named picture of the store as PNG bytes (the default picture when it is unknown).
std::vector<uint8_t> PictureAsPng(const engine::ImageStore& images, const std::string& name);
// An RGBA picture as a PNG file (8-bit RGBA, stored deflate blocks).
std::vector<uint8_t> EncodePng(const engine::ImageData& image);

}  // namespace account
