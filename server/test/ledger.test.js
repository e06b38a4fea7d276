'use strict';
// The ledger on its own database: who pays an entry fee from which balance, prizes, refunds,
// referral shares and what the histories then list.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openDatabase } = require('../src/db');
const { Accounts } = require('../src/accounts/accounts');
const { PictureStore } = require('../src/accounts/picture_store');
const { Ledger, REFERRAL_BONUS_PAISE } = require('../src/ledger/ledger');
const { Histories } = require('../src/ledger/histories');
const { prizes } = require('../src/ledger/prize_table');

function books() {
  const db = openDatabase(':memory:');
  let clock = 1_700_000_000_000;
  const now = () => clock++;
  const accounts = new Accounts(db, { now, pictures: new PictureStore(db, { now }) });
  const ledger = new Ledger(db, { now });
  let n = 0;
  const player = ({ main = 0, win = 0, referredBy = null } = {}) => {
    n += 1;
    const user = accounts.create({ mobileNo: `90000000${String(n).padStart(2, '0')}`, username: `user${n}`, referredBy });
    if (main) ledger.creditAdmin(user.id, main, 'main');
    if (win) ledger.creditAdmin(user.id, win, 'win');
    return user;
  };
  return { db, ledger, histories: new Histories(db), player };
}

test('prize table: shares of the pot by table size, rounded down to whole units', () => {
  const cases = [
    [2, 2000, [3600, 0]],
    [3, 5000, [9000, 4500, 0]],
    [4, 2000, [4800, 2400, 0, 0]],
    [4, 15000, [36000, 18000, 0, 0]],
    [3, 2000, [3600, 1800, 0]],
  ];
  for (const [seats, fee, expected] of cases) assert.deepEqual(prizes(seats, fee), expected, `${seats} seats at ${fee}`);
  assert.throws(() => prizes(5, 2000));
});

test('entry fees come from the deposit balance first, then from winnings; a shortfall charges nobody', () => {
  const { ledger, player } = books();
  const a = player({ main: 1500, win: 500 });
  const b = player({ main: 5000 });
  const poor = player({ main: 1000, win: 999 });
  assert.deepEqual(ledger.startMatch({ matchId: 'm0', room: '1', feePaise: 2000, noOfPlayers: 2, userIds: [b.id, poor.id] }), { ok: false, userId: poor.id });
  assert.deepEqual(ledger.balances(b.id), { main_wallet: 5000, win_wallet: 0 }, 'nothing taken when the table cannot start');
  assert.ok(ledger.startMatch({ matchId: 'm1', room: '1', feePaise: 2000, noOfPlayers: 2, userIds: [a.id, b.id] }).ok);
  assert.deepEqual(ledger.balances(a.id), { main_wallet: 0, win_wallet: 0 });
  assert.deepEqual(ledger.balances(b.id), { main_wallet: 3000, win_wallet: 0 });
  assert.equal(ledger.checkInvariant().stakesHeld, 4000);
  assert.ok(ledger.checkInvariant().ok);
  assert.deepEqual(ledger.startMatch({ matchId: 'm1', room: '1', feePaise: 2000, noOfPlayers: 2, userIds: [a.id, b.id] }), { ok: false, reason: 'match already started' });

  // An aborted match gives each player back exactly what was taken, to the balance it came from.
  assert.equal(ledger.abortMatch('m1').refunded, 4000);
  assert.deepEqual(ledger.balances(a.id), { main_wallet: 1500, win_wallet: 500 });
  assert.equal(ledger.abortMatch('m1').refunded, 0, 'refunded once');
  assert.ok(ledger.checkInvariant().ok);
});

test('a finished match pays prizes into winnings, keeps the rest as commission, shares it with referrers', () => {
  const { ledger, histories, player } = books();
  const referrer = player();
  const a = player({ main: 2000 });
  const b = player({ main: 2000, referredBy: referrer.id });
  ledger.startMatch({ matchId: 'm1', room: '424242', feePaise: 2000, noOfPlayers: 2, userIds: [a.id, b.id] });
  assert.throws(() => ledger.finishMatch({ matchId: 'm1', results: [{ userId: a.id, rank: 1, prizePaise: 4100 }] }), /exceed the pot/);
  ledger.finishMatch({ matchId: 'm1', results: [{ userId: a.id, rank: 1, prizePaise: 3600 }, { userId: b.id, rank: 2, prizePaise: 0 }] });
  assert.deepEqual(ledger.balances(a.id), { main_wallet: 0, win_wallet: 3600 });
  assert.deepEqual(ledger.balances(referrer.id), { main_wallet: 0, win_wallet: REFERRAL_BONUS_PAISE });
  const invariant = ledger.checkInvariant();
  assert.ok(invariant.ok);
  assert.deepEqual([invariant.stakesHeld, invariant.commission], [0, 400 - REFERRAL_BONUS_PAISE]);
  assert.deepEqual(ledger.finishMatch({ matchId: 'm1', results: [] }), { ok: true, alreadyEnded: true });
  assert.deepEqual(ledger.matchStats(a.id), { total_match: 1, total_win: 1 });
  assert.deepEqual(ledger.matchStats(b.id), { total_match: 1, total_win: 0 });

  const [game] = histories.games(a.id);
  assert.deepEqual([game.room, game.fees, game.pl, game.rank], ['424242', 20, 16, 1]);
  assert.equal(histories.games(b.id)[0].pl, -20);
  assert.ok(Number.isInteger(game.created_at));
  const txns = histories.transactions(a.id).map((e) => [e.txn_type, e.status, e.txn_amount, e.txn_main_amount, e.txn_win_amount]);
  assert.deepEqual(txns, [['A', 'S', 20, 20, 0], ['G', 'S', -20, -20, 0], ['G', 'S', 36, 0, 36]], 'oldest first');
  assert.deepEqual(histories.referrals(referrer.id), [{ name: b.username, numeric_id: b.numeric_id, amount: REFERRAL_BONUS_PAISE / 100 }]);
  assert.deepEqual(histories.referrals(a.id), []);
});

test('a database file keeps accounts and money; a match left running by a crash is refunded at the next start', async (t) => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const { createServer } = require('../src/app');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-ledger-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'server.db');
  const db = openDatabase(file);
  const accounts = new Accounts(db, { pictures: new PictureStore(db) });
  const ledger = new Ledger(db);
  const a = accounts.create({ mobileNo: '9000000001', username: 'crash1' });
  const b = accounts.create({ mobileNo: '9000000002', username: 'crash2' });
  ledger.creditAdmin(a.id, 3000, 'main');
  ledger.creditAdmin(b.id, 1000, 'main');
  ledger.creditAdmin(b.id, 1000, 'win');
  ledger.startMatch({ matchId: 'm1', room: '1', feePaise: 1500, noOfPlayers: 2, userIds: [a.id, b.id] });
  db.close();

  const lines = [];
  const server = await createServer({ port: 0, dbFile: file, log: (line) => lines.push(line) });
  t.after(() => server.close());
  assert.ok(lines.some((line) => /refunded the stakes of 1 matches/.test(line)));
  const { ledger: restarted, accounts: known } = server.ctx;
  assert.equal(known.byMobile('9000000001').id, a.id);
  assert.deepEqual(restarted.balances(a.id), { main_wallet: 3000, win_wallet: 0 });
  assert.deepEqual(restarted.balances(b.id), { main_wallet: 1000, win_wallet: 1000 });
  assert.ok(restarted.checkInvariant().ok);
});
