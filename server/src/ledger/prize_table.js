'use strict';
// Prize table: the share of the pot (entry fee x seats) paid to each rank, in per cent.
// What is not paid out (the rest of the 100 %, and any part of a unit cut off when
// rounding each prize down to whole units) is the house commission.
const { PAISE_PER_UNIT } = require('./money');

const PRIZE_SHARES = Object.freeze({
  2: Object.freeze([90, 0]),
  3: Object.freeze([60, 30, 0]),
  4: Object.freeze([60, 30, 0, 0]),
});

function prizes(noOfPlayers, feePaise) {
  const shares = PRIZE_SHARES[noOfPlayers];
  if (!shares) throw new RangeError(`no prize table for ${noOfPlayers} seats`);
  if (!Number.isSafeInteger(feePaise) || feePaise < 0) throw new RangeError(`bad entry fee ${feePaise}`);
  const pot = feePaise * noOfPlayers;
  return shares.map((percent) => {
    const exact = Math.floor((pot * percent) / 100);
    return exact - (exact % PAISE_PER_UNIT);
  });
}

module.exports = { PRIZE_SHARES, prizes };
