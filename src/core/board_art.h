#pragma once

#include "engine/geometry.h"

namespace engine {
class Painter;
}

namespace core {

// Draws the board picture in its own coordinates (`size`, cells of `cell`): the four yards, the
// shared loop with its start and star squares, the home columns and the home triangles, colour
// c at screen corner c. The match screens turn it so the local colour faces the player.
void DrawBoardArt(engine::Painter& painter, engine::Vec2 size, float cell);

}  // namespace core
