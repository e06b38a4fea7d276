#pragma once

#include "engine/geometry.h"

namespace core {

// Where everything sits on the 15 x 15 board, in cell units (column, row; y grows downwards).
// Seat 0 plays from the bottom-left yard; the seats follow clockwise (1 top-left, 2 top-right,
// 3 bottom-right), and so does the direction of travel. Seat s's data is seat 0's turned by
// s quarter turns about the centre, so the paths share the loop at offsets of 13.
namespace geometry {

constexpr int kCells = 15;
constexpr int kLoopSquares = 52;

// The loop square of loop number g (0 = seat 0's start square, counting in travel order).
engine::Vec2 LoopCell(int g);
// The loop number of path index i (0-50) of a seat.
int LoopNumber(int seat, int pathIndex);
// Centre of home-column square i (0-4, path indices 51-55) of a seat.
engine::Vec2 HomeColumnCell(int seat, int i);
// Centre of a seat's home square (path index 56), inside the home triangle.
engine::Vec2 HomeSquare(int seat);
// Centre of a token's slot in its seat's yard.
engine::Vec2 YardSlot(int seat, int token);
// Top-left cell of a seat's 6 x 6 yard.
engine::Vec2 YardCorner(int seat);
// A point (in cell units, centre-based) turned by quarter turns clockwise about the board centre.
engine::Vec2 Turn(engine::Vec2 p, int quarterTurns);

}  // namespace geometry
}  // namespace core
