/*
 * Keeps the rules state of one match and changes it step by step: throws, walks, captures, lives,
 * turn order and the end. DiceValue and SpecialMove link the steps: throws, moves and timeouts
 * write them, and NexTurn reads them to decide whether the seat stays on. Token changes here go
 * through Place, which keeps the per-square counts in onLoop_ equal to the tokens that
 * CaptureVictim looks up. Rule changes are published as events, whose order forms the signature,
 * while the plain setters (SetToken, SetTokens, SetLife, SetSeatPlaying) change state without an
 * event.
 */
#include "core/match_model.h"

#include <algorithm>
#include <cstring>

namespace core {

// The listed indices give the same answer in each seat's own numbering, because the seats start 13
// squares apart and the pattern repeats every 13. Seat 1's index 8 is loop square 21, which seat 0
// also reaches at index 21, and both are listed.
bool ISAtCheckPoint(int pathIndex) {
    switch (pathIndex) {
        case 0:
        case 8:
        case 13:
        case 21:
        case 26:
        case 34:
        case 39:
        case 47:
            return true;
        default:
            return pathIndex > kLastLoopIndex;
    }
}

int LoopSquareOf(int seat, int pathIndex) {
    if (pathIndex < 0 || pathIndex > kLastLoopIndex) {
        return -1;
    }
    // Seat 3 at path index 20 gives 20 + 39 = 59, which wraps to square 7. The largest possible
    // sum is 50 + 39 = 89, so one subtraction is enough.
    int square = pathIndex + 13 * seat;
    return square >= kSharedLoopSquares ? square - kSharedLoopSquares : square;
}

// Counts {1, 1, 0, 2} with mover 0 give seat 1: seat 3 is looked at first but its two tokens
// protect each other, and seat 0 is the mover itself.
int CapturedSeat(const std::array<int, kSeats>& tokensBySeat, int mover) {
    for (int s = kSeats - 1; s >= 0; --s) {
        if (s != mover && tokensBySeat[static_cast<size_t>(s)] == 1) {
            return s;
        }
    }
    return -1;
}

int GetSixOrOne(const std::vector<int>& values) {
    bool six = std::find(values.begin(), values.end(), 6) != values.end();
    bool one = std::find(values.begin(), values.end(), 1) != values.end();
    // The -1 for "both held" is the same answer as for "neither held", so a caller that must tell
    // them apart has to look at the values itself.
    if (six && one) {
        return -1;
    }
    return six ? 6 : (one ? 1 : -1);
}

// From index 53 a 3 lands on 56 and is allowed, while a 4 would reach 57 and is refused. In the
// yard the value only opens the way out and is not added to the index.
bool TokenState::IsWalk(int value) const {
    if (IsFinished) {
        return false;
    }
    if (IsActive) {
        return Index + value <= kHomeIndex;
    }
    return value == 1 || value == 6;
}

bool SeatState::AllInYard() const {
    return std::none_of(Player.begin(), Player.end(),
                        [](const TokenState& t) { return t.IsActive; });
}

MatchModel::MatchModel(int noOfPlayer, DiceSource dice)
    : noOfPlayer_(noOfPlayer), dice_(std::move(dice)) {}

// The signature takes the event before the listener runs, so a listener that reads Signature()
// already sees this event in it.
void MatchModel::Publish(const MatchEvent& event) {
    signature_.Add(event);
    if (listener_) {
        listener_(event);
    }
}

// Seats are unavailable until this or SetSeatPlaying marks them. Only lives and availability are
// set; token places, winners, turn count and signature stay as they are.
void MatchModel::StartMatch() {
    bool four = noOfPlayer_ == 4;
    for (int s = 0; s < kSeats; ++s) {
        Game[Seat(s)].Life = MAXLIFE;
        Game[Seat(s)].ISAvailable = four || s == 0 || s == 2;
    }
}

void MatchModel::SetSeatPlaying(int seat, bool playing) {
    if (seat >= 0 && seat < kSeats) {
        Game[Seat(seat)].ISAvailable = playing;
    }
}

bool MatchModel::NexTurn() {
    // A six with no bonus owed keeps the turn running, so DICECOUNTER and the held values must
    // survive here; otherwise a third six in a row could not be recognised.
    if (DiceValue == 6 && SpecialMove <= 0) {
        return false;
    }
    DICECOUNTER = 0;
    DiceArray.clear();
    // A bonus turn starts with a fresh throw count and no held values but keeps the seat. Each
    // call uses up one bonus, so two owed bonuses give two more turns.
    if (SpecialMove >= 1) {
        --SpecialMove;
        return false;
    }
    if (noOfPlayer_ == 4) {
        // Bounded: a match with no seat left to play is over before this is reached.
        for (int step = 0; step < kSeats; ++step) {
            CurrentTurn = (CurrentTurn + 1) % kSeats;
            const SeatState& g = Game[Seat(CurrentTurn)];
            if (g.ISAvailable && !g.ISWin) {
                break;
            }
        }
    } else {
        // Only seats 0 and 2 play here, so the turn swings 0, 2, 0. CurrentTurn starts at 2, which
        // makes seat 0 the first to play.
        CurrentTurn += 2;
        if (CurrentTurn >= 4) {
            CurrentTurn = 0;
        }
    }
    return true;
}

// The count also rises when the same seat goes on after a six or a bonus, so it counts rolling
// phases rather than changes of seat. The event is sent after the increment, so the first turn is
// number 1.
bool MatchModel::BeginTurn() {
    bool passed = NexTurn();
    ++turns_;
    Emit(MatchEvent::Turn, CurrentTurn, turns_);
    return passed;
}

// Counts the seats that are out without having won. With other than four players only seats 0 and
// 2 matter, and the answer is at most 1.
int MatchModel::LeftCount() const {
    if (noOfPlayer_ == 4) {
        return static_cast<int>(std::count_if(Game.begin(), Game.end(), [](const SeatState& g) {
            return !g.ISAvailable && !g.ISWin;
        }));
    }
    return (!Game[0].ISAvailable || !Game[2].ISAvailable) ? 1 : 0;
}

// Once the match is over the early return keeps the winner event from being published twice. The
// end is tested inside the loop, after each seat, so a call may stop before it has looked at all
// four.
bool MatchModel::WinCheck() {
    if (over_) {
        return true;
    }
    // LeftCount changes only when a seat wins, so it is counted again only then.
    int left = -1;
    for (int s = 0; s < kSeats; ++s) {
        SeatState& g = Game[Seat(s)];
        if (g.ISAvailable && !g.ISWin &&
            std::all_of(g.Player.begin(), g.Player.end(),
                        [](const TokenState& t) { return t.Index == kHomeIndex; })) {
            left = -1;
            g.ISWin = true;
            Winner.push_back(s);
            // The finishing move may have left a bonus or a six behind. Either one would make
            // NexTurn give the next turn to the seat that has just won.
            SpecialMove = 0;
            if (DiceValue == 6) {
                DiceValue = 0;
            }
        }
        bool finished = false;
        if (Winner.size() == 1) {
            finished = true;
        } else if ((left < 0 ? (left = LeftCount()) : left) == 1) {
            // Reached when one seat has dropped out. In a two-seat match where seat 0 retired,
            // only seat 2 is still available and becomes the listed winner.
            if (Game[0].ISAvailable) {
                Winner.push_back(0);
            }
            if (Game[2].ISAvailable) {
                Winner.push_back(2);
            }
            finished = true;
        }
        if (finished) {
            over_ = true;
            MatchEvent e;
            e.kind = MatchEvent::Winner;
            // Two of the six fields are kept for the count and the turn number, so at most four
            // seats are listed. Winner {2} after 37 turns is sent as 1, 2, 37 with count 3.
            size_t listed = std::min(Winner.size(), e.fields.size() - 2);
            e.fields[0] = static_cast<int>(listed);
            for (size_t i = 0; i < listed; ++i) {
                e.fields[1 + i] = Winner[i];
            }
            e.fields[1 + listed] = turns_;
            e.count = static_cast<int>(listed) + 2;
            Publish(e);
            return true;
        }
    }
    return false;
}

ThrowOutcome MatchModel::Throw(int seat) {
    return RecordThrow(seat, dice_.Roll());
}

// DICECOUNTER is raised before it is tested, so the third six in a row returns ThreeSixes. Every
// throw is added to DiceArray, including that third six, until ForfeitThrows drops them.
ThrowOutcome MatchModel::RecordThrow(int seat, int value) {
    DiceValue = value;
    DiceArray.push_back(value);
    ++DICECOUNTER;
    Emit(MatchEvent::Roll, seat, value);
    if (value != 6) {
        return ThrowOutcome::Play;
    }
    return DICECOUNTER >= 3 ? ThrowOutcome::ThreeSixes : ThrowOutcome::RollAgain;
}

void MatchModel::ForfeitThrows(int seat) {
    DiceArray.clear();
    // With the six left in DiceValue, NexTurn would let the seat roll again. DICECOUNTER stays as
    // it is until NexTurn clears it.
    DiceValue = 0;
    Emit(MatchEvent::Forfeit, seat);
}

void MatchModel::ResetThrows() {
    DiceArray.clear();
    DiceValue = 0;
    DICECOUNTER = 0;
}

std::vector<int> MatchModel::MovableTokens(int seat, int value) const {
    std::vector<int> tokens;
    for (int k = 0; k < kTokensPerSeat; ++k) {
        if (Token(seat, k).IsWalk(value)) {
            tokens.push_back(k);
        }
    }
    return tokens;
}

std::vector<int> MatchModel::MovableTokens(int seat, const std::vector<int>& values) const {
    std::vector<int> tokens;
    for (int k = 0; k < kTokensPerSeat; ++k) {
        const TokenState& t = Token(seat, k);
        if (std::any_of(values.begin(), values.end(), [&t](int v) { return t.IsWalk(v); })) {
            tokens.push_back(k);
        }
    }
    return tokens;
}

// Equal values are listed once per position: holding {6, 6} with four tokens in the yard gives
// eight moves. valueIndex is good only until DiceArray changes, since SpendValue shifts the later
// entries down.
std::vector<LegalMove> MatchModel::LegalMoves(int seat) const {
    std::vector<LegalMove> moves;
    for (int k = 0; k < kTokensPerSeat; ++k) {
        for (size_t i = 0; i < DiceArray.size(); ++i) {
            if (Token(seat, k).IsWalk(DiceArray[i])) {
                moves.push_back({k, i, DiceArray[i]});
            }
        }
    }
    return moves;
}

bool MatchModel::AnyHeldValueWalkable(int seat) const {
    for (const TokenState& t : Game[Seat(seat)].Player) {
        for (int v : DiceArray) {
            if (t.IsWalk(v)) {
                return true;
            }
        }
    }
    return false;
}

bool MatchModel::SpendValue(int value) {
    auto it = std::find(DiceArray.begin(), DiceArray.end(), value);
    if (it == DiceArray.end()) {
        return false;
    }
    DiceArray.erase(it);
    return true;
}

// The old place must be read before t is overwritten, or the count on the square being left would
// never drop. Yard and home column places have no loop square, so a walk from index 50 to 53 takes
// one count away and adds none.
void MatchModel::Place(int seat, int token, TokenState to) {
    TokenState& t = Game[Seat(seat)].Player[Tok(token)];
    if (int from = LoopSquareOf(seat, t.IsActive ? t.Index : -1); from >= 0) {
        --onLoop_[static_cast<size_t>(from)][Seat(seat)];
    }
    if (int square = LoopSquareOf(seat, to.IsActive ? to.Index : -1); square >= 0) {
        ++onLoop_[static_cast<size_t>(square)][Seat(seat)];
    }
    t = to;
}

bool MatchModel::IsCanKill(int seat, int pathIndex) const {
    return CaptureVictim(seat, pathIndex).has_value();
}

std::optional<TokenRef> MatchModel::CaptureVictim(int seat, int pathIndex) const {
    int square = LoopSquareOf(seat, pathIndex);
    if (ISAtCheckPoint(pathIndex) || square < 0) {
        return std::nullopt;
    }
    const std::array<int8_t, kSeats>& here = onLoop_[static_cast<size_t>(square)];
    // Most squares hold no other seat's token: one look at the four counts settles it.
    uint32_t packed = 0;
    std::memcpy(&packed, here.data(), sizeof packed);
    // The mask removes the mover's own count. It counts on little-endian byte order, where the
    // count of seat s is byte s of the word: counts {0, 0, 1, 0} read as 0x00010000, which stays
    // non-zero for mover 0.
    if ((packed & ~(0xffu << (8 * seat))) == 0) {
        return std::nullopt;
    }
    std::array<int, kSeats> counts{};
    for (int s = 0; s < kSeats; ++s) {
        // A retired seat's tokens are off the board.
        if (Game[Seat(s)].ISAvailable) {
            counts[Seat(s)] = here[Seat(s)];
        }
    }
    int victim = CapturedSeat(counts, seat);
    if (victim < 0) {
        return std::nullopt;
    }
    for (int k = 0; k < kTokensPerSeat; ++k) {
        const TokenState& t = Token(victim, k);
        // Tokens are compared by loop square, not by path index, because the same square has a
        // different index for each seat.
        if (t.IsActive && LoopSquareOf(victim, t.Index) == square) {
            return TokenRef{victim, k};
        }
    }
    return std::nullopt;
}

// The shared step of offline and reported moves; captures and bonuses are left to the callers. t
// refers to the live token, so from and to must be worked out before Place changes it.
MoveResult MatchModel::Walk(int seat, int token, int value) {
    MoveResult r;
    const TokenState& t = Token(seat, token);
    if (!t.IsWalk(value)) {
        return r;
    }
    r.moved = true;
    r.seat = seat;
    r.token = token;
    r.value = value;
    r.from = t.IsActive ? t.Index : -1;
    r.to = t.IsActive ? t.Index + value : 0;
    Place(seat, token, {r.to, true, r.to == kHomeIndex});
    Emit(MatchEvent::Move, seat, token, r.from, r.to, value);
    return r;
}

// DiceArray is not touched here, so the caller removes the played value with SpendValue.
MoveResult MatchModel::ApplyMove(int seat, int token, int value) {
    MoveResult r = Walk(seat, token, value);
    // A token that has just entered stands on index 0, a check point, so it can neither capture
    // nor be home.
    if (!r.moved || r.from < 0) {
        return r;
    }
    if (std::optional<TokenRef> victim = CaptureVictim(seat, r.to)) {
        r.captured = victim;
        // The victim's index is read and reported before Place resets it to -1. The Move, Capture
        // order also matters because the signature depends on it.
        r.capturedFrom = Token(victim->seat, victim->token).Index;
        Emit(MatchEvent::Capture, seat, victim->seat, victim->token, r.capturedFrom);
        Place(victim->seat, victim->token, TokenState{});
        ++SpecialMove;
    }
    if (r.to == kHomeIndex) {
        r.home = true;
        ++SpecialMove;
        Emit(MatchEvent::Home, seat, token);
    }
    return r;
}

// With 3 lives, three timeouts bring Life to 2, 1 and 0, and the fourth retires the seat. The
// event carries the lives before the loss, so it is sent first.
bool MatchModel::TimeoutOrSkip(int seat, bool skip) {
    SeatState& g = Game[Seat(seat)];
    Emit(skip ? MatchEvent::Skip : MatchEvent::Timeout, seat, g.Life);
    bool retired = g.Life <= 0;
    if (retired) {
        Retire(seat);
    } else {
        LoseLife(seat);
    }
    // Clearing the six and the bonuses makes the next NexTurn pass the turn on, even if the seat
    // was owed more.
    DiceArray.clear();
    SpecialMove = 0;
    DiceValue = 0;
    return retired;
}

// The tokens keep their places and their counts in onLoop_; CaptureVictim ignores them because the
// seat is no longer available.
void MatchModel::Retire(int seat) {
    Game[Seat(seat)].ISAvailable = false;
    Emit(MatchEvent::Retire, seat);
}

MoveResult MatchModel::ApplyReportedMove(int seat, int token, int value) {
    if (seat < 0 || seat >= kSeats || token < 0 || token >= kTokensPerSeat) {
        return {};
    }
    MoveResult r = Walk(seat, token, value);
    if (r.moved && r.to == kHomeIndex) {
        r.home = true;
        Emit(MatchEvent::Home, seat, token);
    }
    return r;
}

// The capture is credited to CurrentTurn, so that must already be the capturing seat when the
// report is applied. No bonus turn is added.
void MatchModel::SendToYard(int seat, int token) {
    if (seat < 0 || seat >= kSeats || token < 0 || token >= kTokensPerSeat) {
        return;
    }
    Emit(MatchEvent::Capture, CurrentTurn, seat, token, Token(seat, token).Index);
    Place(seat, token, TokenState{});
}

int MatchModel::LoseLife(int seat) {
    SeatState& g = Game[Seat(seat)];
    --g.Life;
    Emit(MatchEvent::Life, seat, g.Life);
    return g.Life;
}

void MatchModel::SetLife(int seat, int life) {
    if (seat >= 0 && seat < kSeats) {
        Game[Seat(seat)].Life = life;
    }
}

// A repeated report changes nothing further, so no second event enters the signature. WinCheck
// skips a seat marked here but still counts its entry in Winner.
void MatchModel::MarkFinished(int seat) {
    if (seat < 0 || seat >= kSeats) {
        return;
    }
    Game[Seat(seat)].ISWin = true;
    if (std::find(Winner.begin(), Winner.end(), seat) == Winner.end()) {
        Winner.push_back(seat);
        Emit(MatchEvent::Finished, seat);
    }
}

bool MatchModel::SetToken(int seat, int token, int index) {
    if (seat < 0 || seat >= kSeats || token < 0 || token >= kTokensPerSeat || index < -1 ||
        index > kHomeIndex) {
        return false;
    }
    Place(seat, token, {index, index >= 0, index == kHomeIndex});
    return true;
}

bool MatchModel::SetTokens(int seat, const std::array<int, kTokensPerSeat>& indices) {
    // All four indices are checked before the first token is placed, so a bad list leaves the seat
    // unchanged instead of half updated.
    if (seat < 0 || seat >= kSeats || std::any_of(indices.begin(), indices.end(), [](int i) {
            return i < -1 || i > kHomeIndex;
        })) {
        return false;
    }
    for (int k = 0; k < kTokensPerSeat; ++k) {
        SetToken(seat, k, indices[Tok(k)]);
    }
    return true;
}

}  // namespace core
