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
// Made smaller until the PNG is under 1 MiB, the upload limit.
std::vector<uint8_t> PictureAsPng(const engine::ImageStore& images, const std::string& name);
std::vector<uint8_t> PictureAsPng(const engine::ImageData* image);
// An RGBA picture as a PNG file (8-bit RGBA, deflated); empty when it could not be encoded.
std::vector<uint8_t> EncodePng(const engine::ImageData& image);
// The picture scaled down (box filter) so that neither side exceeds `maxSide`; as it is when it
// fits already.
engine::ImageData ScaleToFit(const engine::ImageData& image, int maxSide);

}  // namespace account
