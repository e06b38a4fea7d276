#include "core/profile_picture.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/image_store.h"
#include "engine/painter.h"

namespace core {

namespace {
// Upper limit for a copy's side, which keeps its pixels to at most 256 * 256 * 4 = 262144 bytes.
constexpr int kRoundSide = 256;
const char* const kRoundSuffix = "#round";

}  // namespace

// Without a running engine there is no store to ask, so the answer is no and the placeholder is
// used.
bool ProfilePicture::HasPicture() const {
    engine::Engine* engine = engine::Engine::Current();
    return !sprite.empty() && engine != nullptr && engine->Images().Get(sprite) != nullptr;
}

// A one-time copy of the look; place and size stay, and later changes to `other` do not carry
// over.
void ProfilePicture::ShowAs(const ProfilePicture& other) {
    sprite = other.sprite;
    tint = other.tint;
    seatTint = other.seatTint;
    computer = other.computer;
}

void ProfilePicture::DrawSelf(engine::Painter& painter) const {
    float alpha = EffectiveAlpha();
    engine::Rect r = LocalRect();
    if (HasPicture()) {
        // Drawn with plain white, so neither `tint` nor the seat colour stains the photo; only the
        // node's alpha applies.
        painter.Image(sprite, r, engine::Color{255, 255, 255, 255}.WithAlpha(alpha));
        return;
    }
    engine::Vec2 c = r.Center();
    float d = std::min(r.w, r.h);
    engine::Color disc = seatTint.Lighter(0.25f).WithAlpha(alpha);
    engine::Color white = engine::Color{255, 255, 255, 255}.WithAlpha(alpha);
    painter.FillCircle(c, d / 2, disc);
    if (computer) {
        // A robot's head: a rounded face with two eyes, a mouth and an antenna.
        engine::Rect head{c.x - d * 0.24f, c.y - d * 0.14f, d * 0.48f, d * 0.4f};
        painter.Line({c.x, head.y}, {c.x, head.y - d * 0.12f}, white, std::max(2.0f, d * 0.04f));
        painter.FillCircle({c.x, head.y - d * 0.14f}, d * 0.05f, white);
        painter.FillRect(head, white, d * 0.08f);
        // Eyes and mouth use the disc's colour and look like holes in the face, so they have to be
        // painted after the white head.
        painter.FillCircle({c.x - d * 0.1f, c.y + d * 0.02f}, d * 0.055f, disc);
        painter.FillCircle({c.x + d * 0.1f, c.y + d * 0.02f}, d * 0.055f, disc);
        painter.FillRect({c.x - d * 0.1f, c.y + d * 0.14f, d * 0.2f, d * 0.04f}, disc);
        return;
    }
    // A person's silhouette: a head over rounded shoulders, inside the disc.
    painter.FillCircle({c.x, c.y - d * 0.12f}, d * 0.17f, white);
    std::vector<engine::Vec2> shoulders;
    float sr = d * 0.3f;
    engine::Vec2 base{c.x, c.y + d * 0.36f};
    // The 17 points run from angle pi to 2 pi. Since y grows downwards, that is the upper half of
    // an ellipse. Its lower corners lie about 0.47 d from the centre, inside the disc's radius of
    // 0.5 d.
    for (int i = 0; i <= 16; ++i) {
        float a = 3.14159265f + static_cast<float>(i) * 3.14159265f / 16;
        shoulders.push_back({base.x + std::cos(a) * sr, base.y + std::sin(a) * sr * 0.8f});
    }
    painter.FillPolygon(shoulders, white);
}

std::string RoundPicture(engine::ImageStore& images, const std::string& name) {
    const engine::ImageData* source = images.Get(name);
    // Rejects missing, empty or truncated pixel data, so the reads in the loop below stay inside
    // the buffer.
    if (source == nullptr || source->width <= 0 || source->height <= 0 ||
        source->rgba.size() < static_cast<size_t>(source->width) * source->height * 4) {
        return {};
    }
    std::string round = name + kRoundSuffix;
    // The copy is reused only if it was stored after the picture; replacing the picture makes the
    // next call build a new one.
    if (images.Get(round) != nullptr && images.Version(round) > images.Version(name)) {
        return round;
    }
    // A 400 x 300 picture gives a side of 300 from x0 = 50, shrunk to 256. A picture under 256 is
    // never enlarged.
    int side = std::min(source->width, source->height);
    int x0 = (source->width - side) / 2, y0 = (source->height - side) / 2;
    int out = std::min(side, kRoundSide);
    engine::ImageData image{out, out, std::vector<uint8_t>(static_cast<size_t>(out) * out * 4)};
    float radius = static_cast<float>(out) / 2;
    for (int y = 0; y < out; ++y) {
        for (int x = 0; x < out; ++x) {
            // Takes the nearest source pixel, rounding down. In that example x = 255 reads column
            // 50 + 298 = 348, within the last crop column, 349.
            int sx = x0 + x * side / out, sy = y0 + y * side / out;
            const uint8_t* p = &source->rgba[(static_cast<size_t>(sy) * source->width + sx) * 4];
            uint8_t* q = &image.rgba[(static_cast<size_t>(y) * out + x) * 4];
            std::copy(p, p + 4, q);
            // Soft by one pixel at the rim.
            float dist = std::hypot(static_cast<float>(x) + 0.5f - radius,
                                    static_cast<float>(y) + 0.5f - radius);
            // Distances are measured from pixel centres. With a radius of 128, the leftmost pixel
            // at mid-height is about 127.5 away and keeps half its alpha. Scaling the existing
            // alpha leaves transparent parts of the source transparent.
            float cover = std::clamp(radius - dist, 0.0f, 1.0f);
            q[3] = static_cast<uint8_t>(std::lround(q[3] * cover));
        }
    }
    // The source pixels are not read after this point, so the copy does not depend on them once
    // the store changes.
    images.Put(round, std::move(image));
    return round;
}

}  // namespace core
