'use strict';

// Every refused event: nothing changes, the refusal is logged, and the sender learns what
// the protocol allows (status 0 for join-type events, no answer for throws and moves).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, within } = require('./socket-harness');

// Emits `event` and reports whether an answer came. The server handles a socket's events in
// order, so once a ping sent after it is answered, an answer to `event` would have arrived.
async function answerOf(bot, event, payload) {
  let answer = null;
  bot.socket.emit(event, payload, (reply) => {
    answer = reply;
  });
  await within(bot.emit('ping', { pingCount: '0' }), 'ping');
  return answer;
}

// A started two-player match on seed 7: seat 0 (a) throws first, a 6 and then a 3.
async function startedMatch(t) {
  const h = await startServer({ seed: 7 });
  t.after(() => h.close());
  const a = await h.player({ autoplay: false });
  const b = await h.player({ autoplay: false });
  const prompt = within(b.next('make_diceroll'), 'make_diceroll');
  const room = await h.privateRoom([a, b]);
  assert.equal((await prompt).position, 0);
  assert.equal(a.seat, 0);
  const table = h.ctx.lobby.tables.get(room);
  const state = () => JSON.stringify({ table: table.tableState(), turn: table.turn, bonus: table.bonus });
  return { h, a, b, room, table, state };
}

test('throws: only the seat whose turn it is, for its own room, with a well-formed payload', async (t) => {
  const { h, a, b, room, state } = await startedMatch(t);
  const before = state();
  const cases = [
    [b, { room, pending_dices: '[]' }, /not this seat's turn/],
    [a, { room: '999999', pending_dices: '[]' }, /not the sender's table/],
    [a, { room: Number(room), pending_dices: '[]' }, /room is not a string/],
    [a, { room, pending_dices: [] }, /pending_dices is not a string/],
    [a, { room, pending_dices: '[7]' }, /pending_dices is not a valid/],
    [a, { room, pending_dices: '[1,2,3,4]' }, /pending_dices is not a valid/],
    [a, { room }, /pending_dices is not a string/],
    [a, 'hello', /payload is not an object/],
    [a, [room], /payload is not an object/],
  ];
  for (const [bot, payload, reason] of cases) {
    const count = h.refusals().length;
    assert.equal(await answerOf(bot, 'dice_rolled', payload), null, JSON.stringify(payload));
    assert.match(h.refusals()[count] ?? '', reason, JSON.stringify(payload));
  }
  assert.equal(state(), before, 'no refused throw changed the match');
  assert.equal(b.count('dice_rolled'), 0);
  assert.equal((await a.roll()).dice, 6, 'the real throw still gives the announced value');
});

test('moves: legal for a pending value, by the own seat, only when a move is due', async (t) => {
  const { h, a, room, state } = await startedMatch(t);
  const move = (fields) => ({ room, player_index: '0', token_index: '0', dice_value: '6', pending_dices: '[6,3]', ...fields });
  const repeated = within(a.next('make_diceroll'), 'repeated prompt');
  assert.equal(await answerOf(a, 'move_made', move({})), null);
  assert.match(h.refusals().at(-1), /no move is due/);
  assert.equal((await repeated).position, 0, 'the seat is told again that it must throw');
  await a.roll();
  const request = within(a.next('make_move'), 'make_move');
  await a.roll();
  assert.deepEqual((await request).dices_rolled, [6, 3]);
  const before = state();
  const cases = [
    [move({ token_index: '0', dice_value: '3' }), /token 0 cannot walk 3/],
    [move({ dice_value: '5' }), /5 is not a pending value/],
    [move({ player_index: '2' }), /player_index 2 is not the sender's seat 0/],
    [move({ token_index: '7' }), /token_index is not a valid/],
    [move({ token_index: 1 }), /token_index is not a string/],
    [move({ dice_value: '6.0' }), /dice_value is not a valid/],
    [move({ player_index: undefined }), /player_index is not a string/],
    [move({ room: '123' }), /not the sender's table/],
  ];
  for (const [payload, reason] of cases) {
    assert.equal(await answerOf(a, 'move_made', payload), null, JSON.stringify(payload));
    assert.match(h.refusals().at(-1), reason, JSON.stringify(payload));
  }
  assert.equal(state(), before, 'no refused move changed the match');
  assert.equal((await a.move(0, 6)).status, 1, 'the legal move is still accepted');
});

test('only the socket attached to the seat acts; a resumed seat leaves the old socket out', async (t) => {
  const { h, a, room } = await startedMatch(t);
  const second = await h.connect(a.token, false);
  await second.join();
  assert.equal((await second.resume()).status, 1);
  assert.equal(await answerOf(a, 'dice_rolled', { room, pending_dices: '[]' }), null);
  assert.match(h.refusals().at(-1), /sender holds no seat/);
  const stranger = await h.player();
  assert.equal(await answerOf(stranger, 'dice_rolled', { room, pending_dices: '[]' }), null);
  assert.equal(await answerOf(stranger, 'requestTokens', { room }), null);
  const unjoined = await h.connect('', false);
  assert.deepEqual(await unjoined.emit('join_previous', {}), { status: 0, message: 'You are not playing any game' });
  assert.equal((await second.roll()).dice, 6);
});

test('emoji: only from the own seat, relayed to the others as strings', async (t) => {
  const { h, a, b, room } = await startedMatch(t);
  assert.equal(await answerOf(a, 'send_emoji', { room, position: '2', emoji_index: '1' }), null);
  assert.match(h.refusals().at(-1), /position 2 is not the sender's seat 0/);
  assert.equal(await answerOf(a, 'send_emoji', { room, position: '0', emoji_index: 'x' }), null);
  await within(b.emit('ping', { pingCount: '1' }), 'ping');
  assert.equal(b.count('received_emoji'), 0);
  const relayed = within(b.next('received_emoji'), 'received_emoji');
  assert.deepEqual(await a.emit('send_emoji', { room, position: '0', emoji_index: '3' }), { status: 1, message: '' });
  assert.deepEqual(await relayed, { room, position: '0', emoji_index: '3' });
  assert.equal(a.count('received_emoji'), 0, 'the sender does not get its own emoji back');
  const list = within(a.next('tokenList'), 'tokenList');
  await a.emit('requestTokens', { room });
  assert.deepEqual((await list).tokens.map((e) => e.tokens), [[-1, -1, -1, -1], [-1, -1, -1, -1]]);
});

test('join-type refusals answer status 0 with a message and change nothing', async (t) => {
  const { h, a, room } = await startedMatch(t);
  const poor = await h.player({ deposit: 10 });
  const idle = await h.player();
  const tables = () => [...h.ctx.lobby.tables.keys()].sort().join(',');
  const before = tables();
  const cases = [
    [idle, 'join', { token: 'f'.repeat(64) }, { status: 0, message: 'Your session has expired, please login again', joined: 0 }],
    [idle, 'joinTable', { token: idle.token, room: '000000', color: '0' }, { status: 0, message: 'Room not found' }],
    [idle, 'joinTable', { token: idle.token, room: ' 12ab', color: '0' }, { status: 0, message: 'Room not found' }],
    [idle, 'joinTable', { token: idle.token, room, color: '0' }, { status: 0, message: 'Game already started' }],
    [idle, 'joinTable', { token: idle.token, room, color: '9' }, { status: 0, message: 'Invalid request' }],
    [a, 'joinPublicTabel', { token: a.token, no_of_players: '2', room_fee: '20' }, { status: 0, message: 'You are already playing a game' }],
    [poor, 'joinPublicTabel', { token: poor.token, no_of_players: '2', room_fee: '20' }, { status: 0, message: 'Not enough amount in both wallet to play the game.' }],
    [idle, 'joinPublicTabel', { token: idle.token, no_of_players: '2', room_fee: '25' }, { status: 0, message: 'Invalid request' }],
    [idle, 'joinPublicTabel', { token: idle.token, no_of_players: 2, room_fee: '20' }, { status: 0, message: 'Invalid request' }],
    [poor, 'createTable', { token: poor.token, no_of_players: '2', room_fee: '20' }, { status: 0, room: '', message: 'Not enough amount in both wallet to create the game.' }],
    [idle, 'createTable', { token: idle.token, no_of_players: '5', room_fee: '20' }, { status: 0, room: '', message: 'Invalid request' }],
    [idle, 'leaveTable', { token: idle.token, room }, { status: 0, message: 'You are not at this table' }],
    [idle, 'get_online_players_in_table', { no_of_players: '2' }, { status: 0, message: 'Invalid request', count: 0 }],
  ];
  for (const [bot, event, payload, expected] of cases) {
    const answer = await bot.emit(event, payload);
    if (event === 'join') {
      assert.match(answer.server_time, /^\d+$/);
      delete answer.server_time;
    }
    assert.deepEqual(answer, expected, `${event} ${JSON.stringify(payload)}`);
  }
  assert.equal(tables(), before, 'no table was opened or closed');
  assert.equal(h.ctx.ledger.balances(poor.user.id).main_wallet, 1000);
  assert.equal((await a.roll()).dice, 6, 'the match carries on');
});
