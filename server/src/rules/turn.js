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

// Places are 1 to noOfPlayers - 1: the last seat still playing when everyone else has
// finished or gone takes the next place only if one is left, so at a full finish the last
// seat is unplaced, while a seat whose opponents all left wins.
function lastStandingRank(placesTaken, noOfPlayers) {
  const rank = placesTaken + 1;
  return rank <= noOfPlayers - 1 ? rank : 0;
}

module.exports = { MAX_THROWS, seatsInPlay, afterThrow, nextSeat, afterTimeout, lastStandingRank };
