'use strict';

// The match on one table, driven directly (no network) on the virtual clock with scripted dice.

const test = require('node:test');
const assert = require('node:assert/strict');
const { Table } = require('../src/socket/table');
const { VirtualScheduler } = require('../src/socket/scheduler');

const TIMING = { turnMs: 30000, waitMs: 120000, graceMs: 1000, stepMs: 1000 };

function fakeLedger() {
  return {
    started: [],
    finished: [],
    aborted: [],
    refuse: null,
    canAfford: () => true,
    startMatch(match) {
      this.started.push(match);
      return this.refuse ? { ok: false, userId: this.refuse } : { ok: true };
    },
    prizes: (n, fee) => (n === 2 ? [Math.round(fee * 2 * 0.9), 0] : [fee * 2, fee, Math.round(fee * 0.5), 0].slice(0, n)),
    finishMatch(match) {
      this.finished.push(match);
    },
    abortMatch(matchId) {
      this.aborted.push(matchId);
    },
  };
}

function fakeSocket(name) {
  return { name, events: [], emit(event, payload) { this.events.push({ event, payload }); } };
}

function user(n) {
  return { id: `${String(n).repeat(24)}`.slice(0, 24), numeric_id: `${1000 + n}`, name: `P${n}`, profile_pic: '' };
}

// A table with every seat taken and the match started, seat 0 first; dice come from `dice`
// in order, then 2s.
function startedTable({ noOfPlayers = 2, dice = [], timing = TIMING } = {}) {
  const scheduler = new VirtualScheduler();
  const ledger = fakeLedger();
  const queue = dice.slice();
  const random = { die: () => (queue.length ? queue.shift() : 2), int: () => 0 };
  const closed = [];
  const table = new Table({
    room: '123456',
    roomType: 'public',
    fee: 20,
    noOfPlayers,
    createdBy: '',
    matchId: 'match-1',
    services: {
      scheduler,
      random,
      ledger,
      log: () => {},
      timing,
      onClosed: (t) => closed.push(t),
      onUserGone: () => {},
    },
  });
  const sockets = [];
  for (let i = 0; i < noOfPlayers; i++) {
    const socket = fakeSocket(`s${i}`);
    sockets.push(socket);
    table.addPlayer(user(i + 1), socket, 0);
  }
  table.tryStart();
  scheduler.advance(timing.stepMs);
  const bySeat = {};
  table.order.forEach((seat, i) => (bySeat[seat] = sockets[i]));
  return { table, scheduler, ledger, sockets: bySeat, closed, queue };
}

function last(socket, event) {
  const found = socket.events.filter((e) => e.event === event);
  return found.length ? found[found.length - 1].payload : undefined;
}

function names(socket) {
  return socket.events.map((e) => e.event);
}

function roll(table, seat) {
  const outcome = table.diceRolled(seat);
  assert.ok(!outcome.refused, outcome.refused);
  outcome.after();
  return outcome.answer;
}

function move(table, seat, token, value) {
  const outcome = table.moveMade(seat, seat, token, value);
  assert.ok(!outcome.refused, outcome.refused);
  outcome.after();
  return outcome.answer;
}

test('the start charges every seat and prompts the first seat with the coming throw', () => {
  const { table, ledger, sockets } = startedTable({ dice: [4] });
  assert.equal(ledger.started.length, 1);
  assert.deepEqual(ledger.started[0], {
    matchId: 'match-1',
    room: '123456',
    feePaise: 2000,
    noOfPlayers: 2,
    userIds: [user(1).id, user(2).id],
  });
  const start = last(sockets[2], 'startGame');
  assert.equal(start.room, '123456');
  assert.equal(start.position, 0);
  assert.equal(start.game_started, true);
  assert.equal(start.table.users.length, 4);
  assert.deepEqual(start.table.users[1], {
    name: '', id: '', numeric_id: '', profile_pic: '', position: 1, is_active: false, is_done: false,
    is_left: false, six_rolled: 0, rank: 0, tokens: [-1, -1, -1, -1], life: 0,
  });
  const prompt = last(sockets[2], 'make_diceroll');
  assert.deepEqual(prompt, {
    room: '123456',
    position: 0,
    dice: 4,
    dices_rolled: [4],
    tokens: [
      { user_id: user(1).id, tokens: [-1, -1, -1, -1] },
      { user_id: user(2).id, tokens: [-1, -1, -1, -1] },
    ],
  });
  assert.equal(table.phase, 'playing');
});

test('a throw with no usable value passes the turn; the others see the throw', () => {
  const { table, scheduler, sockets } = startedTable({ dice: [4, 3] });
  const answer = roll(table, 0);
  assert.deepEqual(answer, { status: 1, dice: 4, dices_rolled: [4] });
  assert.deepEqual(last(sockets[2], 'dice_rolled'), { room: '123456', position: 0, dice_value: 4 });
  assert.equal(last(sockets[0], 'dice_rolled'), undefined, 'the thrower gets the answer, not the event');
  scheduler.advance(500);
  assert.deepEqual(last(sockets[0], 'make_diceroll').position, 2);
  assert.deepEqual(last(sockets[0], 'make_diceroll').dices_rolled, [3]);
});

test('sixes throw again, three sixes forfeit the turn without a move', () => {
  const { table, scheduler, sockets } = startedTable({ dice: [6, 6, 6, 5] });
  roll(table, 0);
  scheduler.advance(500);
  assert.deepEqual(last(sockets[0], 'make_diceroll').dices_rolled, [6, 6]);
  roll(table, 0);
  scheduler.advance(500);
  assert.deepEqual(last(sockets[0], 'make_diceroll').dices_rolled, [6, 6, 6]);
  assert.deepEqual(roll(table, 0).dices_rolled, [6, 6, 6]);
  scheduler.advance(500);
  assert.equal(last(sockets[0], 'make_move'), undefined);
  assert.equal(last(sockets[0], 'make_diceroll').position, 2);
  assert.deepEqual(table.seats[0].tokens, [-1, -1, -1, -1]);
});

test('a six then another value: both are played, then the turn passes', () => {
  const { table, scheduler, sockets } = startedTable({ dice: [6, 3, 5] });
  roll(table, 0);
  scheduler.advance(500);
  roll(table, 0);
  scheduler.advance(500);
  assert.deepEqual(last(sockets[2], 'make_move'), { room: '123456', position: 0, dices_rolled: [6, 3] });
  const answer = move(table, 0, 1, 6);
  assert.equal(answer.status, 1);
  assert.deepEqual(last(sockets[2], 'move_made'), { room: '123456', player_index: 0, token_index: 1, dice_value: 6 });
  assert.equal(last(sockets[0], 'move_made'), undefined);
  scheduler.advance(2200);
  assert.deepEqual(last(sockets[0], 'make_move').dices_rolled, [3]);
  move(table, 0, 1, 3);
  assert.deepEqual(table.seats[0].tokens, [-1, 3, -1, -1]);
  scheduler.advance(1600);
  assert.equal(last(sockets[0], 'make_diceroll').position, 2);
  assert.deepEqual(last(sockets[0], 'make_diceroll').tokens[0].tokens, [-1, 3, -1, -1]);
});

test('the next value may be played while the last move still walks on the other screens', () => {
  const { table, scheduler, sockets } = startedTable({ dice: [6, 3, 5] });
  roll(table, 0);
  scheduler.advance(500);
  roll(table, 0);
  scheduler.advance(500);
  move(table, 0, 1, 6);
  scheduler.advance(1500);
  sockets[2].events.length = 0;
  const answer = move(table, 0, 1, 3);
  assert.equal(answer.status, 1, 'taken before the prompt');
  assert.deepEqual(table.seats[0].tokens, [-1, 3, -1, -1]);
  assert.deepEqual(last(sockets[2], 'move_made'), { room: '123456', player_index: 0, token_index: 1, dice_value: 3 });
  scheduler.advance(1600);
  assert.equal(last(sockets[2], 'make_move'), undefined, 'no prompt for a value already played');
  assert.equal(last(sockets[0], 'make_diceroll').position, 2);
  assert.match(table.moveMade(0, 0, 1, 3).refused, /turn|no move/);
});

test('refusals: wrong seat, no throw due, illegal token, value not pending, foreign player_index', () => {
  const { table, scheduler, sockets } = startedTable({ dice: [6, 2] });
  assert.match(table.diceRolled(2).refused, /turn/);
  assert.match(table.moveMade(0, 0, 0, 6).refused, /no move/);
  roll(table, 0);
  assert.match(table.diceRolled(0).refused, /no throw/, 'between the throw and the next prompt');
  scheduler.advance(500);
  roll(table, 0);
  scheduler.advance(500);
  const before = JSON.stringify(table.tableState());
  assert.match(table.moveMade(0, 0, 0, 2).refused, /cannot walk/, 'a yard token cannot use a 2');
  assert.match(table.moveMade(0, 0, 0, 5).refused, /not a pending/);
  assert.match(table.moveMade(0, 2, 0, 6).refused, /player_index/);
  assert.match(table.moveMade(2, 2, 0, 6).refused, /turn/);
  assert.equal(JSON.stringify(table.tableState()), before, 'a refused move changes nothing');
  sockets[0].events.length = 0;
  table.repeatPrompt(0);
  assert.deepEqual(names(sockets[0]), ['make_move']);
});

test('a capture sends the victim home, reports it, and earns a bonus turn', () => {
  const { table, scheduler, sockets } = startedTable({ dice: [3, 4] });
  table.seats[0].tokens = [7, -1, -1, -1];
  table.seats[2].tokens = [36, -1, -1, -1]; // seat 2's index 36 is seat 0's index 10
  roll(table, 0);
  scheduler.advance(500);
  move(table, 0, 0, 3);
  assert.deepEqual(last(sockets[2], 'token_killed'), { room: '123456', dead_tokens: [{ user: 2, token: 0 }] });
  assert.deepEqual(last(sockets[0], 'token_killed'), { room: '123456', dead_tokens: [{ user: 2, token: 0 }] });
  assert.deepEqual(table.seats[2].tokens, [-1, -1, -1, -1]);
  scheduler.advance(1600);
  const next = last(sockets[2], 'make_diceroll');
  assert.equal(next.position, 0, 'the capturing seat throws again');
  assert.deepEqual(next.dices_rolled, [4]);
});

test('bringing every token home: complete_turn, end_game with places and prizes, the ledger pays', () => {
  const { table, ledger, sockets, closed } = startedTable({ dice: [2] });
  table.seats[0].tokens = [56, 56, 56, 54];
  table.seats[2].tokens = [30, -1, -1, 10];
  roll(table, 0);
  table.services.scheduler.advance(500);
  move(table, 0, 3, 2);
  assert.deepEqual(last(sockets[2], 'complete_turn'), { room: '123456', player_position: 0, rank: 1 });
  const end = last(sockets[2], 'end_game');
  assert.deepEqual(end, {
    room: '123456',
    game_data: [
      { player_index: 0, rank: 1, amount: 36, name: 'P1', numeric_id: 1001 },
      { player_index: 2, rank: 0, amount: 0, name: 'P2', numeric_id: 1002 },
      { player_index: 1, rank: 0, amount: 0, name: '', numeric_id: 0 },
      { player_index: 3, rank: 0, amount: 0, name: '', numeric_id: 0 },
    ],
  });
  assert.deepEqual(ledger.finished, [
    {
      matchId: 'match-1',
      room: '123456',
      feePaise: 2000,
      noOfPlayers: 2,
      results: [
        { userId: user(1).id, rank: 1, prizePaise: 3600 },
        { userId: user(2).id, rank: 2, prizePaise: 0 },
      ],
    },
  ]);
  assert.equal(closed.length, 1);
  assert.equal(table.phase, 'closed');
  assert.deepEqual(ledger.aborted, [], 'a finished match is not refunded');
});

test('timeouts cost a life each; the fourth retires the seat and its opponent wins', () => {
  const { table, scheduler, sockets, ledger } = startedTable({ dice: [] });
  const deducted = () => sockets[2].events.filter((e) => e.event === 'life_deduct' && e.payload.position === 0).length;
  for (let round = 1; round <= 3; round++) {
    scheduler.advance(30999);
    assert.equal(deducted(), round - 1, 'nothing happens before the grace second is over');
    scheduler.advance(1);
    assert.equal(deducted(), round);
    assert.equal(table.seats[0].life, 3 - round);
    scheduler.advance(1000);
    assert.equal(last(sockets[2], 'make_diceroll').position, 2);
    roll(table, 2); // a 2 with every token in the yard: the turn passes back
    scheduler.advance(500);
    assert.equal(last(sockets[2], 'make_diceroll').position, 0);
  }
  scheduler.advance(31000);
  assert.deepEqual(last(sockets[2], 'playerLeft'), { room: '123456', position: 0, rank: 0 });
  assert.equal(deducted(), 3);
  const end = last(sockets[2], 'end_game');
  assert.deepEqual(end.game_data.slice(0, 2).map((d) => [d.player_index, d.rank]), [[2, 1], [0, 0]]);
  assert.equal(ledger.finished.length, 1);
});

test('a timeout in the move phase also costs the life and the turn', () => {
  const { table, scheduler, sockets } = startedTable({ dice: [6, 1] });
  roll(table, 0);
  scheduler.advance(500);
  roll(table, 0);
  scheduler.advance(500);
  assert.ok(last(sockets[0], 'make_move'));
  scheduler.advance(31000);
  assert.deepEqual(last(sockets[0], 'life_deduct'), { room: '123456', position: 0 });
  scheduler.advance(1000);
  assert.equal(last(sockets[0], 'make_diceroll').position, 2, 'no bonus turn survives a timeout');
});

test('the resume answer tells the running turn: the coming throw last while rolling', () => {
  const { table, scheduler } = startedTable({ dice: [6, 4] });
  scheduler.advance(10000);
  let answer = table.resumeAnswer(2);
  assert.equal(answer.status, 1);
  assert.equal(answer.position, 2);
  assert.equal(answer.game_started, true);
  assert.equal(answer.current_turn_type, 'roll');
  assert.deepEqual(answer.dices_rolled, [6]);
  assert.equal(answer.turn_start_at, 20);
  assert.equal(answer.table.current_turn, 0);
  roll(table, 0);
  scheduler.advance(500);
  assert.deepEqual(table.resumeAnswer(0).dices_rolled, [6, 4]);
  roll(table, 0);
  scheduler.advance(500);
  answer = table.resumeAnswer(0);
  assert.equal(answer.current_turn_type, 'move');
  assert.deepEqual(answer.dices_rolled, [6, 4]);
  assert.equal(answer.turn_start_at, 30);
});

test('a player who leaves mid-match forfeits; with two players the other wins at once', () => {
  const { table, sockets, ledger } = startedTable({ dice: [] });
  table.leave(2);
  assert.deepEqual(last(sockets[0], 'playerLeft'), { room: '123456', position: 2, rank: 0 });
  const end = last(sockets[0], 'end_game');
  assert.deepEqual(end.game_data.slice(0, 2).map((d) => [d.player_index, d.rank]), [[0, 1], [2, 0]]);
  assert.deepEqual(ledger.finished[0].results, [
    { userId: user(1).id, rank: 1, prizePaise: 3600 },
    { userId: user(2).id, rank: 2, prizePaise: 0 },
  ]);
});

test('four players: places 1 to 3 by finishing order, the last is unplaced', () => {
  const { table, scheduler, sockets, ledger } = startedTable({ noOfPlayers: 4, dice: [1, 1, 1] });
  table.seats[0].tokens = [56, 56, 56, 55];
  table.seats[1].tokens = [56, 56, 56, 55];
  table.seats[2].tokens = [56, 56, 56, 55];
  table.seats[3].tokens = [10, 11, 12, 14];
  for (const seat of [0, 1, 2]) {
    assert.equal(last(sockets[3], 'make_diceroll').position, seat);
    roll(table, seat);
    scheduler.advance(500);
    move(table, seat, 3, 1);
    scheduler.advance(1200);
  }
  const ranks = sockets[3].events.filter((e) => e.event === 'complete_turn').map((e) => e.payload.rank);
  assert.deepEqual(ranks, [1, 2, 3]);
  const end = last(sockets[3], 'end_game');
  assert.deepEqual(end.game_data.map((d) => [d.player_index, d.rank, d.amount]), [[0, 1, 40], [1, 2, 20], [2, 3, 10], [3, 0, 0]]);
  assert.deepEqual(ledger.finished[0].results.map((r) => r.rank), [1, 2, 3, 4]);
});

test('waiting: a player who cannot pay is unseated instead of starting; an unfilled table expires', () => {
  const scheduler = new VirtualScheduler();
  const ledger = fakeLedger();
  const closed = [];
  const services = {
    scheduler, random: { die: () => 1, int: () => 0 }, ledger, log: () => {}, timing: TIMING,
    onClosed: (t) => closed.push(t), onUserGone: () => {},
  };
  const table = new Table({ room: '222222', roomType: 'public', fee: 50, noOfPlayers: 2, createdBy: '', matchId: 'm', services });
  const a = fakeSocket('a');
  const b = fakeSocket('b');
  table.addPlayer(user(1), a, 0);
  scheduler.advance(40000);
  assert.equal(table.rootObject(0).timerStart, 80);
  table.addPlayer({ ...user(2), profile_pic: 'http://127.0.0.1/profile_pics/p.png' }, b, 0);
  assert.deepEqual(last(a, 'playerJoin'), { room: '222222', position: 2, name: 'P2', profile: 'http://127.0.0.1/profile_pics/p.png' });
  ledger.refuse = user(2).id;
  table.tryStart();
  assert.equal(table.phase, 'waiting');
  assert.equal(table.seats[2], null);
  assert.deepEqual(last(a, 'playerLeft'), { room: '222222', position: 2, rank: 0 });
  scheduler.advance(80999);
  assert.equal(closed.length, 0);
  scheduler.advance(1);
  assert.equal(closed.length, 1);
  assert.equal(table.phase, 'closed');
});

test('a shutdown refunds a running match', () => {
  const { table, ledger } = startedTable({ dice: [] });
  table.close('server shutdown');
  assert.deepEqual(ledger.aborted, ['match-1']);
});

test('leavers rank below the seat still playing and win nothing, even in a paid place', () => {
  const { table, sockets, ledger } = startedTable({ noOfPlayers: 3, dice: [] });
  table.leave(1);
  assert.equal(last(sockets[0], 'end_game'), undefined, 'two seats still play');
  table.leave(2);
  assert.deepEqual(ledger.finished[0].results, [
    { userId: user(1).id, rank: 1, prizePaise: 4000 },
    { userId: user(3).id, rank: 2, prizePaise: 0 },
    { userId: user(2).id, rank: 3, prizePaise: 0 },
  ]);
  const end = last(sockets[0], 'end_game');
  assert.deepEqual(end.game_data.map((d) => [d.player_index, d.rank, d.amount]), [[0, 1, 40], [2, 0, 0], [1, 0, 0], [3, 0, 0]]);
});

test('a seat that brought every token home and then left keeps its place and prize; playerLeft tells it apart', () => {
  const { table, scheduler, sockets, ledger } = startedTable({ noOfPlayers: 4, dice: [1] });
  table.seats[0].tokens = [56, 56, 56, 55];
  roll(table, 0);
  scheduler.advance(500);
  move(table, 0, 3, 1);
  table.leave(0);
  table.leave(1);
  const lefts = sockets[3].events.filter((e) => e.event === 'playerLeft').map((e) => e.payload);
  assert.deepEqual(lefts, [
    { room: '123456', position: 0, rank: 1 },
    { room: '123456', position: 1, rank: 0 },
  ]);
  const resumed = table.resumeAnswer(3).table.users;
  assert.deepEqual([0, 1].map((s) => [resumed[s].is_left, resumed[s].rank, resumed[s].tokens]), [
    [true, 1, [56, 56, 56, 56]],
    [true, 0, [-1, -1, -1, -1]],
  ]);
  table.leave(2);
  assert.deepEqual(ledger.finished[0].results, [
    { userId: user(1).id, rank: 1, prizePaise: 4000 },
    { userId: user(4).id, rank: 2, prizePaise: 2000 },
    { userId: user(3).id, rank: 3, prizePaise: 0 },
    { userId: user(2).id, rank: 4, prizePaise: 0 },
  ]);
  const end = last(sockets[3], 'end_game');
  assert.deepEqual(end.game_data.map((d) => [d.player_index, d.rank, d.amount]), [[0, 1, 40], [3, 2, 20], [2, 0, 0], [1, 0, 0]]);
});
