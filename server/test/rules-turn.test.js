'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { seatsInPlay, afterThrow, nextSeat, afterTimeout, finalRanks, shownRank } = require('../src/rules/turn');

test('seats in play by table size', () => {
  assert.deepEqual(seatsInPlay(2), [0, 2]);
  assert.deepEqual(seatsInPlay(3), [0, 1, 2]);
  assert.deepEqual(seatsInPlay(4), [0, 1, 2, 3]);
  assert.equal(seatsInPlay(5), null);
});

test('a six throws again, the third six forfeits the turn', () => {
  const cases = [
    [[3], 'play'], [[6], 'again'], [[6, 2], 'play'], [[6, 6], 'again'], [[6, 6, 1], 'play'], [[6, 6, 6], 'forfeit'],
  ];
  for (const [thrown, expected] of cases) assert.equal(afterThrow(thrown), expected, thrown.join(','));
});

test('turn order skips seats that no longer play and wraps', () => {
  const order = [0, 1, 2, 3];
  assert.equal(nextSeat(order, 3, () => true), 0);
  assert.equal(nextSeat(order, 0, (s) => s !== 1), 2);
  assert.equal(nextSeat([0, 2], 2, () => true), 0);
  assert.equal(nextSeat(order, 1, (s) => s === 1), 1);
  assert.equal(nextSeat(order, 1, () => false), null);
});

test('three lives absorb three timeouts, the fourth retires', () => {
  let life = 3;
  const outcomes = [];
  for (let i = 0; i < 4; i++) {
    const outcome = afterTimeout(life);
    outcomes.push(outcome.retired ? 'retired' : outcome.life);
    life = outcome.life;
  }
  assert.deepEqual(outcomes, [2, 1, 0, 'retired']);
});

test('final ranks: finishers in order, then the seat still playing, then leavers, last to go highest', () => {
  const cases = [
    { finished: [2], standing: 0, departed: [], n: 2, ranks: { 2: 1, 0: 2 } },
    { finished: [], standing: 0, departed: [2], n: 2, ranks: { 0: 1, 2: 2 } },
    { finished: [1, 3, 0], standing: 2, departed: [], n: 4, ranks: { 1: 1, 3: 2, 0: 3, 2: 4 } },
    { finished: [0], standing: 3, departed: [1, 2], n: 4, ranks: { 0: 1, 3: 2, 2: 3, 1: 4 } },
    { finished: [0, 1], standing: null, departed: [2], n: 3, ranks: { 0: 1, 1: 2, 2: 3 } },
  ];
  for (const c of cases) {
    const ranks = finalRanks({ finished: c.finished, standing: c.standing, departed: c.departed, noOfPlayers: c.n });
    assert.deepEqual(Object.fromEntries(ranks), c.ranks, JSON.stringify(c));
  }
});

test('the last place is shown as no place', () => {
  const cases = [[1, 2, 1], [2, 2, 0], [2, 3, 2], [3, 3, 0], [3, 4, 3], [4, 4, 0], [0, 4, 0]];
  for (const [rank, n, shown] of cases) assert.equal(shownRank(rank, n), shown, `${rank}/${n}`);
});
