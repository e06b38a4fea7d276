/*
 * Draws shapes, text and pictures with an SDL renderer. BeginFrame fits the design into the output
 * and sets the base clip, SetTransform combines that mapping with the caller's transform, and
 * EndFrame retires unused textures. Most shapes are built as contours in local units, mapped to
 * pixels by ToOutput and turned into triangles with a fading edge by FillConvex or FillBand. Text
 * and pictures go through cached textures and DrawTexture. Until the first BeginFrame the clip
 * stack is empty, which makes the drawing calls return without effect.
 */
#include "desktop/sdl_painter.h"

#include <SDL.h>
#include <SDL2_gfxPrimitives.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/image_store.h"

namespace desktop {

using engine::Color;
using engine::Rect;
using engine::Vec2;

namespace {

// Frames a picture's texture may go undrawn before EndFrame frees it, about ten seconds at 60
// frames per second.
constexpr uint64_t kKeepImageFrames = 600;
constexpr double kDegreesToRadians = 0.017453292519943295;

// Clamping before the cast keeps a point far off screen from wrapping to the other side: 40000
// becomes 32000, inside the 16-bit range.
Sint16 Coord(float v) {
    return static_cast<Sint16>(std::clamp(std::lround(v), -32000L, 32000L));
}

// Compares the turn direction at successive corners through the cross product of the two edges
// meeting there. One left turn among right turns makes the outline concave; which way the outline
// winds does not matter.
bool IsConvex(const std::vector<Vec2>& p) {
    int sign = 0;
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // A straight run or a repeated point has no turn direction, so it must not decide the
        // sign.
        if (std::fabs(cross) < 1e-6f) {
            continue;
        }
        int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) {
            return false;
        }
        sign = s;
    }
    return true;
}

// Half the width of the anti-aliasing ramp, in output pixels.
constexpr float kFeather = 0.5f;

// Removes neighbouring points that lie within 0.01 of each other, so the edges OutwardMiters works
// on have a usable direction. A square-cornered contour whose corners are repeated several times
// shrinks to four points.
std::vector<Vec2> Deduped(const std::vector<Vec2>& points) {
    auto same = [](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < 0.01f; };
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (Vec2 p : points) {
        if (out.empty() || !same(out.back(), p)) {
            out.push_back(p);
        }
    }
    // The contour is closed, so points at the end that meet the first one are duplicates too.
    while (out.size() > 1 && same(out.front(), out.back())) {
        out.pop_back();
    }
    return out;
}

// A vector of almost no length yields zero instead of a division by zero.
Vec2 Normalized(Vec2 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1e-6f ? v * (1 / length) : Vec2{};
}

// For each corner of a closed convex contour, the offset that moves both of its edges outward by
// one unit (the miter), limited at very sharp corners.
std::vector<Vec2> OutwardMiters(const std::vector<Vec2>& p) {
    // Twice the signed area (shoelace sum). Its sign tells the winding, which decides the side of
    // an edge that is outside, so callers may pass either direction.
    float area = 0;
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        area += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    }
    float orient = area > 0 ? 1.0f : -1.0f;
    auto outward = [&](Vec2 e) { return Normalized({e.y * orient, -e.x * orient}); };
    std::vector<Vec2> miters(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 n0 = outward(p[i] - p[(i + n - 1) % n]);
        Vec2 n1 = outward(p[(i + 1) % n] - p[i]);
        // k is 1 plus the cosine of the angle between the unit normals. At a square's top-left
        // corner the normals are (-1, 0) and (0, -1), so k is 1 and the miter (-1, -1) moves both
        // edges out by one.
        float k = 1 + n0.x * n1.x + n0.y * n1.y;
        // The miter's length is sqrt(2 / k), which grows without bound as the corner sharpens. At
        // k = 0.2 it is about 3.16, and sharper corners get a fixed length of 3.
        Vec2 m = k > 0.2f ? (n0 + n1) * (1 / k) : Normalized(n0 + n1) * 3;
        miters[i] = m;
    }
    return miters;
}

// Triangles of a convex polygon (its vertex i stored at 2 * i) as a zig-zag strip from the top
// down: each triangle spans both sides at about the same height, so its bounding box, which a
// software rasteriser scans whole, stays close to the triangle. A fan would scan the whole shape
// once per triangle.
void ZigZag(const std::vector<Vec2>& p, std::vector<int>& indices) {
    int n = static_cast<int>(p.size());
    int top = 0;
    for (int i = 1; i < n; ++i) {
        if (p[i].y < p[top].y) {
            top = i;
        }
    }
    // Two cursors walk down from the top point on either side. Needs at least three points, which
    // FillConvex checks.
    int forward = (top + 1) % n, backward = (top + n - 1) % n;
    indices.insert(indices.end(), {2 * top, 2 * forward, 2 * backward});
    for (int used = 3; used < n; ++used) {
        int nextForward = (forward + 1) % n, nextBackward = (backward + n - 1) % n;
        // Advances on the side whose next point is higher on screen (smaller y), so the two
        // cursors descend together. One triangle per step gives n - 2 in total.
        if (p[nextForward].y < p[nextBackward].y) {
            indices.insert(indices.end(), {2 * forward, 2 * nextForward, 2 * backward});
            forward = nextForward;
        } else {
            indices.insert(indices.end(), {2 * backward, 2 * forward, 2 * nextBackward});
            backward = nextBackward;
        }
    }
}

// The texture coordinates stay zero because Submit draws without a texture.
SDL_Vertex Vertex(Vec2 p, Color c) {
    return SDL_Vertex{{p.x, p.y}, {c.r, c.g, c.b, c.a}, {0, 0}};
}

}  // namespace

// Zero degrees points up and angles grow clockwise on screen, so 90 degrees lies to the right of
// the centre. Both ends are included, giving segments + 1 points; zero segments gives just the
// start point.
std::vector<Vec2> ArcPoints(Vec2 center, float radius, float startDegrees, float sweepDegrees,
                            int segments) {
    std::vector<Vec2> points;
    points.reserve(static_cast<size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        double a =
            (startDegrees + (segments ? sweepDegrees * i / segments : 0)) * kDegreesToRadians;
        points.push_back({center.x + radius * static_cast<float>(std::sin(a)),
                          center.y - radius * static_cast<float>(std::cos(a))});
    }
    return points;
}

// Runs clockwise from the left edge, corner by corner: top left, top right, bottom right, bottom
// left. The radius is limited to half the shorter side, so a 100 x 40 rectangle with radius 30
// uses 20. With a perCorner of 2 or more, the result has 4 * perCorner points whatever the radius.
std::vector<Vec2> RoundedRectContour(Rect rect, float radius, int perCorner) {
    float r = std::clamp(radius, 0.0f, std::min(rect.w, rect.h) / 2);
    int segments = r > 0 ? std::max(perCorner - 1, 1) : 0;
    const Vec2 centers[4] = {{rect.x + r, rect.y + r},
                             {rect.x + rect.w - r, rect.y + r},
                             {rect.x + rect.w - r, rect.y + rect.h - r},
                             {rect.x + r, rect.y + rect.h - r}};
    std::vector<Vec2> points;
    for (int corner = 0; corner < 4; ++corner) {
        auto arc = ArcPoints(centers[corner], r, 270.0f + 90.0f * corner, 90, segments);
        if (segments == 0) {
            // Keep the point count of a rounded contour so that bands can pair points.
            arc.assign(static_cast<size_t>(std::max(perCorner, 1)), arc.front());
        }
        points.insert(points.end(), arc.begin(), arc.end());
    }
    return points;
}

SdlPainter::SdlPainter(SDL_Renderer* renderer, const engine::ImageStore& images)
    : renderer_(renderer), images_(images), text_(renderer) {}

// The textures belong to the renderer, so the painter has to be destroyed before the renderer is.
SdlPainter::~SdlPainter() {
    for (auto& [name, image] : imageTextures_) {
        SDL_DestroyTexture(image.texture);
    }
}

// Clears the whole output to the letterbox colour, then paints the design area black on top. Must
// run before SetTransform and the drawing calls of a frame, because both depend on the mapping and
// base clip set here.
void SdlPainter::BeginFrame(int outputWidth, int outputHeight, engine::Vec2 design) {
    mapping_ = ViewMapping::Fit(static_cast<float>(outputWidth), static_cast<float>(outputHeight),
                                design.x, design.y);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 12, 12, 16, 255);
    SDL_RenderClear(renderer_);
    Rect a = mapping_.OutputArea(design.x, design.y);
    PixelRect area{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.w),
                   static_cast<int>(a.h)};
    // Starts the stack afresh with the design area, so clips left over from the previous frame are
    // discarded and nothing is drawn on the letterbox bars.
    clips_.assign(1, area);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_Rect fill{area.x, area.y, area.w, area.h};
    SDL_RenderFillRect(renderer_, &fill);
    ApplyClip();
    SetTransform({});
}

// Frees picture textures that went unused too long or whose store version is 0. With a limit of
// 600, a texture last used at frame 100 survives while the counter is at 700 and goes at 701.
void SdlPainter::EndFrame() {
    ++frame_;
    text_.EndFrame();
    for (auto it = imageTextures_.begin(); it != imageTextures_.end();) {
        if (frame_ - it->second.lastUsed > kKeepImageFrames || images_.Version(it->first) == 0) {
            SDL_DestroyTexture(it->second.texture);
            // Erasing returns the next iterator; advancing the erased one would be invalid.
            it = imageTextures_.erase(it);
        } else {
            ++it;
        }
    }
}

// The combined transform takes local units straight to output pixels, so its scales are in pixels
// per local unit. It holds the mapping of the moment and must be set again after the mapping
// changes.
void SdlPainter::SetTransform(const engine::Transform2D& transform) {
    local_ = transform;
    full_ = mapping_.Transform() * transform;
}

SdlPainter::Points SdlPainter::ToOutput(const Points& local) const {
    Points out;
    out.reserve(local.size());
    for (Vec2 p : local) {
        out.push_back(full_.Apply(p));
    }
    return out;
}

int SdlPainter::Segments(float radiusPixels, float sweepDegrees) const {
    // Enough segments that a chord strays less than a quarter pixel from the true curve.
    double r = std::max(radiusPixels, 1.0f);
    // A chord spanning the angle step strays r * (1 - cos(step / 2)) from the circle; this solves
    // for 0.25. At radius 100 the step is about 0.1415 radians, giving 45 segments for a full
    // circle.
    double step = 2 * std::acos(std::max(0.0, 1 - 0.25 / r));
    // The limits keep tiny circles round and bound the work for huge ones. A 90-degree part of 45
    // segments takes 11.25, rounded up to 12.
    int full = static_cast<int>(std::clamp(std::ceil(6.283185307179586 / step), 12.0, 256.0));
    return std::max(2, static_cast<int>(std::ceil(full * std::fabs(sweepDegrees) / 360)));
}

// Blending is set here because the fringe vertices rely on alpha, and BeginFrame leaves the mode
// at none.
void SdlPainter::Submit(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
    if (indices.empty()) {
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

// Expects a convex contour already in output pixels, since the half-pixel edge ramp is measured in
// them. Fewer than three distinct points draw nothing.
void SdlPainter::FillConvex(const Points& contour, Color c) {
    Points p = Deduped(contour);
    if (p.size() < 3) {
        return;
    }
    // The solid part stops half a pixel inside the edge and a fringe fades out to half a pixel
    // outside it: a one-pixel coverage ramp centred on the true edge.
    Points miters = OutwardMiters(p);
    // Keeps the colour and drops just the alpha, so the edge fades out without darkening towards
    // black.
    Color clear{c.r, c.g, c.b, 0};
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(p.size() * 2);
    // Vertex 2 * i is solid and 2 * i + 1 transparent, the layout ZigZag and the fringe loop index
    // into.
    for (size_t i = 0; i < p.size(); ++i) {
        vertices.push_back(Vertex(p[i] - miters[i] * kFeather, c));
        vertices.push_back(Vertex(p[i] + miters[i] * kFeather, clear));
    }
    int n = static_cast<int>(p.size());
    std::vector<int> indices;
    // The interior needs 3 * (n - 2) indices and the fringe 6 * n, together just under 9 * n.
    indices.reserve(static_cast<size_t>(n) * 9);
    ZigZag(p, indices);
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        // Two triangles per edge join the solid outline to the transparent one.
        indices.insert(indices.end(), {2 * i, 2 * j, 2 * j + 1, 2 * i, 2 * j + 1, 2 * i + 1});
    }
    Submit(vertices, indices);
}

// Point i of the outer line is paired with point i of the inner one, so both must be sampled at
// the same places, in output pixels. Surplus points of the longer line are ignored.
void SdlPainter::FillBand(const Points& outer, const Points& inner, bool closed, Color c) {
    size_t n = std::min(outer.size(), inner.size());
    if (n < 2) {
        return;
    }
    // Per point: solid outer, solid inner, fringe beyond the outer, fringe within the inner.
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(n * 4);
    for (size_t i = 0; i < n; ++i) {
        // The unit vector from inner to outer point sets the direction of both fringes. It is zero
        // where the points coincide.
        Vec2 across = outer[i] - inner[i];
        float width = std::sqrt(across.x * across.x + across.y * across.y);
        Vec2 d = width > 1e-4f ? across * (1 / width) : Vec2{};
        Color solid = c;
        Vec2 so = outer[i] - d * kFeather, si = inner[i] + d * kFeather;
        if (width < 2 * kFeather) {
            // Thinner than the ramp: a hairline at the middle, fainter by its width.
            so = si = (outer[i] + inner[i]) * 0.5f;
            // A width of 0.5 pixels turns alpha 200 into 100; the floor of 0.05 keeps a very thin
            // line from vanishing completely.
            solid.a = static_cast<uint8_t>(c.a * std::max(width, 0.05f));
        }
        Color clear{c.r, c.g, c.b, 0};
        vertices.push_back(Vertex(so, solid));
        vertices.push_back(Vertex(si, solid));
        vertices.push_back(Vertex(outer[i] + d * kFeather, clear));
        vertices.push_back(Vertex(inner[i] - d * kFeather, clear));
    }
    std::vector<int> indices;
    int count = static_cast<int>(n);
    // A closed band joins the last pair back to the first. An open one has a piece fewer, so the
    // index b does not wrap.
    for (int i = 0; i < (closed ? count : count - 1); ++i) {
        int a = 4 * i, b = 4 * ((i + 1) % count);
        indices.insert(indices.end(), {a, b, b + 1, a, b + 1, a + 1,                // solid
                                       a + 2, b + 2, b, a + 2, b, a,                // outer fringe
                                       a + 1, b + 1, b + 3, a + 1, b + 3, a + 3});  // inner fringe
    }
    Submit(vertices, indices);
}

void SdlPainter::FillRect(Rect rect, Color color, float cornerRadius) {
    if (color.a == 0 || clips_.empty() || rect.w <= 0 || rect.h <= 0) {
        return;
    }
    float scale = std::min(full_.ScaleX(), full_.ScaleY());
    // Corners rounded by less than half a pixel would not show, so an upright rectangle takes
    // SDL's cheaper fill. Positive a and d are required because a mirrored one would give a
    // negative width or height here.
    if (cornerRadius * scale < 0.5f && full_.IsAxisAligned() && full_.a > 0 && full_.d > 0) {
        Vec2 p0 = full_.Apply({rect.x, rect.y});
        Vec2 p1 = full_.Apply({rect.x + rect.w, rect.y + rect.h});
        SDL_FRect r{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    // Segments counts pieces, while the contour wants points, one more per corner.
    int perCorner = Segments(cornerRadius * scale, 90) + 1;
    FillConvex(ToOutput(RoundedRectContour(rect, cornerRadius, perCorner)), color);
}

void SdlPainter::StrokeRect(Rect rect, Color color, float thickness, float cornerRadius) {
    if (color.a == 0 || clips_.empty() || thickness <= 0 || rect.w <= 0 || rect.h <= 0) {
        return;
    }
    // When the borders from two opposite sides meet, there is no hole left: a 10 x 10 rectangle
    // with thickness 5 is filled whole. This also keeps the inner rectangle's sides positive
    // below.
    if (thickness * 2 >= std::min(rect.w, rect.h)) {
        FillRect(rect, color, cornerRadius);
        return;
    }
    float scale = std::min(full_.ScaleX(), full_.ScaleY());
    int perCorner = Segments(cornerRadius * scale, 90) + 1;
    Rect inner{rect.x + thickness, rect.y + thickness, rect.w - 2 * thickness,
               rect.h - 2 * thickness};
    // The border lies inside the rectangle. The inner radius is smaller by the thickness, so the
    // border stays even round the corners: radius 8 and thickness 3 give 5. Sharing perCorner
    // makes the two contours pair up point by point.
    FillBand(
        ToOutput(RoundedRectContour(rect, cornerRadius, perCorner)),
        ToOutput(RoundedRectContour(inner, std::max(0.0f, cornerRadius - thickness), perCorner)),
        true, color);
}

void SdlPainter::FillCircle(Vec2 center, float radius, Color color) {
    if (color.a == 0 || clips_.empty() || radius <= 0) {
        return;
    }
    // Uses the larger scale, so a circle stretched along one axis still gets enough segments.
    float rPixels = radius * std::max(full_.ScaleX(), full_.ScaleY());
    auto points = ArcPoints(center, radius, 0, 360, Segments(rPixels, 360));
    // A full sweep ends where it began, and the contour is closed implicitly, so the repeated
    // point is dropped.
    points.pop_back();
    FillConvex(ToOutput(points), color);
}

void SdlPainter::StrokeCircle(Vec2 center, float radius, Color color, float thickness) {
    Arc(center, radius, 0, 360, color, thickness);
}

// The band is centred on the radius: radius 50 with thickness 10 covers 45 to 55. A thickness
// above the diameter reaches the centre, where the inner radius stops at zero.
void SdlPainter::Arc(Vec2 center, float radius, float startDegrees, float sweepDegrees, Color color,
                     float thickness) {
    if (color.a == 0 || clips_.empty() || thickness <= 0 || radius <= 0 || sweepDegrees == 0) {
        return;
    }
    // Turns a backward sweep into the same arc drawn forward: start 90 with sweep -30 becomes
    // start 60 with sweep 30.
    if (sweepDegrees < 0) {
        startDegrees += sweepDegrees;
        sweepDegrees = -sweepDegrees;
    }
    // Decided before the sweep is cut to 360, so larger sweeps also become a full ring without a
    // seam.
    bool closed = sweepDegrees >= 360;
    sweepDegrees = std::min(sweepDegrees, 360.0f);
    float outerRadius = radius + thickness / 2;
    float innerRadius = std::max(0.0f, radius - thickness / 2);
    float scale = std::max(full_.ScaleX(), full_.ScaleY());
    int segments = Segments(outerRadius * scale, sweepDegrees);
    auto outer = ArcPoints(center, outerRadius, startDegrees, sweepDegrees, segments);
    auto inner = ArcPoints(center, innerRadius, startDegrees, sweepDegrees, segments);
    if (closed) {
        // Both lines lose their repeated end point, or the ring would contain a piece of no length
        // at the join.
        outer.pop_back();
        inner.pop_back();
    }
    FillBand(ToOutput(outer), ToOutput(inner), closed, color);
}

void SdlPainter::FillPolygon(std::span<const Vec2> points, Color color) {
    if (color.a == 0 || clips_.empty() || points.size() < 3) {
        return;
    }
    // The shape is tested after mapping, on the points that are actually drawn.
    Points out = ToOutput(Points(points.begin(), points.end()));
    if (IsConvex(out)) {
        FillConvex(out, color);
        return;
    }
    // A concave outline: SDL2_gfx's scanline fill handles it.
    std::vector<Sint16> xs, ys;
    for (Vec2 p : out) {
        xs.push_back(Coord(p.x));
        ys.push_back(Coord(p.y));
    }
    int n = static_cast<int>(out.size());
    filledPolygonRGBA(renderer_, xs.data(), ys.data(), n, color.r, color.g, color.b, color.a);
    // The scanline fill leaves hard steps at the edge; the anti-aliased outline in the same colour
    // softens them.
    aapolygonRGBA(renderer_, xs.data(), ys.data(), n, color.r, color.g, color.b, color.a);
}

void SdlPainter::Line(Vec2 from, Vec2 to, Color color, float thickness) {
    if (color.a == 0 || clips_.empty()) {
        return;
    }
    Vec2 d = to - from;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    float scale = (full_.ScaleX() + full_.ScaleY()) / 2;
    if (length <= 0) {
        return;
    }
    // With thickness 1 at scale 0.5 the alpha is halved and the thickness becomes 2 local units,
    // exactly one pixel. The lower bounds avoid an invisible line and a division by zero.
    if (thickness * scale < 1) {
        // A hairline: one pixel wide, fainter by how much thinner it should be.
        color.a = static_cast<uint8_t>(color.a * std::max(thickness * scale, 0.05f));
        thickness = 1 / std::max(scale, 1e-4f);
    }
    // Perpendicular to the line and half its thickness long. Adding and subtracting it at both
    // ends gives a rectangle with flat ends that stop exactly at the given points.
    Vec2 n{-d.y / length * thickness / 2, d.x / length * thickness / 2};
    FillConvex(ToOutput({from + n, to + n, to - n, from - n}), color);
}

// Colour and alpha modulation stay on a texture between draws, so they are set on each call; a
// cached texture would otherwise show the tint of its last use.
void SdlPainter::DrawTexture(SDL_Texture* texture, Rect local, Color tint) {
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    if (full_.IsAxisAligned()) {
        Vec2 p0 = full_.Apply({local.x, local.y});
        Vec2 p1 = full_.Apply({local.x + local.w, local.y + local.h});
        // Under mirroring the second corner maps left of or above the first. The rectangle is
        // rebuilt with positive sides and the mirroring passed on as a flip.
        int flip = (p1.x < p0.x ? SDL_FLIP_HORIZONTAL : 0) | (p1.y < p0.y ? SDL_FLIP_VERTICAL : 0);
        SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                      std::fabs(p1.y - p0.y)};
        SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, 0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // SDL rotates a copy about the centre of its target rectangle, so the unrotated rectangle is
    // placed around the mapped centre and the angle is given separately.
    Vec2 c = full_.Apply(local.Center());
    float w = local.w * full_.ScaleX(), h = local.h * full_.ScaleY();
    SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, full_.RotationDegrees(), nullptr,
                      SDL_FLIP_NONE);
}

// Returns the glyph size in output pixels, or 0 when there is nothing to draw. The raised flag
// tells DrawText that the text is larger than the layout planned for.
int SdlPainter::TextPixels(std::string_view utf8, float fontSize, Color color, bool& raised) const {
    raised = false;
    if (color.a == 0 || clips_.empty() || utf8.empty()) {
        return 0;
    }
    float sx = full_.ScaleX(), sy = full_.ScaleY();
    int pixelSize = static_cast<int>(std::lround(fontSize * sy));
    if (fontSize <= 0 || pixelSize < 2 || sx <= 0) {
        return 0;
    }
    // On a small window the design's smaller sizes would fall below what can be read; a text on
    // its way in or out (scaled near nothing) is left as it is.
    int least = static_cast<int>(std::lround(kMinTextPixels * density_));
    // With a least size of 12, sizes 4 to 11 are raised to 12, while 3 is left alone.
    raised = pixelSize >= least / 3 && pixelSize < least;
    return raised ? least : pixelSize;
}

void SdlPainter::Text(std::string_view utf8, Rect box, float fontSize, Color color,
                      engine::TextAlign align, bool bold) {
    DrawText(utf8, box, fontSize, color, align, bold, false);
}

void SdlPainter::TextLine(std::string_view utf8, Rect box, float fontSize, Color color,
                          engine::TextAlign align, bool bold) {
    DrawText(utf8, box, fontSize, color, align, bold, true);
}

// Shared by Text, which wraps at the box width, and TextLine, which cuts with an ellipsis. The
// text is rendered at its final pixel size, then placed in local units.
void SdlPainter::DrawText(std::string_view utf8, Rect box, float fontSize, Color color,
                          engine::TextAlign align, bool bold, bool oneLine) {
    bool raised = false;
    int pixelSize = TextPixels(utf8, fontSize, color, raised);
    if (pixelSize == 0) {
        return;
    }
    // Declared at this level because utf8 may become a view of it and is read until the texture
    // has been fetched.
    std::string fitted;
    // Stays 0 for a single line and for a box without width.
    int wrap = 0;
    if (oneLine) {
        // Measured at the size it is drawn, so a raised size is cut to the box as well.
        fitted = engine::FitWithEllipsis(utf8, box.w * full_.ScaleX(), [&](std::string_view s) {
            int w = 0, h = 0;
            return text_.Measure(s, pixelSize, bold, w, h) ? static_cast<float>(w) : 0.0f;
        });
        utf8 = fitted;
    } else if (box.w > 0) {
        // A raised size may not fit its box by a little: it may run over by a fifth before a
        // line breaks (a name stays whole).
        wrap = static_cast<int>(box.w * full_.ScaleX() * (raised ? 1.2f : 1.0f));
    }
    float sx = full_.ScaleX(), sy = full_.ScaleY();
    // No colour goes into the request; it is applied as a tint when drawing, so one white
    // rendering can serve several colours.
    const TextCache::Rendered* rendered = text_.Get(utf8, pixelSize, bold, wrap, align);
    if (rendered == nullptr) {
        return;
    }
    // The texture is measured in pixels, and DrawTexture will scale again, so the size is brought
    // back to local units: 60 pixels at scale 0.5 are 120 units.
    float w = static_cast<float>(rendered->width) / sx;
    float h = static_cast<float>(rendered->height) / sy;
    float x = box.x;
    if (align == engine::TextAlign::Center) {
        x = box.x + (box.w - w) / 2;
    } else if (align == engine::TextAlign::Right) {
        x = box.x + box.w - w;
    }
    // Centred vertically; text taller than its box runs over equally above and below.
    float y = box.y + (box.h - h) / 2;
    if (full_.IsAxisAligned() && full_.a > 0 && full_.d > 0) {
        // Whole pixels keep the glyphs sharp.
        Vec2 p = full_.Apply({x, y});
        Vec2 snapped{std::round(p.x), std::round(p.y)};
        // The shift is in pixels and has to be divided by the scale. A mapped x of 10.3 snaps to
        // 10, and at scale 0.5 the local x moves by -0.6.
        Vec2 delta = snapped - p;
        x += delta.x / full_.a;
        y += delta.y / full_.d;
    }
    DrawTexture(rendered->texture, {x, y, w, h}, color);
}

// Measures at the given font size without the current transform, so the result is in the same
// units as fontSize and does not change with the window.
Vec2 SdlPainter::MeasureText(std::string_view utf8, float fontSize, bool bold) {
    int w = 0, h = 0;
    if (!text_.Measure(utf8, std::max(1, static_cast<int>(std::lround(fontSize))), bold, w, h)) {
        // No font: a rough guess keeps layouts sane.
        return {0.55f * fontSize * static_cast<float>(utf8.size()), 1.2f * fontSize};
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Uploads a picture on first use and again when its version changes, then draws it from the cached
// texture.
void SdlPainter::Image(std::string_view name, Rect rect, Color tint) {
    if (tint.a == 0 || clips_.empty()) {
        return;
    }
    std::string key(name);
    const engine::ImageData* data = images_.Get(key);
    // The pixel buffer must cover width * height * 4 bytes, because the upload below reads that
    // much from it.
    if (data == nullptr || data->width <= 0 || data->height <= 0 ||
        data->rgba.size() < static_cast<size_t>(data->width) * data->height * 4) {
        return;
    }
    uint64_t version = images_.Version(key);
    ImageTexture& entry = imageTextures_[key];
    // A new version may have other dimensions, so the texture is recreated, not updated in place.
    if (entry.texture == nullptr || entry.version != version) {
        if (entry.texture != nullptr) {
            SDL_DestroyTexture(entry.texture);
        }
        entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_STATIC, data->width, data->height);
        entry.version = version;
        if (entry.texture == nullptr) {
            // Removes the entry just inserted or emptied, so the next draw tries again. The
            // reference entry is invalid from here on.
            imageTextures_.erase(key);
            return;
        }
        SDL_UpdateTexture(entry.texture, nullptr, data->rgba.data(), data->width * 4);
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
    // Marks the texture as in use, which restarts its wait in EndFrame.
    entry.lastUsed = frame_;
    DrawTexture(entry.texture, rect, tint);
}

// Narrows the current clip to the overlap with the rectangle. SDL clips to upright rectangles, so
// a rotated one is replaced by the bounding box of its four mapped corners.
void SdlPainter::PushClip(Rect rect) {
    if (clips_.empty()) {
        return;
    }
    Vec2 corners[4] = {full_.Apply({rect.x, rect.y}), full_.Apply({rect.x + rect.w, rect.y}),
                       full_.Apply({rect.x, rect.y + rect.h}),
                       full_.Apply({rect.x + rect.w, rect.y + rect.h})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (Vec2 c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const PixelRect& top = clips_.back();
    // Rounding goes outward, so partly covered pixels stay visible: 10.4 to 20.2 becomes 10 to 21.
    int x0 = std::max(top.x, static_cast<int>(std::floor(minX)));
    int y0 = std::max(top.y, static_cast<int>(std::floor(minY)));
    int x1 = std::min(top.x + top.w, static_cast<int>(std::ceil(maxX)));
    int y1 = std::min(top.y + top.h, static_cast<int>(std::ceil(maxY)));
    // Rectangles that do not overlap give a size of zero. The entry is still pushed, so the
    // matching PopClip removes the right one.
    clips_.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    ApplyClip();
}

void SdlPainter::PopClip() {
    // The base entry from BeginFrame is kept, so an extra pop cannot lift the clip to the design
    // area.
    if (clips_.size() > 1) {
        clips_.pop_back();
        ApplyClip();
    }
}

void SdlPainter::ApplyClip() {
    // Needs a non-empty stack, which its callers ensure.
    const PixelRect& top = clips_.back();
    // SDL takes an empty clip rectangle as "no clipping": keep a one-pixel rectangle off the
    // output instead, so an empty clip really hides everything.
    SDL_Rect r =
        top.w > 0 && top.h > 0 ? SDL_Rect{top.x, top.y, top.w, top.h} : SDL_Rect{-10, -10, 1, 1};
    SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace desktop
