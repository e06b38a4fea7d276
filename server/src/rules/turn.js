'use strict';

// Turn order, the throwing phase, lives and finishing places of an online match.

const SEATS_IN_PLAY = { 2: [0, 2], 3: [0, 1, 2], 4: [0, 1, 2, 3] };
const MAX_THROWS = 3;

function seatsInPlay(noOfPlayers) {
  return SEATS_IN_PLAY[noOfPlayers] ?? null;
}

// What follows a throw, given every value thrown so far in the turn: a six earns another
// throw, the third six in a row forfeits the whole turn, anything else is played.
function afterThrow(thrown) {
  const last = thrown[thrown.length - 1];
  if (last !== 6) return 'play';
  return thrown.length < MAX_THROWS ? 'again' : 'forfeit';
}

// The seat after `current` in table order that may still play, or null when there is none.
function nextSeat(order, current, canPlay) {
  const start = order.indexOf(current);
  for (let step = 1; step <= order.length; step++) {
    const seat = order[(start + step) % order.length];
    if (canPlay(seat)) return seat;
  }
  return null;
}

// A timeout costs a life; a seat with none left is retired instead.
function afterTimeout(life) {
  return life > 0 ? { life: life - 1, retired: false } : { life, retired: true };
}

// The full finishing order, one distinct rank 1..n per seat: seats that brought every token
// home in the order they did, then the seat still playing when the match ended, then the
// seats that left or were retired, the last to go ranking highest.
function finalRanks({ finished, standing, departed, noOfPlayers }) {
  const ranks = new Map();
  finished.forEach((seat, i) => ranks.set(seat, i + 1));
  if (standing !== null) ranks.set(standing, finished.length + 1);
  departed.forEach((seat, i) => ranks.set(seat, noOfPlayers - i));
  return ranks;
}

// The place a seat is shown with: 1 to n - 1, while the last place is shown as none (0).
function shownRank(rank, noOfPlayers) {
  return rank >= 1 && rank <= noOfPlayers - 1 ? rank : 0;
}

module.exports = { MAX_THROWS, seatsInPlay, afterThrow, nextSeat, afterTimeout, finalRanks, shownRank };
