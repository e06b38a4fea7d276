#pragma once

#include "engine/geometry.h"

namespace engine {
class Painter;
}

namespace core {

// Draws the board picture in its own coordinates (`size`, cells of `cell`): the four yards, the
// shared loop with its start and star squares, the home columns and the home triangles, colour
// c at screen corner c. Each colour's yard, start square, home column and home triangle carry
// its shape mark (the tokens' marks), so colour is never the only cue. The match screens turn
// the picture so the local colour faces the player; `markTurns` quarter turns clockwise keep
// the marks upright under that turn.
void DrawBoardArt(engine::Painter& painter, engine::Vec2 size, float cell, int markTurns = 0);

}  // namespace core
