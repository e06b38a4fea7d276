'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { ISAtCheckPoint, IsWalk, loopSquare, applyMove, movableTokens } = require('../src/rules/board');

// The path index of `seat` that stands on the loop square `square`.
function indexOf(seat, square) {
  const index = (((square - 13 * seat) % 52) + 52) % 52;
  assert.ok(index <= 50, `square ${square} is not on seat ${seat}'s path`);
  return index;
}

function board(placements) {
  const tokens = [0, 1, 2, 3].map(() => [-1, -1, -1, -1]);
  for (const [seat, token, index] of placements) tokens[seat][token] = index;
  return tokens;
}

const ALL = [0, 1, 2, 3];

test('move legality: the yard needs a 1 or a 6, home needs the exact count', () => {
  const cases = [
    [-1, 1, true], [-1, 6, true], [-1, 2, false], [-1, 3, false], [-1, 4, false], [-1, 5, false],
    [0, 6, true], [50, 6, true], [52, 4, true], [52, 5, false], [55, 1, true], [55, 2, false],
    [56, 1, false], [56, 6, false], [10, 0, false], [10, 7, false], [10, 1.5, false], [10, '3', false],
  ];
  for (const [index, value, expected] of cases) {
    assert.equal(IsWalk(index, value), expected, `index ${index} value ${value}`);
  }
  assert.deepEqual(movableTokens([-1, 55, 56, 20], 6), [0, 3]);
  assert.deepEqual(movableTokens([-1, 55, 56, 20], 1), [0, 1, 3]);
});

test('check points are the start and star squares and everything past the loop', () => {
  for (const index of [0, 8, 13, 21, 26, 34, 39, 47, 51, 52, 55, 56]) assert.ok(ISAtCheckPoint(index), `${index}`);
  for (const index of [-1, 1, 7, 9, 12, 14, 46, 48, 50]) assert.ok(!ISAtCheckPoint(index), `${index}`);
});

test('paths share the loop at offsets of 13 and never the home column', () => {
  assert.equal(loopSquare(1, 0), loopSquare(0, 13));
  assert.equal(loopSquare(3, 13), loopSquare(0, 0));
  assert.equal(loopSquare(2, 50), loopSquare(0, 24));
  assert.equal(loopSquare(0, 51), null);
  assert.equal(loopSquare(0, -1), null);
});

test('captures: lone tokens only, never on check points, two tokens protect', () => {
  const sq = 10; // mover seat 0 lands on index 10 from index 7 with a 3
  const cases = [
    { name: 'lone opponent', place: [[1, 2, indexOf(1, sq)]], killed: [{ seat: 1, token: 2 }] },
    { name: 'two of one seat protect', place: [[2, 0, indexOf(2, sq)], [2, 3, indexOf(2, sq)]], killed: [] },
    {
      name: 'one each of seats 1 and 3: the higher seat',
      place: [[1, 0, indexOf(1, sq)], [3, 1, indexOf(3, sq)]],
      killed: [{ seat: 3, token: 1 }],
    },
    {
      name: 'two of seat 1 and one of seat 2: the single one',
      place: [[1, 0, indexOf(1, sq)], [1, 1, indexOf(1, sq)], [2, 3, indexOf(2, sq)]],
      killed: [{ seat: 2, token: 3 }],
    },
    { name: 'own token is safe', place: [[0, 1, sq]], killed: [] },
    { name: 'token elsewhere', place: [[1, 0, indexOf(1, sq + 1)]], killed: [] },
  ];
  for (const c of cases) {
    const result = applyMove(board([[0, 0, 7], ...c.place]), ALL, 0, 0, 3);
    assert.equal(result.to, sq, c.name);
    assert.deepEqual(result.killed, c.killed, c.name);
    for (const { seat, token } of c.killed) assert.equal(result.tokens[seat][token], -1, c.name);
  }
});

test('no capture on star squares, start squares, on entering, or of a seat out of play', () => {
  const star = applyMove(board([[0, 0, 5], [1, 0, indexOf(1, 8)]]), ALL, 0, 0, 3);
  assert.equal(star.to, 8);
  assert.deepEqual(star.killed, []);
  const otherStart = applyMove(board([[0, 0, 10], [1, 0, 0]]), ALL, 0, 0, 3);
  assert.equal(otherStart.to, 13);
  assert.deepEqual(otherStart.killed, []);
  const entering = applyMove(board([[3, 0, indexOf(3, 0)]]), ALL, 0, 0, 6);
  assert.equal(entering.to, 0);
  assert.deepEqual(entering.killed, []);
  const retired = applyMove(board([[0, 0, 7], [1, 0, indexOf(1, 10)]]), [0, 2], 0, 0, 3);
  assert.deepEqual(retired.killed, []);
  const homeColumn = applyMove(board([[0, 0, 50], [1, 0, 52]]), ALL, 0, 0, 2);
  assert.equal(homeColumn.to, 52);
  assert.deepEqual(homeColumn.killed, []);
});

test('entering, reaching home and refused moves', () => {
  const entered = applyMove(board([]), ALL, 2, 1, 1);
  assert.equal(entered.from, -1);
  assert.equal(entered.to, 0);
  const home = applyMove(board([[1, 0, 56], [1, 1, 56], [1, 2, 56], [1, 3, 52]]), ALL, 1, 3, 4);
  assert.equal(home.to, 56);
  assert.ok(home.finished && home.allHome);
  const notAll = applyMove(board([[1, 3, 52]]), ALL, 1, 3, 4);
  assert.ok(notAll.finished && !notAll.allHome);
  const start = board([[0, 0, 55]]);
  for (const [token, value] of [[0, 2], [1, 3], [4, 1], [-1, 1]]) {
    assert.equal(applyMove(start, ALL, 0, token, value), null, `token ${token} value ${value}`);
  }
  assert.equal(start[0][0], 55, 'the input board is left untouched');
});
