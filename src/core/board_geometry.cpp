#include "core/board_geometry.h"

#include <array>

namespace core::geometry {

namespace {
// Seat 0's quarter of the loop: up the left column of the bottom arm, along the lower row of the
// left arm, its end square and the first square of the upper row. Cell centres.
constexpr std::array<engine::Vec2, 13> kQuarter = {{{6.5f, 13.5f},
                                                    {6.5f, 12.5f},
                                                    {6.5f, 11.5f},
                                                    {6.5f, 10.5f},
                                                    {6.5f, 9.5f},
                                                    {5.5f, 8.5f},
                                                    {4.5f, 8.5f},
                                                    {3.5f, 8.5f},
                                                    {2.5f, 8.5f},
                                                    {1.5f, 8.5f},
                                                    {0.5f, 8.5f},
                                                    {0.5f, 7.5f},
                                                    {0.5f, 6.5f}}};

int Wrap(int v, int m) {
    return ((v % m) + m) % m;
}
}  // namespace

engine::Vec2 Turn(engine::Vec2 p, int quarterTurns) {
    // Clockwise on screen (y down): (x, y) about the centre goes to (-y, x).
    constexpr float c = kCells / 2.0f;
    float x = p.x - c;
    float y = p.y - c;
    for (int i = 0; i < Wrap(quarterTurns, 4); ++i) {
        float nx = -y;
        float ny = x;
        x = nx;
        y = ny;
    }
    return {x + c, y + c};
}

engine::Vec2 LoopCell(int g) {
    g = Wrap(g, kLoopSquares);
    return Turn(kQuarter[static_cast<size_t>(g % 13)], g / 13);
}

int LoopNumber(int seat, int pathIndex) {
    return Wrap(pathIndex + 13 * seat, kLoopSquares);
}

engine::Vec2 HomeColumnCell(int seat, int i) {
    return Turn({7.5f, 13.5f - static_cast<float>(i)}, seat);
}

engine::Vec2 HomeSquare(int seat) {
    return Turn({7.5f, 8.25f}, seat);
}

engine::Vec2 YardCorner(int seat) {
    // The corner cell turned, then back to the top-left of the turned 6 x 6 block.
    engine::Vec2 centre = Turn({3.0f, 12.0f}, seat);
    return {centre.x - 3.0f, centre.y - 3.0f};
}

engine::Vec2 YardSlot(int seat, int token) {
    engine::Vec2 corner = YardCorner(seat);
    float dx = (token % 2 == 0) ? 1.9f : 4.1f;
    float dy = (token < 2) ? 1.9f : 4.1f;
    return {corner.x + dx, corner.y + dy};
}

}  // namespace core::geometry
