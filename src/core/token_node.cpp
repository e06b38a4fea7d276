/*
 * Paints a token in layers and animates its moves without a timer. A move sets the logical
 * position at once; drawing then adds an offset that shrinks to zero on the engine's clock, so the
 * picture trails behind the position. The highlight pulse runs on the separate ambient clock.
 * DrawSelf paints from back to front and ends with the count badge, which leaves the token's
 * transform for a moment and then puts it back.
 */
#include "core/token_node.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/painter.h"

namespace core {

TokenNode::TokenNode(std::string name, int seatIndex, int tokenIndex)
    : engine::Node(std::move(name)), seat(seatIndex), token(tokenIndex) {}

void DrawColorMark(engine::Painter& painter, int colorIndex, engine::Vec2 c, float r,
                   engine::Color color, int quarterTurns) {
    // Clockwise on screen (y down): (x, y) about the centre goes to (-y, x).
    auto turned = [c, quarterTurns](engine::Vec2 p) {
        float x = p.x - c.x, y = p.y - c.y;
        // The double modulo brings negative turns into 0 to 3: -1 becomes (-1 + 4) % 4 = 3, three
        // clockwise quarters for one anticlockwise.
        for (int i = 0; i < ((quarterTurns % 4) + 4) % 4; ++i) {
            float nx = -y;
            y = x;
            x = nx;
        }
        return engine::Vec2{c.x + x, c.y + y};
    };
    switch (colorIndex) {
        case 0:
            painter.FillCircle(c, r, color);
            break;
        case 1:
            painter.FillRect({c.x - r * 0.85f, c.y - r * 0.85f, r * 1.7f, r * 1.7f}, color);
            break;
        // The triangle alone goes through turned: the circle, square and diamond look the same
        // after any quarter turn.
        case 2: {
            engine::Vec2 tri[] = {turned({c.x, c.y - r}), turned({c.x + r, c.y + r * 0.8f}),
                                  turned({c.x - r, c.y + r * 0.8f})};
            painter.FillPolygon(tri, color);
            break;
        }
        default: {
            engine::Vec2 dia[] = {{c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}};
            painter.FillPolygon(dia, color);
            break;
        }
    }
}

namespace {
double Now() {
    return engine::Engine::Current() ? engine::Engine::Current()->Now() : 0;
}

double AmbientNow() {
    return engine::Engine::Current() ? engine::Engine::Current()->AmbientNow() : 0;
}
}  // namespace

void TokenNode::Glide(engine::Vec2 to, double duration) {
    // Taken from the drawn place, and before SetPosition changes it, so a move that interrupts
    // another starts without a jump. Halfway from x = 0 to 100 the token shows at 75; a new glide
    // to 200 then stores 75 - 200 = -125.
    engine::Vec2 from = Position() + GlideOffset();
    SetPosition(to);
    glideFrom_ = from - to;
    glideStart_ = Now();
    glideDuration_ = duration;
}

engine::Vec2 TokenNode::GlideOffset() const {
    // Covers a token that never glided and one halted by StopGlide, and keeps a zero duration out
    // of the division below.
    if (glideDuration_ <= 0) {
        return {};
    }
    double t = (Now() - glideStart_) / glideDuration_;
    if (t >= 1) {
        return {};
    }
    float k = static_cast<float>(1 - t);
    // Out-quad easing: fast start, soft landing.
    return glideFrom_ * (k * k);
}

void TokenNode::DrawSelf(engine::Painter& painter) const {
    engine::Vec2 s = Size();
    engine::Vec2 c = engine::Vec2{s.x / 2, s.y / 2} + GlideOffset();
    float r = std::min(s.x, s.y) / 2;
    float alpha = EffectiveAlpha();
    if (highlighted) {
        // Waiting for a choice, like the die waiting for a tap: on the ambient clock.
        float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(AmbientNow() * 8.0));
        // The pulse runs from 0 to 1, so the ring swings between 1.05 and 1.25 of r. It is painted
        // first, so the disc covers its middle.
        painter.FillCircle(c, r * (1.05f + 0.2f * pulse),
                           engine::Color{255, 255, 255, 200}.WithAlpha(alpha));
        painter.StrokeCircle(c, r * (1.05f + 0.2f * pulse),
                             engine::Color{20, 20, 20, 255}.WithAlpha(alpha), 3);
    }
    painter.FillCircle({c.x, c.y + r * 0.12f}, r * 0.92f,
                       engine::Color{0, 0, 0, 90}.WithAlpha(alpha));
    painter.FillCircle(c, r * 0.9f, engine::Color{255, 255, 255, 255}.WithAlpha(alpha));
    painter.FillCircle(c, r * 0.75f, tint.WithAlpha(alpha));
    painter.StrokeCircle(c, r * 0.9f, engine::Color{30, 30, 30, 255}.WithAlpha(alpha), 2);
    DrawColorMark(painter, colorIndex, c, r * 0.3f,
                  engine::Color{255, 255, 255, 235}.WithAlpha(alpha));
    if (stackCount > 1) {
        DrawStackBadge(painter, {c.x + r * 0.62f, c.y - r * 0.62f}, r * 0.48f, alpha);
    }
}

void TokenNode::DrawStackBadge(engine::Painter& painter, engine::Vec2 centre, float radius,
                               float alpha) const {
    // Upright and at least legible on screen whatever the board's turn and scale.
    engine::Transform2D world = WorldTransform();
    // The centre has to be mapped by hand here, because the painter's transform is reset before
    // the badge is drawn.
    engine::Vec2 at = world.Apply(centre);
    float scale = world.ScaleX();
    painter.SetTransform({});
    // The floor is in pixels, so it is divided into painter units: at 2 pixels per unit, 8 pixels
    // make a radius of at least 4.
    float r = std::max(radius * scale, kMinBadgeRadius / painter.PixelsPerUnit());
    painter.FillCircle(at, r, engine::Color{20, 22, 36, 245}.WithAlpha(alpha));
    painter.StrokeCircle(at, r, engine::Color{255, 255, 255, 255}.WithAlpha(alpha),
                         std::max(1.0f, r * 0.14f));
    painter.Text(std::to_string(stackCount), {at.x - r, at.y - r, 2 * r, 2 * r}, r * 1.4f,
                 engine::Color{255, 255, 255, 255}.WithAlpha(alpha), engine::TextAlign::Center,
                 true);
    // Puts the token's transform back, so whatever is painted after the badge lands where it would
    // have without it.
    painter.SetTransform(world);
}

}  // namespace core
