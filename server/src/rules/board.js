'use strict';

// The board rules every match is played by: paths, check points, when a token may move,
// and which token a move captures. Pure functions over plain arrays; a seat's tokens are
// four path indices (-1 yard, 0 start square, 1-50 shared loop, 51-55 home column, 56 home).

const SEATS = 4;
const TOKENS_PER_SEAT = 4;
const YARD = -1;
const START = 0;
const LAST_LOOP_INDEX = 50;
const HOME = 56;
const LOOP_SQUARES = 52;
const SEAT_OFFSET = 13;
const MAXLIFE = 3;
const CHECK_POINT_INDICES = new Set([0, 8, 13, 21, 26, 34, 39, 47]);

function isDieValue(value) {
  return Number.isInteger(value) && value >= 1 && value <= 6;
}

// A negative index (the yard) is not a check point.
function ISAtCheckPoint(index) {
  return index > LAST_LOOP_INDEX || CHECK_POINT_INDICES.has(index);
}

// The shared loop square a path index stands on, or null off the loop (yard, home column, home).
function loopSquare(seat, index) {
  if (index < START || index > LAST_LOOP_INDEX) return null;
  return (index + SEAT_OFFSET * seat) % LOOP_SQUARES;
}

function IsWalk(index, value) {
  if (!isDieValue(value)) return false;
  if (index === HOME) return false;
  if (index === YARD) return value === 1 || value === 6;
  return index + value <= HOME;
}

function movableTokens(seatTokens, value) {
  const result = [];
  seatTokens.forEach((index, token) => {
    if (IsWalk(index, value)) result.push(token);
  });
  return result;
}

function hasAnyMove(seatTokens, values) {
  return values.some((value) => movableTokens(seatTokens, value).length > 0);
}

// The token a token of movingSeat captures by arriving on its path index `index`, or null.
// Only seats listed in inPlay count; retired and departed seats have left the board.
function RemoveIndex(tokens, inPlay, movingSeat, index) {
  if (ISAtCheckPoint(index)) return null;
  const square = loopSquare(movingSeat, index);
  if (square === null) return null;
  let victim = null;
  for (const seat of inPlay) {
    if (seat === movingSeat) continue;
    const here = [];
    tokens[seat].forEach((other, token) => {
      if (loopSquare(seat, other) === square) here.push(token);
    });
    if (here.length === 1 && (victim === null || seat > victim.seat)) {
      victim = { seat, token: here[0] };
    }
  }
  return victim;
}

// Plays `value` with a token. Returns null when the move is not allowed, otherwise the new
// token squares (the input is left untouched) and what happened.
function applyMove(tokens, inPlay, seat, token, value) {
  const from = tokens[seat]?.[token];
  if (from === undefined || !IsWalk(from, value)) return null;
  const next = tokens.map((seatTokens) => seatTokens.slice());
  const to = from === YARD ? START : from + value;
  next[seat][token] = to;
  const killed = [];
  if (from !== YARD) {
    const victim = RemoveIndex(next, inPlay, seat, to);
    if (victim) {
      next[victim.seat][victim.token] = YARD;
      killed.push(victim);
    }
  }
  const finished = to === HOME;
  const allHome = next[seat].every((index) => index === HOME);
  return { tokens: next, from, to, killed, finished, allHome };
}

module.exports = {
  SEATS,
  TOKENS_PER_SEAT,
  YARD,
  START,
  LAST_LOOP_INDEX,
  HOME,
  MAXLIFE,
  isDieValue,
  ISAtCheckPoint,
  loopSquare,
  IsWalk,
  movableTokens,
  hasAnyMove,
  RemoveIndex,
  applyMove,
};
