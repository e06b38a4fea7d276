'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { seatsInPlay, afterThrow, nextSeat, afterTimeout, lastStandingRank } = require('../src/rules/turn');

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

test('the last seat standing is placed only while a place is left', () => {
  const cases = [
    [0, 2, 1], [1, 2, 0], [0, 4, 1], [1, 4, 2], [2, 4, 3], [3, 4, 0], [1, 3, 2], [2, 3, 0],
  ];
  for (const [taken, players, rank] of cases) assert.equal(lastStandingRank(taken, players), rank, `${taken}/${players}`);
});
