#include "account/title_screen_picture.h"

#include <array>
#include <cmath>

#include "account/title_screen.h"
#include "engine/image_store.h"

namespace account {

namespace {

constexpr int kPictureSize = 256;

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    PutU32(out, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutU32(out, Crc32(typed.data(), typed.size()));
}

engine::ImageData DrawDefaultProfile() {
    engine::ImageData image{kPictureSize, kPictureSize, {}};
    image.rgba.resize(static_cast<size_t>(kPictureSize * kPictureSize * 4));
    const float c = kPictureSize / 2.0f;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            float fx = static_cast<float>(x) + 0.5f;
            float fy = static_cast<float>(y) + 0.5f;
            uint8_t* p = &image.rgba[static_cast<size_t>((y * kPictureSize + x) * 4)];
            bool inside = std::hypot(fx - c, fy - c) < c;
            bool head = std::hypot(fx - c, fy - 0.40f * kPictureSize) < 0.18f * kPictureSize;
            bool body = std::hypot((fx - c) / 0.34f, (fy - 0.98f * kPictureSize) / 0.40f) <
                        static_cast<float>(kPictureSize);
            uint8_t shade = head || body ? 236 : 92;
            p[0] = shade;
            p[1] = static_cast<uint8_t>(shade + (head || body ? 0 : 12));
            p[2] = static_cast<uint8_t>(head || body ? 245 : 150);
            p[3] = inside ? 255 : 0;
        }
    }
    return image;
}

}  // namespace

std::vector<uint8_t> EncodePng(const engine::ImageData& image) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(image.width));
    PutU32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(out, "IHDR", header);

    // Scanlines with filter byte 0, wrapped in a zlib stream of stored blocks.
    std::vector<uint8_t> raw;
    size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        auto begin = image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y));
        raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(row));
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t pos = 0; pos < raw.size() || raw.empty(); pos += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        if (raw.empty()) {
            break;
        }
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutU32(z, (b << 16) | a);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return out;
}

void EnsureDefaultProfilePicture(engine::ImageStore& images) {
    if (images.Get(TitleScreen::DefalutProfile) == nullptr) {
        images.Put(TitleScreen::DefalutProfile, DrawDefaultProfile());
    }
}

std::vector<uint8_t> PictureAsPng(const engine::ImageStore& images, const std::string& name) {
    const engine::ImageData* image = images.Get(name);
    if (image == nullptr || image->width <= 0 || image->height <= 0) {
        image = images.Get(TitleScreen::DefalutProfile);
    }
    if (image == nullptr) {
        return EncodePng(DrawDefaultProfile());
    }
    return EncodePng(*image);
}

}  // namespace account
