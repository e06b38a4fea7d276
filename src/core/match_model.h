#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/dice_source.h"
#include "core/match_event.h"

namespace core {

constexpr int kSeats = 4;
constexpr int kTokensPerSeat = 4;
constexpr int kPathLength = 57;
constexpr int kLastLoopIndex = 50;
constexpr int kHomeIndex = 56;
constexpr int kSharedLoopSquares = 52;
constexpr int MAXLIFE = 3;
constexpr size_t kMaxHeldValues = 3;

// The check-point rule: no capture on start squares, the squares eight past them, and anything
// beyond the shared loop. A negative index (the yard) is not a check point.
bool ISAtCheckPoint(int pathIndex);
// The shared loop square (0-51, 0 = seat 0's start square) under a seat's path index 0-50; -1
// for the yard, the home column and the home square, which no other seat shares.
int LoopSquareOf(int seat, int pathIndex);
// The seat whose token a token of `mover` captures on a square where `tokensBySeat` tokens of
// each seat stand: among the other seats with exactly one token there, the highest; -1 if none.
// Two tokens of one seat protect each other. The check-point rule is the caller's.
int CapturedSeat(const std::array<int, kSeats>& tokensBySeat, int mover);
// -1 if `values` holds both 6 and 1; else 6 if it holds a 6; else 1 if it holds a 1; else -1.
int GetSixOrOne(const std::vector<int>& values);

// A token's place on its own seat's path.
struct TokenState {
    int Index = -1;  // -1 in the yard, else the path index 0-56
    bool IsActive = false;
    bool IsFinished = false;

    // Whether the token may move that many squares now: never once finished; from the yard only
    // with a 1 or a 6; on the path only with an exact count to 56 at most.
    bool IsWalk(int value) const;
};

struct SeatState {
    std::array<TokenState, kTokensPerSeat> Player;
    bool ISAvailable = false;  // takes part and has not been retired (or left)
    int Life = MAXLIFE;        // timeouts it may still absorb
    bool ISWin = false;        // all four tokens home

    bool AllInYard() const;
};

struct TokenRef {
    int seat = -1;
    int token = -1;
    bool operator==(const TokenRef&) const = default;
};

// A (token, held value) pair the seat may play.
struct LegalMove {
    int token = -1;
    size_t valueIndex = 0;  // into DiceArray
    int value = 0;
    bool operator==(const LegalMove&) const = default;
};

// What a move changed.
struct MoveResult {
    bool moved = false;  // false: the token may not walk that value, nothing changed
    int seat = -1;
    int token = -1;
    int value = 0;
    int from = -1;  // -1: the token left its yard for its start square
    int to = -1;
    std::optional<TokenRef> captured;
    int capturedFrom = -1;  // the victim's path index before it went back to its yard
    bool home = false;      // the token reached square 56
};

// What a throw means for the seat's rolling phase: the same rule for a person and the computer.
enum class ThrowOutcome {
    RollAgain,   // a first or second six: the seat throws once more
    ThreeSixes,  // the third six: the turn is forfeited
    Play,        // done rolling: the held values are to be played
};

// The rules state of one match and the operations on it, with no widgets, no clock and no
// engine. The offline controller animates it and turns taps into calls on it; the online
// controller applies what the server reports through the Reported/Set operations, without
// touching the model's dice. Each change is reported as a MatchEvent to the listener and folded
// into the match's signature.
class MatchModel {
  public:
    // `noOfPlayer` 4 plays all four seats; any other value seats 0 and 2 (offline) - an online
    // table marks its seats itself with SetSeatPlaying.
    explicit MatchModel(int noOfPlayer = 2, DiceSource dice = DiceSource{});

    // Rules state, by the names the match screens use. Token places change only through the
    // operations below, which keep the index of the shared squares that captures consult.
    std::array<SeatState, kSeats> Game;
    int CurrentTurn = 2;
    std::vector<int> DiceArray;  // held values of the running turn, in throw order, at most 3
    int DICECOUNTER = 0;         // throws made in the running turn
    int DiceValue = 0;           // the latest throw while the seat is still rolling, else 0
    int SpecialMove = 0;         // bonus turns owed to the current seat
    std::vector<int> Winner;     // seats in the order they finished, then any listed at the end

    int NoOfPlayer() const { return noOfPlayer_; }
    const TokenState& Token(int seat, int token) const {
        return Game[Seat(seat)].Player[Tok(token)];
    }
    DiceSource& Dice() { return dice_; }
    bool IsOver() const { return over_; }
    int TurnCount() const { return turns_; }
    uint64_t Signature() const { return signature_.Value(); }
    // Receives every event as it is made (the trace, a test).
    void SetListener(std::function<void(const MatchEvent&)> listener) {
        listener_ = std::move(listener);
    }

    // Start: every seat's lives to MAXLIFE, the seats that take part marked available.
    void StartMatch();
    void SetSeatPlaying(int seat, bool playing);

    // Turn order. NexTurn picks the seat of the next turn (the same seat for a roll after a six or
    // a bonus turn) and answers whether the turn passed to another seat; BeginTurn does that and
    // counts the turn.
    bool NexTurn();
    bool BeginTurn();
    // Records seats whose home square holds all four tokens and decides whether the match is over
    // (one winner; or one seat retired, seats 0 and 2 listed when still available).
    bool WinCheck();
    int LeftCount() const;

    // Throws. Throw draws from the model's dice; RecordThrow applies a value thrown elsewhere.
    ThrowOutcome Throw(int seat);
    ThrowOutcome RecordThrow(int seat, int value);
    // After three sixes: the held values go, nothing moves.
    void ForfeitThrows(int seat);
    // A fresh rolling phase (the computer's throw sequence starts with it).
    void ResetThrows();

    // Legal moves of a seat's tokens.
    std::vector<int> MovableTokens(int seat, int value) const;
    // Tokens that may walk at least one of the values, each once, in token order.
    std::vector<int> MovableTokens(int seat, const std::vector<int>& values) const;
    // Every (token, held value) pair, tokens first, values in held order.
    std::vector<LegalMove> LegalMoves(int seat) const;
    bool AnyHeldValueWalkable(int seat) const;
    int GetSixOrOne() const { return core::GetSixOrOne(DiceArray); }
    // Removes one occurrence of a held value; false when it is not held.
    bool SpendValue(int value);

    // Captures as the board decides them offline, for a token of `seat` arriving on its own path
    // index: the forecast (whether it would capture) and the victim.
    bool IsCanKill(int seat, int pathIndex) const;
    std::optional<TokenRef> CaptureVictim(int seat, int pathIndex) const;

    // An offline move: enters the token (a 1 or a 6 from the yard, to its start square) or walks
    // it; captures a lone opposing token on the landing square when it is no check point, sending
    // it to its yard; a capture and a token home each owe the seat a bonus turn.
    MoveResult ApplyMove(int seat, int token, int value);

    // A timeout or a skip: a life lost, or the seat retired with none left; held values and
    // bonuses cleared. Answers whether the seat was retired.
    bool TimeoutOrSkip(int seat, bool skip);
    void Retire(int seat);

    // What a server reports. A move walks the token (or enters it) and marks it finished on 56,
    // nothing more: captures, lives and places come as their own reports.
    MoveResult ApplyReportedMove(int seat, int token, int value);
    void SendToYard(int seat, int token);
    // Lost a life (answers the lives left).
    int LoseLife(int seat);
    void SetLife(int seat, int life);
    // The seat has brought all its tokens home: listed in Winner once.
    void MarkFinished(int seat);
    // Resynchronisation: a token's square as the server has it (-1 yard, 56 home). False, and
    // nothing changed, for an index outside -1..56 or a seat or token out of range.
    bool SetToken(int seat, int token, int index);
    bool SetTokens(int seat, const std::array<int, kTokensPerSeat>& indices);

  private:
    static size_t Seat(int seat) { return static_cast<size_t>(seat); }
    static size_t Tok(int token) { return static_cast<size_t>(token); }
    // Moves a token, keeping the index of the shared squares.
    void Place(int seat, int token, TokenState to);
    MoveResult Walk(int seat, int token, int value);
    template <typename... Fields>
    void Emit(MatchEvent::Kind kind, Fields... fields) {
        MatchEvent e;
        e.kind = kind;
        e.fields = {static_cast<int32_t>(fields)...};
        e.count = static_cast<int>(sizeof...(fields));
        Publish(e);
    }
    void Publish(const MatchEvent& event);

    // Tokens of each seat on each shared loop square.
    std::array<std::array<int8_t, kSeats>, kSharedLoopSquares> onLoop_{};
    int noOfPlayer_;
    DiceSource dice_;
    bool over_ = false;
    int turns_ = 0;
    MatchSignature signature_;
    std::function<void(const MatchEvent&)> listener_;
};

}  // namespace core
