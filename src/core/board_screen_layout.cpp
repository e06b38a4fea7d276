#include "core/board_screen_layout.h"

#include <algorithm>
#include <string>

#include "core/board.h"
#include "engine/engine.h"

namespace core {

namespace {

constexpr float kBoard = 1080;
// Seat panels beside the board, at this scale (two of them side by side in the right column).
constexpr float kPanelScale = 0.8f;

// What a screen-wide layer keeps clear at the canvas's top and bottom when it must move.
constexpr float kMargin = 10;

// Puts a node's scaled top-left at `at` (it scales about its pivot).
void PlaceScaled(engine::Node& node, engine::Vec2 at, float scale) {
    engine::Vec2 pivot{node.Pivot().x * node.Size().x, node.Pivot().y * node.Size().y};
    node.SetScale({scale, scale});
    node.SetPosition({at.x - pivot.x * (1 - scale), at.y - pivot.y * (1 - scale)});
}

// Moves what a screen-wide layer holds (a dialog's card, the wait for players) from the portrait
// frame onto the canvas: centred across, and up or down as little as keeps it all on the canvas;
// a layer taller than the canvas is scaled down to fit it.
void CentreOnCanvas(engine::Node& layer, engine::Vec2 canvas) {
    const auto& parts = layer.Children();
    if (parts.empty()) {
        return;
    }
    float top = parts.front()->Position().y, bottom = top;
    for (const auto& part : parts) {
        top = std::min(top, part->Position().y);
        bottom = std::max(bottom, part->Position().y + part->Size().y);
    }
    float height = bottom - top;
    float room = canvas.y - 2 * kMargin;
    if (height <= room) {
        float shiftY = (canvas.y - engine::Engine::kDesignHeight) / 2;
        float moved = std::clamp(top + shiftY, kMargin, canvas.y - kMargin - height) - top;
        engine::Vec2 shift{(canvas.x - engine::Engine::kDesignWidth) / 2, moved};
        for (const auto& part : parts) {
            part->SetPosition(part->Position() + shift);
        }
        return;
    }
    float scale = room / height;
    engine::Vec2 from{engine::Engine::kDesignWidth / 2, (top + bottom) / 2};
    for (const auto& part : parts) {
        engine::Vec2 p = part->Position();
        PlaceScaled(*part,
                    {canvas.x / 2 + (p.x - from.x) * scale, canvas.y / 2 + (p.y - from.y) * scale},
                    scale);
    }
}

}  // namespace

BoardScreenLayout::BoardScreenLayout(engine::Node& screen) : screen_(screen.Weak()) {}

engine::Node* BoardScreenLayout::Part(const char* name) const {
    engine::Node* screen = engine::Node::Lock(screen_);
    if (screen == nullptr) {
        return nullptr;
    }
    for (const auto& child : screen->Children()) {
        if (child->Name() == name) {
            return child.get();
        }
    }
    return nullptr;
}

void BoardScreenLayout::Keep(engine::Node* node) {
    if (node != nullptr) {
        portrait_.push_back({node->Weak(), node->Position(), node->Size(), node->Scale()});
    }
}

void BoardScreenLayout::Restore() {
    for (const Kept& kept : portrait_) {
        if (engine::Node* node = engine::Node::Lock(kept.node)) {
            node->SetPosition(kept.position);
            node->SetSize(kept.size);
            node->SetScale(kept.scale);
        }
    }
}

void BoardScreenLayout::Apply(engine::Vec2 canvas) {
    engine::Node* screen = engine::Node::Lock(screen_);
    if (screen == nullptr) {
        return;
    }
    if (!kept_) {
        kept_ = true;
        Keep(screen);
        for (const auto& child : screen->Children()) {
            Keep(child.get());
            // Screen-wide dialogs: their cards move with the canvas.
            if (child->Size() == screen->Size()) {
                for (const auto& card : child->Children()) {
                    Keep(card.get());
                }
            }
        }
    }
    Restore();
    if (canvas.x <= canvas.y) {
        engine::Engine::FitPortrait(*screen, canvas);
        return;
    }
    engine::Vec2 portrait{engine::Engine::kDesignWidth, engine::Engine::kDesignHeight};
    screen->SetScale({1, 1});
    screen->SetPosition({0, 0});
    screen->SetSize(canvas);
    for (const auto& child : screen->Children()) {
        if (child->Size() == portrait) {
            child->SetSize(canvas);
            CentreOnCanvas(*child, canvas);
        }
    }
    float boardTop = (canvas.y - kBoard) / 2;
    for (const char* name : {"GameBoard", "BoardLayer"}) {
        if (engine::Node* part = Part(name)) {
            part->SetPosition({0, boardTop});
        }
    }
    // The right-hand column: seats 1 and 2 at the top, 0 and 3 at the bottom, as on the board.
    float column = kBoard, width = canvas.x - kBoard;
    for (int seat = 0; seat < kSeats; ++seat) {
        engine::Node* panel = Part(("PlayerUI_" + std::to_string(seat)).c_str());
        if (panel == nullptr) {
            continue;
        }
        engine::Vec2 size = panel->Size() * kPanelScale;
        float gap = (width - 2 * size.x) / 3;
        bool right = seat == 2 || seat == 3;
        bool top = seat == 1 || seat == 2;
        float x = column + gap + (right ? size.x + gap : 0);
        float y = top ? 130 : canvas.y - 20 - size.y;
        PlaceScaled(*panel, {x, y}, kPanelScale);
    }
    auto place = [&](const char* name, float centreX, float y) {
        if (engine::Node* part = Part(name)) {
            part->SetPosition({centreX - part->Size().x / 2, y});
        }
    };
    place("btnBack", column + width * 0.25f, 15);
    place("btnEmoji", column + width * 0.25f, 15);
    place("btnExit", column + width * 0.75f, 15);
    place("btnSkip", column + width / 2, canvas.y / 2 - 50);
    place("SkipButton", column + width / 2, canvas.y / 2 - 50);
    // An online table's code and pot: above the skip button, between the seat panels.
    if (engine::Node* info = Part("RoomInfo")) {
        place("RoomInfo", column + width / 2, canvas.y / 2 - 70 - info->Size().y);
    }
}

}  // namespace core
