#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Pixels in RGBA order, 4 bytes a pixel, rows top to bottom.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Pictures by name (downloaded profile pictures, pictures made in code). The painter uploads a
// picture again whenever its version changes. Decoding file bytes (PNG, JPEG) is the desktop's
// job, plugged in as the decoder; without one, Decode answers nothing.
class ImageStore {
  public:
    using Decoder = std::function<std::optional<ImageData>(const std::vector<uint8_t>& bytes)>;

    void Put(const std::string& name, ImageData image);
    const ImageData* Get(const std::string& name) const;
    uint64_t Version(const std::string& name) const;
    void Remove(const std::string& name);

    void SetDecoder(Decoder decoder) { decoder_ = std::move(decoder); }
    std::optional<ImageData> Decode(const std::vector<uint8_t>& bytes) const;

  private:
    struct Entry {
        ImageData image;
        uint64_t version;
    };
    std::map<std::string, Entry> images_;
    uint64_t nextVersion_ = 1;
    Decoder decoder_;
};

}  // namespace engine
