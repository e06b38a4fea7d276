/*
 * Draws the match board into a ShapeRecorder under three deals of the colours and searches the
 * recorded shapes for each colour's marks. Expected places are computed in board cells, scaled to
 * pixels and passed through the board's world transform, so they can be compared with what was
 * drawn however the board is turned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/board_geometry.h"
#include "core/match_screen.h"
#include "engine/engine.h"
#include "support/shape_recorder.h"

namespace {

using engine::Vec2;
using testsupport::ShapeRecorder;

// Each colour's yard, start square, home column squares and home triangle carry its shape (the
// tokens' marks), wherever the board is turned, and a triangle still points up on screen.
TEST(BoardArt, EveryColourMarksItsYardStartSquareHomeColumnAndTriangle) {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    for (int localColour : {0, 1, 2}) {
        SCOPED_TRACE("local colour " + std::to_string(localColour));
        core::MatchScreen screen(engine, engine.SceneLayer(), "Match", {});
        screen.DealColors(localColour);
        ShapeRecorder recorder;
        screen.GameBoard->DrawTree(recorder);
        const float cell = core::MatchScreen::kCell;
        engine::Transform2D art = screen.GameBoard->WorldTransform();
        std::vector<core::PlayerColor> colours = core::PlayerColor::Defaults();
        const engine::Color white{255, 255, 255, 255};
        for (int c = 0; c < core::kSeats; ++c) {
            struct Spot {
                const char* what;
                Vec2 cell;
                engine::Color color;
            };
            // Places are in cells, not pixels. Start squares lie 13 loop cells apart, so colour 2
            // starts at cell 26. The yard mark has the colour's tint and the others are white.
            std::vector<Spot> spots = {
                {"yard", core::geometry::YardCorner(c) + Vec2{3, 3}, colours[c].tint},
                {"start square", core::geometry::LoopCell(13 * c), white},
                {"home triangle", core::geometry::Turn({7.5f, 8.3f}, c), white}};
            // With the three spots above, this makes eight per colour.
            for (int i = 0; i < 5; ++i) {
                spots.push_back({"home column", core::geometry::HomeColumnCell(c, i), white});
            }
            for (const Spot& spot : spots) {
                Vec2 at = art.Apply(spot.cell * cell);
                auto mark = std::find_if(
                    recorder.shapes.begin(), recorder.shapes.end(), [&](const auto& s) {
                        // Shape kinds and colours share their numbering. The centre may be off by
                        // less than 0.4 of a cell, so a mark on the next square, a whole cell
                        // away, can't be taken for this one.
                        return s.kind == c && s.color == spot.color &&
                               std::hypot(s.centre.x - at.x, s.centre.y - at.y) < 0.4f * cell &&
                               s.size > 0.2f * cell && s.size < 1.1f * cell;
                    });
                ASSERT_NE(mark, recorder.shapes.end()) << "colour " << c << " " << spot.what;
                if (c == ShapeRecorder::kTriangle) {
                    // Sorted as a copy, leaving the recorded shape untouched. Since y grows
                    // downwards, the apex comes first and the two base corners follow at nearly
                    // equal height.
                    std::vector<Vec2> p = mark->points;
                    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.y < b.y; });
                    EXPECT_LT(p[0].y, p[1].y - 0.1f * cell) << spot.what << ": apex on top";
                    EXPECT_NEAR(p[1].y, p[2].y, 0.5f) << spot.what << ": level base";
                }
            }
        }
    }
}

}  // namespace
