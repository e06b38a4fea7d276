#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/match_model.h"
#include "engine/geometry.h"
#include "engine/node.h"

namespace engine {
class Button;
}

namespace core {

class TokenNode;

constexpr float kYardTokenSize = 110;

// One token on the board: the place the screen shows (Index with the picture attached to a
// square, which during a walk or a capture runs ahead of or behind the match model) and its
// picture.
class Player : public TokenState {
  public:
    int PlayerID = 0;
    engine::Vec2 StartPos;  // its slot in the yard container, recorded at creation
    int MyOwnID = 0;
    engine::Node* Parent = nullptr;  // the yard container
    TokenNode* view = nullptr;

    // Back to the yard: re-parented, animated to its slot over 0.1 s, Index -1.
    void SetMeAsStart();
    void ActiveMe();
    void DeActiveMe();
    void ActivetOfOther();
    void DeActivetOfOther();
    void DisableToken();
};

// One board position and the tokens standing on it, in order of arrival.
class GridElement {
  public:
    bool CheckPoint = false;
    std::vector<Player*> Players;
    engine::Node* node = nullptr;  // the square's container in the board layer

    // Centre of the square in the board layer's coordinates.
    engine::Vec2 Center() const;
};

// One seat's record, created with the board and never replaced. Its rule fields are views of
// the match model's seat.
struct GameElements {
    explicit GameElements(SeatState& seat)
        : ISAvailable(seat.ISAvailable), Life(seat.Life), ISWin(seat.ISWin) {}
    std::array<core::Player, kTokensPerSeat> Player;
    std::array<GridElement*, kPathLength> Way{};
    bool& ISAvailable;
    int& Life;
    engine::Button* Dice = nullptr;
    bool& ISWin;
    engine::Node* EmojiPos = nullptr;
};

// The art of one colour. Pictures are sprite names; `tint` is what the code-drawn art uses.
struct PlayerColor {
    std::string PlayerCoucki;
    std::string PlayerBG;
    std::string PlayerTimerBg;
    std::string PlayerRing;
    std::string PlayerBoard;
    std::array<std::string, 6> DiceVal;
    std::array<std::string, 6> DiceAni;
    std::string DiceDefault;
    engine::Color Playernamecolor;
    engine::Color tint;
    int colorIndex = 0;

    // The four colours in colour order: green, yellow, blue, red.
    static std::vector<PlayerColor> Defaults();
};

// The four token pictures of one seat position.
struct PlayerImage {
    std::array<TokenNode*, kTokensPerSeat> image{};
};

// Layout of the tokens that share a square.
class SetChild {
  public:
    // Offset of a token's centre from the square's centre (y up, as the templates are drawn),
    // and its size.
    struct Slot {
        engine::Vec2 offset;
        float size;
    };
    explicit SetChild(float cellSize);

    std::vector<Slot> OnePlayer, TwoPlayer, ThreePlayer, FourPlayer;
    void SetGridChild(GridElement& square) const;
    float SingleSize() const { return OnePlayer[0].size; }
};

// The board of one match: 52 shared loop squares, each seat's home column and home square, the
// four seat records with their tokens, and the rules that look at squares.
class Board {
  public:
    // Builds the squares, yards and tokens as nodes under `layer`, which spans the board; the
    // seat records show the seats of `model`.
    Board(engine::Node& layer, float cellSize, MatchModel& model);
    // The same with seat records of the board's own, for a controller that keeps the seats'
    // rule fields itself.
    Board(engine::Node& layer, float cellSize);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Seat records by seat position (online play rotates this list).
    std::vector<GameElements*> Game;
    SetChild setChild;
    engine::Node* TopUI = nullptr;
    float CellSize() const { return cellSize_; }

    // Whether a token of `seat` arriving on `square` would capture.
    bool IsCanKill(int seat, const GridElement& square) const;
    // Position in the square's list of the token a token of `seat` captures there; -1 if none.
    int RemoveIndex(const GridElement& square, int seat) const;

    GridElement& LoopSquare(int g) { return *loop_[static_cast<size_t>(g)]; }
    Player& Token(int seat, int k) {
        return Game[static_cast<size_t>(seat)]->Player[static_cast<size_t>(k)];
    }
    // Every square: the loop first, then each seat's home column and home square.
    const std::vector<std::unique_ptr<GridElement>>& Squares() const { return squares_; }
    engine::Node& Layer() { return layer_; }

  private:
    void Build(std::array<SeatState, kSeats>& seats);
    GridElement* MakeSquare(const std::string& name, engine::Vec2 cellCentre, bool checkPoint);

    engine::Node& layer_;
    float cellSize_;
    std::array<SeatState, kSeats> ownSeats_;
    std::vector<std::unique_ptr<GameElements>> seats_;
    std::vector<std::unique_ptr<GridElement>> squares_;
    std::vector<GridElement*> loop_;
};

// Moves a node to another parent, keeping where it is on screen.
void Reparent(engine::Node& node, engine::Node& newParent);

}  // namespace core
