/*
 * Turns RGBA pictures into PNG bytes for upload and draws the fallback profile picture. The
 * PictureAsPng overload that takes a name finds the picture in the store and hands it to the
 * pointer overload, which encodes it and shrinks it while the result is too big. EncodePng
 * assembles the file from PutChunk and zlib. Pixels are four bytes each, stored row after row
 * without padding.
 */
#include "account/title_screen_picture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <zlib.h>

#include "account/title_screen.h"
#include "engine/image_store.h"

namespace account {

namespace {

constexpr int kPictureSize = 256;
constexpr size_t kMaxUploadBytes = 1024 * 1024;

// The CRC-32 that PNG requires, one table lookup per byte. Inverting on entry and exit means an
// earlier result can be passed as crc to continue over more data. The table is built on the first
// call. For n = 128, seven shifts bring the bit down to 1 and the eighth step yields 0xEDB88320.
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

// PNG stores integers with the highest byte first: 256 is written as 0, 0, 1, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The length counts the body alone, but the checksum covers the type and the body, which is why
// the two are joined first. The type must have at least four characters.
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
            // Distances are measured from pixel centres. With a side of 256 the head is a circle
            // of radius 46.08 around y = 102.4, and the body an ellipse around y = 250.88 that the
            // bottom edge cuts off. The two meet at y = 148.48.
            bool inside = std::hypot(fx - c, fy - c) < c;
            bool head = std::hypot(fx - c, fy - 0.40f * kPictureSize) < 0.18f * kPictureSize;
            bool body = std::hypot((fx - c) / 0.34f, (fy - 0.98f * kPictureSize) / 0.40f) <
                        static_cast<float>(kPictureSize);
            uint8_t shade = head || body ? 236 : 92;
            p[0] = shade;
            p[1] = static_cast<uint8_t>(shade + (head || body ? 0 : 12));
            p[2] = static_cast<uint8_t>(head || body ? 245 : 150);
            // Alpha 0 outside the circle makes the picture round.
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
    // 8 bits per channel, colour type 6 (RGB with alpha), then the standard compression and filter
    // methods and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(out, "IHDR", header);

    // Scanlines with filter byte 0, deflated.
    std::vector<uint8_t> raw;
    // The rgba buffer must hold width x height x 4 bytes, since rows are copied by offset. A 256 x
    // 256 picture gives rows of 1024 bytes plus the filter byte, 262400 in total.
    size_t row = static_cast<size_t>(image.width) * 4;
    raw.reserve((row + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        auto begin = image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y));
        raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(row));
    }
    // compressBound gives the worst-case size, so the output always has room. compress2 then
    // overwrites size with the real length, to which the buffer is cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        return {};
    }
    z.resize(size);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return out;
}

engine::ImageData ScaleToFit(const engine::ImageData& image, int maxSide) {
    int longest = std::max(image.width, image.height);
    // A limit of zero or less also returns the picture unscaled, which keeps the division below
    // from dividing by zero.
    if (longest <= maxSide || maxSide <= 0) {
        return image;
    }
    double factor = static_cast<double>(longest) / maxSide;
    engine::ImageData out;
    // 4000 x 3000 with a limit of 1000 has factor 4 and becomes 1000 x 750. The minimum of 1 keeps
    // a very thin picture from losing a side.
    out.width = std::max(1, static_cast<int>(image.width / factor));
    out.height = std::max(1, static_cast<int>(image.height / factor));
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    // Each target pixel averages the source pixels it covers.
    for (int y = 0; y < out.height; ++y) {
        // With factor 2.5, target row 0 covers source rows 0 and 1, and row 1 covers 2 to 4. At
        // least one row is taken, so count can't be zero.
        int y0 = static_cast<int>(y * factor);
        int y1 = std::max(y0 + 1, std::min(image.height, static_cast<int>((y + 1) * factor)));
        for (int x = 0; x < out.width; ++x) {
            int x0 = static_cast<int>(x * factor);
            int x1 = std::max(x0 + 1, std::min(image.width, static_cast<int>((x + 1) * factor)));
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p =
                        &image.rgba[(static_cast<size_t>(sy) * image.width + sx) * 4];
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += p[c];
                    }
                }
            }
            auto count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            uint8_t* q = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
            for (int c = 0; c < 4; ++c) {
                q[c] = static_cast<uint8_t>(sum[c] / count);
            }
        }
    }
    return out;
}

void EnsureDefaultProfilePicture(engine::ImageStore& images) {
    if (images.Get(TitleScreen::DefalutProfile) == nullptr) {
        images.Put(TitleScreen::DefalutProfile, DrawDefaultProfile());
    }
}

std::vector<uint8_t> PictureAsPng(const engine::ImageData* image) {
    if (image == nullptr || image->width <= 0 || image->height <= 0) {
        return EncodePng(DrawDefaultProfile());
    }
    std::vector<uint8_t> png = EncodePng(*image);
    // The server takes pictures under 1 MiB: a large photo goes smaller rather than refused.
    engine::ImageData smaller;
    // Ends at a longer side of 64 or less, where the raw pixels take 16 KiB at most. A failed
    // encoding has size 0, so it leaves the loop and is returned empty.
    while (png.size() >= kMaxUploadBytes && std::max(image->width, image->height) > 64) {
        // From the second pass on, image already points at smaller. That works because ScaleToFit
        // builds a separate result before the assignment replaces it.
        smaller = ScaleToFit(*image, std::max(image->width, image->height) / 2);
        image = &smaller;
        png = EncodePng(*image);
    }
    return png;
}

std::vector<uint8_t> PictureAsPng(const engine::ImageStore& images, const std::string& name) {
    const engine::ImageData* image = images.Get(name);
    if (image == nullptr || image->width <= 0 || image->height <= 0) {
        // This may be null too if the default was never put in the store; the pointer overload
        // then draws it afresh.
        image = images.Get(TitleScreen::DefalutProfile);
    }
    return PictureAsPng(image);
}

}  // namespace account
