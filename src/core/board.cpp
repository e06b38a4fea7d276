/*
 * Builds the nodes and records of one board, moves token pictures between its containers, arranges
 * tokens that share a square, and finds captures. Build creates the loop squares first, then each
 * seat's record, whose Way points into that shared loop, so different seats' tokens meet on the
 * same GridElement. Two views of a square must stay in step: the pictures are the children of its
 * node, and the owners come from its Players list. Layout reads both, captures read only Players,
 * and moving a picture with Reparent leaves Players untouched.
 */
#include "core/board.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/board_geometry.h"
#include "core/token_node.h"

namespace core {

// Leaves the Players list of the square being left alone, so the caller has to take the token out
// of it. The state is reset even when there is no picture.
void Player::SetMeAsStart() {
    if (view != nullptr && Parent != nullptr) {
        // Must come before the glide, because StartPos is in the yard's coordinates.
        Reparent(*view, *Parent);
        view->Glide(StartPos, 0.1);
    }
    Index = -1;
    IsActive = false;
}

void Player::ActiveMe() {
    if (view != nullptr) {
        view->tappable = true;
        view->highlighted = true;
    }
}

void Player::DeActiveMe() {
    if (view != nullptr) {
        view->tappable = false;
        view->highlighted = false;
        view->SetScale({1, 1});
    }
}

// Lights the token without making it tappable, unlike ActiveMe.
void Player::ActivetOfOther() {
    if (view != nullptr) {
        view->highlighted = true;
    }
}

void Player::DeActivetOfOther() {
    if (view != nullptr) {
        view->highlighted = false;
        view->SetScale({1, 1});
    }
}

// Stops taps but keeps the highlight and scale as they are.
void Player::DisableToken() {
    if (view != nullptr) {
        view->tappable = false;
    }
}

engine::Vec2 GridElement::Center() const {
    engine::Vec2 p = node->Position();
    engine::Vec2 s = node->Size();
    return {p.x + s.x / 2, p.y + s.y / 2};
}

void Reparent(engine::Node& node, engine::Node& newParent) {
    engine::Node* old = node.Parent();
    // Returns before anything is reset, so running tweens and the stack count survive a move to
    // the same parent.
    if (old == &newParent) {
        return;
    }
    if (old == nullptr) {
        return;
    }
    // The new position is worked out while the node is still attached, since it needs the old
    // parent's transform.
    engine::Vec2 local = node.Position();
    engine::Vec2 moved;
    // For example, local (10, 10) in a square at (432, 936) becomes (10, 82) in one at (432, 864).
    if (old->Parent() == newParent.Parent() && old->Rotation() == 0 && newParent.Rotation() == 0 &&
        old->Scale() == engine::Vec2{1, 1} && newParent.Scale() == engine::Vec2{1, 1}) {
        // Siblings (squares, yards and the moving layer of one board): a translation.
        moved = local + old->Position() - newParent.Position();
    } else {
        // Otherwise the point goes through world coordinates. Only the position is converted; the
        // node keeps its own local scale and rotation.
        engine::Transform2D inverse;
        newParent.WorldTransform().Invert(inverse);
        moved = inverse.Apply(old->WorldTransform().Apply(local));
    }
    if (auto* token = dynamic_cast<TokenNode*>(&node)) {
        // The new parent's arrangement gives it its count again.
        token->stackCount = 0;
    }
    // Detach hands over ownership, so the node stays alive in `held` until the new parent takes
    // it.
    std::unique_ptr<engine::Node> held = old->Detach(&node);
    // A tween left running would still work in the old parent's coordinates.
    node.KillTweens();
    node.SetPosition(moved);
    newParent.AddChild(std::move(held));
}

SetChild::SetChild(float cellSize) {
    // The templates are written for a cell of 72 and scaled from there. Two tokens of 58 at -12
    // and 12 span -41 to 41, so each reaches 5 past the cell's edge at 36.
    float u = cellSize / 72.0f;
    auto slot = [u](float x, float y, float size) { return Slot{{x * u, y * u}, size * u}; };
    // As large as the square alone; shared, as large as the slots allow with a little overlap.
    OnePlayer = {slot(0, 0, 72)};
    TwoPlayer = {slot(-12, 0, 58), slot(12, 0, 58)};
    ThreePlayer = {slot(-14, 10, 50), slot(14, 10, 50), slot(0, -12, 50)};
    FourPlayer = {slot(-15, 15, 46), slot(15, 15, 46), slot(-15, -15, 46), slot(15, -15, 46)};
}

namespace {
// Matches by picture to get the seat position from Players; a picture not listed there falls back
// to the seat it was created with.
int OwnerOf(const GridElement& square, const TokenNode& token) {
    for (const Player* p : square.Players) {
        if (p->view == &token) {
            return p->PlayerID;
        }
    }
    return token.seat;
}

// The last of each owner's tokens to arrive is drawn over the others of that owner and carries
// their count.
void CountStacks(const GridElement& square, const std::vector<TokenNode*>& tokens) {
    std::array<int, kSeats> count{};
    std::array<TokenNode*, kSeats> top{};
    for (TokenNode* token : tokens) {
        // Clears every token first, so one that used to be on top loses its old number. Owners 0,
        // 1, 0 give the third token a count of 2 and leave the others at 0.
        token->stackCount = 0;
        auto owner = static_cast<size_t>(std::clamp(OwnerOf(square, *token), 0, kSeats - 1));
        ++count[owner];
        top[owner] = token;
    }
    for (size_t s = 0; s < kSeats; ++s) {
        if (top[s] != nullptr && count[s] > 1) {
            top[s]->stackCount = count[s];
        }
    }
}
}  // namespace

// Child order of the square's node is taken as order of arrival, so call this after the pictures
// have been attached or removed.
void SetChild::SetGridChild(GridElement& square) const {
    std::vector<TokenNode*> tokens;
    for (const auto& child : square.node->Children()) {
        if (auto* token = dynamic_cast<TokenNode*>(child.get())) {
            tokens.push_back(token);
        }
    }
    engine::Vec2 centre = square.node->Size() * 0.5f;
    auto place = [&](TokenNode& token, engine::Vec2 offset, float size) {
        // A glide still under way would move the token off the slot it is given here.
        token.StopGlide();
        token.SetSize({size, size});
        // Offsets have y up and nodes y down, hence the minus. In a cell of 72, offset (-12, 0)
        // with size 58 puts the top-left at (-5, 7).
        token.SetPosition({centre.x + offset.x - size / 2, centre.y - offset.y - size / 2});
    };
    size_t n = tokens.size();
    if (n == 0) {
        return;
    }
    CountStacks(square, tokens);
    if (n <= 4) {
        // The template for n tokens has exactly n slots, so k stays in range.
        const std::vector<Slot>* table[] = {&OnePlayer, &TwoPlayer, &ThreePlayer, &FourPlayer};
        for (size_t k = 0; k < n; ++k) {
            const Slot& s = (*table[n - 1])[k];
            place(*tokens[k], s.offset, s.size);
        }
        return;
    }
    // Five or more: one column per owner, stacked from the last arrival. The owner is the seat
    // position (PlayerID), which a rotated seat list may set apart from the seat drawn.
    std::array<int, kSeats> seen{};
    // Counts down from n - 1 to 0 without the unsigned index wrapping. Seat 0's latest token gets
    // y 21, the one before it 26, then 31, each higher on screen.
    for (size_t k = n; k-- > 0;) {
        int seat = std::clamp(OwnerOf(square, *tokens[k]), 0, kSeats - 1);
        const Slot& s = FourPlayer[static_cast<size_t>(seat)];
        float base = seat < 2 ? 21.0f : -21.0f;
        float y = base + 5.0f * static_cast<float>(seen[static_cast<size_t>(seat)]++);
        place(*tokens[k], {s.offset.x, y}, s.size);
    }
}

// The seat records hold references into `model`, so it must outlive the board.
Board::Board(engine::Node& layer, float cellSize, MatchModel& model)
    : setChild(cellSize), layer_(layer), cellSize_(cellSize) {
    Build(model.Game);
}

Board::Board(engine::Node& layer, float cellSize)
    : setChild(cellSize), layer_(layer), cellSize_(cellSize) {
    Build(ownSeats_);
}

void Board::Build(std::array<SeatState, kSeats>& seats) {
    float cellSize = cellSize_;
    for (int g = 0; g < geometry::kLoopSquares; ++g) {
        // Seats' indices of one loop square differ by multiples of 13, so g mod 13 decides.
        loop_.push_back(MakeSquare("Square_" + std::to_string(g), geometry::LoopCell(g),
                                   ISAtCheckPoint(g % 13)));
    }
    for (int s = 0; s < kSeats; ++s) {
        auto seat = std::make_unique<GameElements>(seats[static_cast<size_t>(s)]);
        for (int i = 0; i <= kLastLoopIndex; ++i) {
            // Seat 1's index 0 is loop square 13, and seat 3's index 50 wraps from 89 to 37. A
            // seat's path turns off before the last loop square, so seat 0 never enters square 51.
            seat->Way[static_cast<size_t>(i)] =
                loop_[static_cast<size_t>(geometry::LoopNumber(s, i))];
        }
        for (int i = 0; i < 5; ++i) {
            seat->Way[static_cast<size_t>(51 + i)] =
                MakeSquare("Home_" + std::to_string(s) + "_" + std::to_string(i),
                           geometry::HomeColumnCell(s, i), true);
        }
        seat->Way[kHomeIndex] =
            MakeSquare("HomeSquare_" + std::to_string(s), geometry::HomeSquare(s), true);

        engine::Vec2 corner = geometry::YardCorner(s);
        auto* yard = layer_.Add<engine::Node>("Yard_" + std::to_string(s));
        yard->SetRect({corner.x * cellSize, corner.y * cellSize, 6 * cellSize, 6 * cellSize});
        for (int k = 0; k < kTokensPerSeat; ++k) {
            Player& p = seat->Player[static_cast<size_t>(k)];
            p.MyOwnID = k;
            p.PlayerID = s;
            p.Parent = yard;
            engine::Vec2 slot = geometry::YardSlot(s, k);
            // Relative to the yard, from slot centre to top-left. With cells of 72, seat 0's token
            // 0 gets 1.9 * 72 - 55 = 81.8 on both axes.
            p.StartPos = {(slot.x - corner.x) * cellSize - kYardTokenSize / 2,
                          (slot.y - corner.y) * cellSize - kYardTokenSize / 2};
            p.view =
                yard->Add<TokenNode>("Token_" + std::to_string(s) + "_" + std::to_string(k), s, k);
            p.view->SetRect({p.StartPos.x, p.StartPos.y, kYardTokenSize, kYardTokenSize});
        }
        // seats_ owns the records and Game only points at them, so reordering Game moves no record
        // and pointers to its tokens stay valid.
        seats_.push_back(std::move(seat));
        Game.push_back(seats_.back().get());
    }
    TopUI = layer_.Add<engine::Node>("TopUI");
    TopUI->SetSize(layer_.Size());
}

GridElement* Board::MakeSquare(const std::string& name, engine::Vec2 cellCentre, bool checkPoint) {
    auto square = std::make_unique<GridElement>();
    square->CheckPoint = checkPoint;
    square->node = layer_.Add<engine::Node>(name);
    square->node->SetRect({(cellCentre.x - 0.5f) * cellSize_, (cellCentre.y - 0.5f) * cellSize_,
                           cellSize_, cellSize_});
    // Squares are held by pointer, so the address returned survives growth of the vector. The node
    // itself belongs to the layer.
    squares_.push_back(std::move(square));
    return squares_.back().get();
}

namespace {
std::array<int, kSeats> CountBySeat(const GridElement& square) {
    std::array<int, kSeats> counts{};
    for (const Player* p : square.Players) {
        ++counts[static_cast<size_t>(std::clamp(p->PlayerID, 0, kSeats - 1))];
    }
    return counts;
}
}  // namespace

bool Board::IsCanKill(int seat, const GridElement& square) const {
    // Nothing is captured on a checkpoint, whoever stands there.
    if (square.CheckPoint || square.Players.empty()) {
        return false;
    }
    int victimSeat = CapturedSeat(CountBySeat(square), seat);
    if (victimSeat >= 0) {
        spdlog::debug("Found {}", victimSeat);
    }
    return victimSeat >= 0;
}

// Does not look at CheckPoint, so ask IsCanKill first. The result is the victim's earliest arrival
// and holds only until Players changes.
int Board::RemoveIndex(const GridElement& square, int seat) const {
    int victimSeat = CapturedSeat(CountBySeat(square), seat);
    if (victimSeat < 0) {
        return -1;
    }
    for (size_t i = 0; i < square.Players.size(); ++i) {
        if (square.Players[i]->PlayerID == victimSeat) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<PlayerColor> PlayerColor::Defaults() {
    // Names and tints are paired by index and must keep the same order.
    const char* names[] = {"green", "yellow", "blue", "red"};
    const engine::Color tints[] = {
        {46, 160, 67, 255}, {240, 190, 30, 255}, {40, 110, 220, 255}, {215, 50, 50, 255}};
    std::vector<PlayerColor> colors;
    for (int c = 0; c < kSeats; ++c) {
        PlayerColor pc;
        std::string n = names[c];
        pc.PlayerCoucki = n + "_token";
        pc.PlayerBG = n + "_panel";
        pc.PlayerTimerBg = n + "_timer";
        pc.PlayerRing = n + "_ring";
        pc.PlayerBoard = n + "_board";
        for (int f = 0; f < 6; ++f) {
            // Faces count from 1 and the array from 0, so DiceVal[0] of the first colour is
            // "green_dice_1".
            pc.DiceVal[static_cast<size_t>(f)] = n + "_dice_" + std::to_string(f + 1);
            pc.DiceAni[static_cast<size_t>(f)] = n + "_roll_" + std::to_string(f + 1);
        }
        pc.DiceDefault = n + "_dice";
        pc.tint = tints[c];
        pc.Playernamecolor = tints[c];
        pc.colorIndex = c;
        colors.push_back(std::move(pc));
    }
    return colors;
}

}  // namespace core
