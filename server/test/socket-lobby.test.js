'use strict';

// The lobby's events and the waiting room of a table, on the virtual clock.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, within } = require('./socket-harness');

test('join answers the server clock as a string and whether the player holds a seat', async (t) => {
  const h = await startServer();
  t.after(() => h.close());
  const a = await h.player();
  const first = await a.join();
  assert.equal(first.status, 1);
  assert.equal(typeof first.server_time, 'string');
  assert.ok(Math.abs(Number(first.server_time) - Date.now()) < 60000);
  assert.equal(first.joined, 0);
  const clock = await a.emit('srever_time', {});
  assert.match(clock.server_time, /^\d{13}$/);
  await a.joinPublic(2, 20);
  assert.equal((await a.join()).joined, 1, 'seated at a waiting table');
  await a.emit('leaveTable', { token: a.token, room: a.room });
  assert.equal((await a.join()).joined, 0);
});

test('online players: counted once per player, pushed when the count changes', async (t) => {
  const h = await startServer();
  t.after(() => h.close());
  const a = await h.player();
  const b = await h.player();
  const anonymous = await h.connect('', false);
  const again = await h.connect(a.token, false);
  await again.join();
  assert.deepEqual(await anonymous.emit('get_online_players', {}), { status: 1, count: 2 });
  const pushed = within(anonymous.next('broadcast_count'), 'broadcast_count');
  h.scheduler.advance(1000);
  assert.deepEqual(await pushed, { count: 2 });
  b.close();
  await within(
    (async () => {
      while ((await a.emit('get_online_players', {})).count !== 1);
    })(),
    'the count after a disconnect',
  );
  const dropped = within(a.next('broadcast_count'), 'second broadcast_count');
  h.scheduler.advance(1000);
  assert.deepEqual(await dropped, { count: 1 });
  const pushedToA = a.count('broadcast_count');
  again.close();
  await a.emit('get_online_players', {});
  h.scheduler.advance(1000);
  await within(a.emit('ping', { pingCount: '0' }), 'ping');
  assert.equal(a.count('broadcast_count'), pushedToA, 'a second socket of the same player changes nothing');
});

test('a menu that registers is pushed the online count at once, also when it has not changed', async (t) => {
  const h = await startServer();
  t.after(() => h.close());
  const a = await h.player();
  const b = await h.player();
  h.scheduler.advance(1000);
  // Everything the server sent before a ping's answer has arrived with it.
  const settled = async (bot) => {
    await within(bot.emit('ping', { pingCount: '1' }), 'ping');
    return bot.events.length;
  };
  const pushedSince = (bot, since) => bot.events.slice(since).filter((e) => e.event === 'broadcast_count').map((e) => e.payload);
  const sinceA = await settled(a);
  const sinceB = await settled(b);
  assert.equal((await a.join()).status, 1, 'the menu rebuilt after a match registers again');
  await settled(a);
  await settled(b);
  assert.deepEqual(pushedSince(a, sinceA), [{ count: 2 }]);
  assert.deepEqual(pushedSince(b, sinceB), [], 'the others are told only of changes');
});

test('private rooms: unique six-digit codes, one unused room per creator, joined by code', async (t) => {
  const h = await startServer();
  t.after(() => h.close());
  const players = [];
  for (let i = 0; i < 3; i++) players.push(await h.player());
  const codes = [];
  for (const p of players) {
    const created = await p.emit('createTable', { token: p.token, no_of_players: '3', room_fee: '50' });
    assert.deepEqual(Object.keys(created).sort(), ['message', 'room', 'status']);
    assert.equal(created.status, 1);
    codes.push(created.room);
  }
  assert.ok(codes.every((code) => /^\d{6}$/.test(code)));
  assert.equal(new Set(codes).size, 3);
  const replacement = await players[0].emit('createTable', { token: players[0].token, no_of_players: '2', room_fee: '20' });
  assert.deepEqual(await players[1].joinPrivate(codes[0]), { status: 0, message: 'Room not found' });
  const first = await players[1].joinPrivate(codes[1], 2);
  assert.equal(first.status, 1);
  assert.equal(first.position, 0);
  assert.equal(first.timerStart, 120);
  assert.equal(first.game_started, false);
  assert.equal(first.table.room_type, 'private');
  assert.equal(first.table.created_by, players[1].user.id);
  assert.equal(first.table.room_fee, 50);
  assert.equal(first.table.no_of_players, 3);
  h.scheduler.advance(30000);
  const arrival = within(players[1].next('playerJoin'), 'playerJoin');
  const second = await players[2].joinPrivate(` ${codes[1]} `);
  assert.equal(second.position, 1);
  assert.equal(second.timerStart, 90, 'the waiting time runs from the first player');
  assert.equal(second.table.users[0].name, players[1].user.username);
  assert.equal((await arrival).position, 1);
  assert.equal((await players[0].joinPrivate(replacement.room)).status, 1);
});

test('waiting tables: public matching by seats and fee, leaving frees the seat, an unfilled table expires', async (t) => {
  const h = await startServer({ waitSeconds: 60 });
  t.after(() => h.close());
  const [a, b, c] = [await h.player(), await h.player(), await h.player()];
  const sitA = await a.joinPublic(3, 100);
  assert.equal(sitA.timerStart, 60);
  assert.deepEqual(await c.emit('get_online_players_in_table', { no_of_players: '3', room_fee: '100' }), { status: 1, count: 1 });
  assert.deepEqual(await c.emit('get_online_players_in_table', { no_of_players: '3', room_fee: '50' }), { status: 1, count: 0 });
  assert.equal((await b.joinPublic(3, 100)).table.room, sitA.table.room);
  const left = within(a.next('playerLeft'), 'playerLeft');
  assert.deepEqual(await b.emit('leaveTable', { token: b.token, room: sitA.table.room }), { status: 1, message: '' });
  assert.deepEqual(await left, { room: sitA.table.room, position: 1, rank: 0 });
  assert.equal((await c.joinPublic(3, 100)).position, 1, 'the freed seat is taken again');
  h.scheduler.advance(60999);
  assert.equal((await a.join()).joined, 1);
  h.scheduler.advance(1);
  assert.equal((await a.join()).joined, 0, 'the table closed when its waiting time was over');
  assert.equal(h.ctx.lobby.tables.size, 0);
});

test('a full table starts only with connected players; the absent one is unseated', async (t) => {
  const h = await startServer();
  t.after(() => h.close());
  const [a, b, c] = [await h.player(), await h.player(), await h.player()];
  await a.joinPublic(2, 20);
  a.close();
  await within(
    (async () => {
      while ((await b.emit('get_online_players', {})).count !== 2);
    })(),
    'the disconnect',
  );
  const left = within(b.next('playerLeft'), 'playerLeft');
  const answer = await b.joinPublic(2, 20);
  assert.equal(answer.position, 2);
  assert.deepEqual(await left, { room: answer.table.room, position: 0, rank: 0 });
  assert.equal(b.count('startGame'), 0);
  const started = within(b.next('startGame'), 'startGame');
  await c.joinPublic(2, 20);
  assert.equal((await started).room, answer.table.room);
  assert.equal(h.ctx.ledger.balances(a.user.id).main_wallet, 100000, 'the absent player paid nothing');
});
