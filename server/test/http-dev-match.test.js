'use strict';
// The --dev hook that writes a finished two-seat match into the books.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, post, uniqueMobile } = require('./http-support');

const account = async (server, mainWallet) => {
  const mobile = uniqueMobile();
  const made = await post(server, '/dev/account', { mobile_no: mobile, main_wallet: String(mainWallet) });
  assert.equal(made.status, 1, made.message);
  return { mobile, token: made.data.token };
};

test('dev match result: fees, the prize, game history and balanced books', async (t) => {
  const server = await startServer(t);
  const winner = await account(server, 300);
  const loser = await account(server, 150);
  const result = await post(server, '/dev/match_result', { winner: winner.mobile, loser: loser.mobile, fee: '100' });
  assert.equal(result.status, 1, result.message);
  assert.equal(result.data.prize, 180);
  const profile = (await post(server, '/auto_login', { token: winner.token })).data;
  assert.deepEqual([profile.main_wallet, profile.win_wallet, profile.total_match, profile.total_win], [200, 180, 1, 1]);
  const games = (await post(server, '/game_history', { token: loser.token })).data;
  assert.deepEqual(
    games.map((g) => [g.room, g.fees, g.pl]),
    [[result.data.room, 100, -100]],
  );
  const books = await (await fetch(`${server.url}/dev/invariant`)).json();
  assert.equal(books.data.ok, true);
  assert.equal(books.data.commission, 2000);
});

test('dev match result: refusals', async (t) => {
  const server = await startServer(t);
  const rich = await account(server, 300);
  const poor = await account(server, 10);
  const cases = [
    [{ winner: rich.mobile, loser: poor.mobile, fee: '100' }, 'A player cannot pay the entry fee'],
    [{ winner: rich.mobile, loser: poor.mobile, fee: '1.5' }, 'fee must be whole units'],
    [{ winner: rich.mobile, loser: rich.mobile, fee: '1' }, 'Unknown or identical players'],
  ];
  for (const [fields, message] of cases) {
    const answer = await post(server, '/dev/match_result', fields);
    assert.equal(answer.status, 0);
    assert.equal(answer.message, message);
  }
  const books = await (await fetch(`${server.url}/dev/invariant`)).json();
  assert.equal(books.data.deposits, 31000);
  assert.equal(books.data.ok, true);
});

test('dev match result: absent without --dev', async (t) => {
  const server = await startServer(t, { dev: false });
  const res = await fetch(`${server.url}/dev/match_result`, { method: 'POST' });
  assert.equal(res.status, 404);
});
