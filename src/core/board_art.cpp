/*
 * Paints the board from back to front: the panel, then each colour's yard and home column, the
 * loop squares, and last the home triangles in the middle. Positions come from the same geometry
 * functions that Board uses to place its nodes, in cell units multiplied by the cell size, so
 * picture and tokens line up as long as both use the same cell. It keeps no state between calls.
 */
#include "core/board_art.h"

#include <cmath>
#include <vector>

#include "core/board.h"
#include "core/board_geometry.h"
#include "core/token_node.h"
#include "engine/painter.h"

namespace core {

void DrawBoardArt(engine::Painter& painter, engine::Vec2 size, float cell, int markTurns) {
    // Drawn with colour c at corner c; the node's rotation brings the local colour to seat 0.
    float u = cell;
    auto cellRect = [u](engine::Vec2 centre) {
        return engine::Rect{(centre.x - 0.5f) * u, (centre.y - 0.5f) * u, u, u};
    };
    std::vector<PlayerColor> colors = PlayerColor::Defaults();
    const engine::Color line{70, 70, 80, 255};
    const engine::Color white{255, 255, 255, 255};
    // Takes centre and radius in cells and passes markTurns on, so every mark on the board is
    // turned alike.
    auto mark = [&](int c, engine::Vec2 centre, float radius, engine::Color color) {
        DrawColorMark(painter, c, centre * u, radius * u, color, markTurns);
    };
    // The panel reaches 10 beyond the board on each side, outside `size`.
    painter.FillRect({-10, -10, size.x + 20, size.y + 20}, engine::Color{250, 246, 236, 255}, 24);
    painter.StrokeRect({-10, -10, size.x + 20, size.y + 20}, engine::Color{20, 20, 30, 255}, 6, 24);
    for (int c = 0; c < kSeats; ++c) {
        engine::Color tint = colors[static_cast<size_t>(c)].tint;
        engine::Vec2 corner = geometry::YardCorner(c);
        painter.FillRect({corner.x * u, corner.y * u, 6 * u, 6 * u}, tint);
        painter.StrokeRect({corner.x * u, corner.y * u, 6 * u, 6 * u}, line, 2);
        // An inset of 0.8 on both sides of the 6-cell yard leaves 4.4.
        painter.FillRect({(corner.x + 0.8f) * u, (corner.y + 0.8f) * u, 4.4f * u, 4.4f * u},
                         engine::Color{255, 255, 255, 255}, 0.6f * u);
        for (int k = 0; k < kTokensPerSeat; ++k) {
            engine::Vec2 slot = geometry::YardSlot(c, k);
            // Slot centres are 2.2 cells apart, so circles of radius 0.85 leave a gap of 0.5.
            painter.FillCircle(slot * u, 0.85f * u, tint.Lighter(0.55f));
            painter.StrokeCircle(slot * u, 0.85f * u, tint, 4);
        }
        // Between the four slots, where a token in the yard never covers it.
        mark(c, corner + engine::Vec2{3.0f, 3.0f}, 0.42f, tint);
        for (int i = 0; i < 5; ++i) {
            engine::Vec2 centre = geometry::HomeColumnCell(c, i);
            engine::Rect r = cellRect(centre);
            painter.FillRect(r, tint);
            painter.StrokeRect(r, line, 1.5f);
            mark(c, centre, 0.24f, white);
        }
    }
    for (int g = 0; g < geometry::kLoopSquares; ++g) {
        engine::Vec2 centre = geometry::LoopCell(g);
        engine::Rect r = cellRect(centre);
        // Each colour owns 13 squares in a row from its start square, so 0 to 51 gives colours 0
        // to 3.
        int seat = g / 13;
        engine::Color tint = colors[static_cast<size_t>(seat)].tint;
        if (g % 13 == 0) {
            painter.FillRect(r, tint);
            // The colour's mark, and past it a small arrow pointing the way out of the yard.
            engine::Vec2 next = geometry::LoopCell(g + 1);
            // For g = 0 the next square is straight up: the arrow's base lies 0.18 cells above the
            // centre and its tip 0.42, while the mark, centred 0.12 below with radius 0.22, ends
            // at 0.10 above and stays clear of it.
            engine::Vec2 dir = (next - centre) * 0.12f;
            engine::Vec2 c = (centre + (next - centre) * 0.3f) * u;
            engine::Vec2 tip = c + dir * u;
            // `dir` turned a quarter, giving the arrow's half width.
            engine::Vec2 side{-dir.y * u, dir.x * u};
            engine::Vec2 arrow[] = {tip, c - dir * u + side, c - dir * u - side};
            painter.FillPolygon(arrow, engine::Color{255, 255, 255, 230});
            mark(seat, centre - (next - centre) * 0.12f, 0.22f, white);
        } else {
            painter.FillRect(r, engine::Color{255, 255, 255, 255});
        }
        painter.StrokeRect(r, line, 1.5f);
        // Squares 8, 21, 34 and 47. The star comes after the fill and outline, which would
        // otherwise cover it.
        if (g % 13 == 8) {
            engine::Vec2 c = centre * u;
            std::vector<engine::Vec2> star;
            for (int i = 0; i < 10; ++i) {
                // Ten points 36 degrees apart, starting straight up because y grows downwards;
                // alternating radii make five tips.
                float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
                float rad = (i % 2 == 0 ? 0.42f : 0.18f) * u;
                star.push_back({c.x + std::cos(a) * rad, c.y + std::sin(a) * rad});
            }
            painter.FillPolygon(star, engine::Color{150, 150, 160, 255});
        }
    }
    // The home triangles meet in the centre; each points from its own home column.
    engine::Vec2 mid{7.5f * u, 7.5f * u};
    for (int c = 0; c < kSeats; ++c) {
        // Colour 0 gets the bottom edge of the middle 3 x 3 block, from (6, 9) to (9, 9); one turn
        // makes it the left edge, (6, 6) to (6, 9).
        engine::Vec2 a = geometry::Turn({6.0f, 9.0f}, c) * u;
        engine::Vec2 b = geometry::Turn({9.0f, 9.0f}, c) * u;
        engine::Vec2 tri[] = {a, b, mid};
        painter.FillPolygon(tri, colors[static_cast<size_t>(c)].tint);
        // One side per colour is enough, since the next triangle's line closes the other.
        painter.Line(a, mid, line, 2);
        mark(c, geometry::Turn({7.5f, 8.35f}, c), 0.2f, white);
    }
    // Drawn last so the triangles' fills don't cover the inner half of the outline.
    painter.StrokeRect({6 * u, 6 * u, 3 * u, 3 * u}, line, 2);
}

}  // namespace core
