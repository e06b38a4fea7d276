'use strict';

// Whole matches between socket.io-client connections on loopback against the real server.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, within } = require('./socket-harness');
const { applyMove } = require('../src/rules/board');

// Replays one player's timeline (events and its own answers) with the board rules and checks
// that every throw request, move and capture the server reported is consistent with them.
function replay(bot, noOfPlayers) {
  const seats = { 2: [0, 2], 3: [0, 1, 2], 4: [0, 1, 2, 3] }[noOfPlayers];
  let board = [0, 1, 2, 3].map(() => [-1, -1, -1, -1]);
  let seatOf = {};
  let inPlay = seats.slice();
  let lastKilled = [];
  let coming = null;
  for (const { event, payload, sent } of bot.events) {
    if (event === 'startGame') {
      seatOf = Object.fromEntries(payload.table.users.filter((u) => u.is_active).map((u) => [u.id, u.position]));
      assert.equal(typeof payload.room, 'string');
      assert.equal(typeof payload.position, 'number');
      assert.equal(payload.game_started, true);
    } else if (event === 'make_diceroll') {
      assert.equal(typeof payload.dice, 'number');
      assert.equal(payload.dices_rolled[payload.dices_rolled.length - 1], payload.dice, 'the coming throw is listed last');
      for (const entry of payload.tokens) {
        assert.equal(typeof entry.user_id, 'string');
        assert.equal(entry.tokens.length, 4);
        if (inPlay.includes(seatOf[entry.user_id])) assert.deepEqual(entry.tokens, board[seatOf[entry.user_id]], 'resynchronised squares match the replay');
      }
      coming = payload;
    } else if (event === 'ack:dice_rolled' || event === 'dice_rolled') {
      const value = event === 'dice_rolled' ? payload.dice_value : payload.dice;
      assert.equal(value, coming.dice, 'a throw gives the value announced with its request');
      if (event === 'dice_rolled') assert.notEqual(payload.position, bot.seat, 'own throws come as answers only');
    } else if (event === 'move_made' || event === 'ack:move_made') {
      const move = event === 'move_made' ? payload : { player_index: Number(sent.player_index), token_index: Number(sent.token_index), dice_value: Number(sent.dice_value) };
      if (event === 'move_made') assert.notEqual(payload.player_index, bot.seat, 'own moves come as answers only');
      const result = applyMove(board, inPlay, move.player_index, move.token_index, move.dice_value);
      assert.ok(result, `legal move ${JSON.stringify(move)}`);
      board = result.tokens;
      lastKilled = result.killed.map((k) => ({ user: k.seat, token: k.token }));
    } else if (event === 'token_killed') {
      assert.deepEqual(payload.dead_tokens, lastKilled, 'the reported capture is the rules\' capture');
    } else if (event === 'playerLeft') {
      inPlay = inPlay.filter((seat) => seat !== payload.position);
    }
  }
  return board;
}

test('a two-player private match from seating to end_game, with the money settled', async (t) => {
  const h = await startServer({ seed: 11 });
  t.after(() => h.close());
  const a = await h.player({ deposit: 100 });
  const b = await h.player({ deposit: 20 });
  const joinedA = within(a.next('playerJoin'), 'playerJoin');
  const room = await h.privateRoom([a, b], 20);
  assert.match(room, /^\d{6}$/);
  assert.deepEqual(await joinedA, { room, position: 2, name: b.user.username });
  const [endA, endB] = await within(Promise.all([a.seen('end_game'), b.seen('end_game')]), 'end_game');
  assert.deepEqual(endA, endB);
  assert.equal(endA.room, room);
  assert.equal(endA.game_data.length, 4);
  const winner = endA.game_data[0];
  assert.equal(winner.rank, 1);
  assert.equal(winner.amount, 36);
  assert.equal(typeof winner.numeric_id, 'number');
  assert.equal(endA.game_data[1].rank, 0);
  const boardA = replay(a, 2);
  const boardB = replay(b, 2);
  assert.deepEqual(boardA, boardB);
  assert.deepEqual(boardA[winner.player_index], [56, 56, 56, 56]);
  const complete = a.events.find((e) => e.event === 'complete_turn').payload;
  assert.deepEqual(complete, { room, player_position: winner.player_index, rank: 1 });
  const winnerBot = winner.player_index === a.seat ? a : b;
  const loserBot = winnerBot === a ? b : a;
  const before = { [a.user.id]: 100, [b.user.id]: 20 };
  assert.equal(h.ctx.ledger.balances(winnerBot.user.id).win_wallet, 3600);
  const total = (bot) => {
    const { main_wallet, win_wallet } = h.ctx.ledger.balances(bot.user.id);
    return main_wallet + win_wallet;
  };
  assert.equal(total(winnerBot), (before[winnerBot.user.id] - 20 + 36) * 100);
  assert.equal(total(loserBot), (before[loserBot.user.id] - 20) * 100);
  assert.ok(h.ctx.ledger.checkInvariant().ok);
  assert.deepEqual(h.refusals(), []);
  assert.equal((await a.join()).joined, 0, 'after the end the player holds no seat');
});

test('a four-player public match fills by seats and fee and ranks three places', async (t) => {
  const h = await startServer({ seed: 5 });
  t.after(() => h.close());
  const bots = [];
  for (let i = 0; i < 4; i++) bots.push(await h.player());
  const other = await h.player();
  const answers = [];
  for (const bot of bots.slice(0, 3)) answers.push(await bot.joinPublic(4, 50));
  assert.equal((await other.joinPublic(2, 50)).table.room === answers[0].table.room, false, 'another size is another table');
  answers.push(await bots[3].joinPublic(4, 50));
  assert.deepEqual(answers.map((r) => r.position), [0, 1, 2, 3]);
  assert.equal(new Set(answers.map((r) => r.table.room)).size, 1);
  assert.deepEqual(answers[2].table.users.map((u) => u.is_active), [true, true, true, false]);
  const ends = await within(Promise.all(bots.map((bot) => bot.seen('end_game'))), 'end_game', 30000);
  const ranks = ends[0].game_data.map((d) => d.rank);
  assert.deepEqual(ranks, [1, 2, 3, 0]);
  assert.deepEqual(ends[0].game_data.map((d) => d.amount), [120, 60, 0, 0]);
  const finished = bots[0].events.filter((e) => e.event === 'complete_turn').map((e) => e.payload.rank);
  assert.deepEqual(finished, [1, 2, 3]);
  for (const bot of bots) replay(bot, 4);
  assert.ok(h.ctx.ledger.checkInvariant().ok);
  assert.deepEqual(h.refusals(), []);
});

test('join_previous resumes a turn mid-throw and mid-move on a new connection', async (t) => {
  const h = await startServer({ seed: 7 }); // seat 0 first, throwing 6 then 3
  t.after(() => h.close());
  const a = await h.player({ autoplay: false });
  const b = await h.player({ autoplay: false });
  const firstPrompt = within(a.next('make_diceroll'), 'make_diceroll');
  await h.privateRoom([a, b]);
  assert.equal((await firstPrompt).position, 0);
  a.close();
  const a2 = await h.connect(a.token, false);
  assert.equal((await a2.join()).joined, 1);
  const resumed = await a2.resume();
  assert.equal(resumed.status, 1);
  assert.equal(resumed.position, 0);
  assert.equal(resumed.game_started, true);
  assert.equal(resumed.current_turn_type, 'roll');
  assert.deepEqual(resumed.dices_rolled, [6]);
  assert.equal(resumed.table.current_turn, 0);
  assert.equal(typeof resumed.turn_start_at, 'number');
  assert.deepEqual(a2.DiceArray, []);
  const again = within(a2.next('make_diceroll'), 'second make_diceroll');
  assert.equal((await a2.roll()).dice, 6);
  assert.deepEqual((await again).dices_rolled, [6, 3]);
  const moveRequest = within(a2.next('make_move'), 'make_move');
  assert.deepEqual((await a2.roll()).dices_rolled, [6, 3]);
  assert.deepEqual((await moveRequest).dices_rolled, [6, 3]);
  h.scheduler.advance(10000);
  a2.close();
  const a3 = await h.connect(a.token, false);
  await a3.join();
  const mid = await a3.resume();
  assert.equal(mid.current_turn_type, 'move');
  assert.deepEqual(mid.dices_rolled, [6, 3]);
  assert.equal(mid.turn_start_at, 20);
  const seen = within(b.next('move_made'), 'move_made at the other seat');
  assert.equal((await a3.move(0, 6)).status, 1);
  assert.deepEqual(await seen, { room: mid.table.room, player_index: 0, token_index: 0, dice_value: 6 });
  assert.deepEqual(h.refusals(), []);
});

test('a disconnected player keeps the seat: each timed-out turn costs a life, then retirement', async (t) => {
  const h = await startServer({ seed: 3 });
  t.after(() => h.close());
  const a = await h.player({ autoplay: false });
  const b = await h.player();
  const room = await h.privateRoom([a, b]);
  a.close();
  const seatA = a.seat;
  const lives = [];
  let since = 0;
  for (let round = 0; round < 4; round++) {
    await within(b.seen('make_diceroll', (p) => p.position === seatA, since), `turn ${round} of the absent seat`);
    h.scheduler.advance(30999);
    assert.equal(b.count('life_deduct'), round, 'not before the turn time and its grace are over');
    since = b.events.length;
    h.scheduler.advance(1);
    if (round < 3) {
      assert.deepEqual(await within(b.seen('life_deduct', () => true, since), 'life_deduct'), { room, position: seatA });
      lives.push(h.ctx.lobby.tables.get(room).seats[seatA].life);
    }
    if (round === 1) {
      const back = await h.connect(a.token, false);
      assert.equal((await back.join()).joined, 1);
      assert.equal((await back.resume()).table.users[seatA].life, 1);
      back.close();
    }
  }
  assert.deepEqual(lives, [2, 1, 0]);
  assert.deepEqual(await within(b.seen('playerLeft'), 'playerLeft'), { room, position: seatA, rank: 0 });
  const end = await within(b.seen('end_game'), 'end_game');
  assert.deepEqual(end.game_data.slice(0, 2).map((d) => [d.player_index, d.rank, d.amount]), [[b.seat, 1, 36], [seatA, 0, 0]]);
  assert.ok(h.ctx.ledger.checkInvariant().ok);
});

test('the dice hook scripts the coming throws of one room or of any table', async (t) => {
  const h = await startServer({ seed: 3, dev: true });
  t.after(() => h.close());
  const devPost = async (fields) => {
    const res = await fetch(`${h.server.url}/dev/dice`, { method: 'POST', body: new URLSearchParams(fields) });
    return res.json();
  };
  for (const fields of [{ values: '7' }, { values: '6,,3' }, { values: '1', room: 'abc' }, { values: '1', room: '123456' }]) {
    assert.equal((await devPost(fields)).status, 0, JSON.stringify(fields));
  }
  const a = await h.player({ autoplay: false });
  const b = await h.player({ autoplay: false });
  const created = await a.emit('createTable', { token: a.token, no_of_players: '2', room_fee: '20' });
  assert.deepEqual((await devPost({ values: '6,6,6,2', room: created.room })).data, { room: created.room, queued: 4 });
  const first = within(a.next('make_diceroll'), 'make_diceroll');
  await a.joinPrivate(created.room);
  await b.joinPrivate(created.room);
  const thrower = (await first).position === a.seat ? a : b;
  assert.equal((await first).dice, 6);
  for (const expected of [[6], [6, 6], [6, 6, 6]]) {
    const again = within(thrower.next('make_diceroll'), 'make_diceroll');
    assert.deepEqual((await thrower.roll()).dices_rolled, expected);
    if (expected.length < 3) assert.equal((await again).dice, 6);
    else assert.deepEqual([(await again).position !== thrower.seat, (await again).dice], [true, 2], 'three sixes forfeit the turn');
  }
  const view = await (await fetch(`${h.server.url}/dev/table?room=${created.room}`)).json();
  assert.deepEqual([view.data.phase, view.data.seated, view.data.turn.seat, view.data.turn.next], ['playing', 2, (await first).position === a.seat ? b.seat : a.seat, 2]);
  assert.equal(view.data.table.users[a.seat].id, a.user.id);
  const list = await (await fetch(`${h.server.url}/dev/table`)).json();
  assert.deepEqual(list.data.map((e) => e.room), [created.room]);
  assert.deepEqual(h.refusals(), []);
});

test('the tokens hook puts a seat near home so a scripted match ends in a few throws', async (t) => {
  const h = await startServer({ seed: 5, dev: true });
  t.after(() => h.close());
  const devPost = async (fields) => {
    const res = await fetch(`${h.server.url}/dev/tokens`, { method: 'POST', body: new URLSearchParams(fields) });
    return res.json();
  };
  const a = await h.player();
  const b = await h.player();
  const created = await a.emit('createTable', { token: a.token, no_of_players: '2', room_fee: '20' });
  await a.joinPrivate(created.room);
  const { room } = created;
  for (const fields of [
    { room: 'x', seat: '0', tokens: '1,2,3,4' },
    { room, seat: '4', tokens: '1,2,3,4' },
    { room, seat: '0', tokens: '1,2,3' },
    { room, seat: '0', tokens: '1,2,3,57' },
    { room, seat: '0', tokens: '56,56,56,56' },
    { room, seat: '2', tokens: '1,2,3,4' },
    { room: '123456', seat: '0', tokens: '1,2,3,4' },
  ]) {
    assert.equal((await devPost(fields)).status, 0, JSON.stringify(fields));
  }
  assert.deepEqual((await devPost({ room, seat: String(a.seat), tokens: '56,56,56,51' })).data, {
    room,
    seat: a.seat,
    tokens: [56, 56, 56, 51],
  });
  await fetch(`${h.server.url}/dev/dice`, { method: 'POST', body: new URLSearchParams({ room, values: '5,5,5' }) });
  await b.joinPrivate(room);
  const done = await within(b.seen('complete_turn'), 'complete_turn');
  assert.deepEqual(done, { room, player_position: a.seat, rank: 1 });
  const end = await within(b.seen('end_game'), 'end_game');
  assert.deepEqual(end.game_data.slice(0, 2).map((d) => [d.player_index, d.rank, d.amount]), [[a.seat, 1, 36], [b.seat, 0, 0]]);
  assert.deepEqual(h.refusals(), []);
});

test('a player whose link dropped as the match ended resumes to its end; an acknowledged end is gone', async (t) => {
  const h = await startServer({ seed: 5, dev: true });
  t.after(() => h.close());
  const a = await h.player();
  const b = await h.player();
  const created = await a.emit('createTable', { token: a.token, no_of_players: '2', room_fee: '20' });
  await a.joinPrivate(created.room);
  const { room } = created;
  await fetch(`${h.server.url}/dev/tokens`, { method: 'POST', body: new URLSearchParams({ room, seat: String(a.seat), tokens: '56,56,56,51' }) });
  await fetch(`${h.server.url}/dev/dice`, { method: 'POST', body: new URLSearchParams({ room, values: '5,5,5' }) });
  const started = within(b.next('startGame'), 'startGame');
  await b.joinPrivate(room);
  await started;
  b.close();
  // b's turn comes first and times out; then a throws the 5 that brings it home.
  const end = within(a.seen('end_game'), 'end_game');
  for (let i = 0; i < 100 && h.ctx.lobby.tables.has(room); i++) {
    h.scheduler.advance(1000);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  const shown = await end;
  assert.equal((await a.join()).joined, 0, 'a acknowledged its end');

  const b2 = await h.connect(b.token);
  assert.equal((await b2.join()).joined, 1, 'b has an end it has not seen');
  const again = within(b2.next('end_game'), 'end_game sent again');
  const resumed = await b2.resume();
  assert.equal(resumed.status, 1);
  assert.equal(resumed.game_started, true);
  assert.equal(resumed.current_turn_type, '');
  assert.deepEqual(resumed.dices_rolled, []);
  assert.equal(resumed.table.room, room);
  assert.deepEqual(await again, shown);
  assert.equal((await b2.join()).joined, 0, 'b acknowledged it this time');
  const late = await b2.emit('join_previous', {});
  assert.equal(late.status, 0);
});
