'use strict';
// Many simulated matches on the real ledger: tables of every size and fee side by side, with
// players who play, sleep through turns or walk out, deposits and withdrawals in between and a
// shutdown in the middle of play. At every check no money has been created or lost.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openDatabase } = require('../src/db');
const { Accounts } = require('../src/accounts/accounts');
const { PictureStore } = require('../src/accounts/picture_store');
const { Ledger } = require('../src/ledger/ledger');
const { Withdrawals } = require('../src/ledger/withdrawals');
const { Table } = require('../src/socket/table');
const { VirtualScheduler } = require('../src/socket/scheduler');
const { SeededRandom } = require('../src/socket/dice');
const { movableTokens } = require('../src/rules/board');

const TIMING = { turnMs: 30000, waitMs: 120000, graceMs: 1000, stepMs: 1000 };
const FEES = [20, 50, 100, 500];

function world(seed) {
  const db = openDatabase(':memory:');
  const scheduler = new VirtualScheduler(1_700_000_000_000);
  const now = () => scheduler.now();
  const accounts = new Accounts(db, { now, pictures: new PictureStore(db, { now }) });
  const ledger = new Ledger(db, { now });
  const withdrawals = new Withdrawals(db, ledger);
  const random = new SeededRandom(seed, 'simulation');
  const users = [];
  for (let i = 0; i < 16; i++) {
    let user = accounts.create({ mobileNo: `70000000${String(i).padStart(2, '0')}`, username: `sim${i}`, fullName: 'Sim Player' });
    user = accounts.update(user.id, { address1: '1 Main Road', address2: '', city: 'Pune', state: 'Maharashtra', pincode: '411001' });
    accounts.markOtpVerified(user.id);
    ledger.creditDeposit(user.id, (200 + random.int(2000)) * 100, 'simulation');
    users.push({ ...accounts.byId(user.id), name: user.username });
  }
  return { db, scheduler, accounts, ledger, withdrawals, random, users };
}

// A seat's client: plays a random legal move, or (sleepy) lets some turns run out, or (leaver)
// walks out at some prompt. It acts a moment after each prompt, as a client would.
function agent(w, table, kind) {
  const socket = {
    emit(event, payload) {
      if ((event !== 'make_diceroll' && event !== 'make_move') || payload.position !== socket.seat) return;
      w.scheduler.setTimeout(() => act(event), 10 + w.random.int(500));
    },
  };
  const act = (event) => {
    if (table.phase !== 'playing' || table.seats[socket.seat]?.isLeft) return;
    if (kind === 'sleepy' && w.random.int(4) === 0) return;
    if (kind === 'leaver' && w.random.int(40) === 0) {
      table.leave(socket.seat);
      return;
    }
    const outcome =
      event === 'make_diceroll' ? table.diceRolled(socket.seat) : (() => {
        const tokens = table.seats[socket.seat].tokens;
        const choices = table.turn.pending.flatMap((value) => movableTokens(tokens, value).map((token) => [token, value]));
        const [token, value] = choices[w.random.int(choices.length)];
        return table.moveMade(socket.seat, socket.seat, token, value);
      })();
    assert.ok(!outcome.refused, outcome.refused);
    outcome.after();
  };
  return socket;
}

function openTable(w, number) {
  const noOfPlayers = 2 + (number % 3);
  const fee = FEES[w.random.int(FEES.length)];
  const closed = { done: false };
  const table = new Table({
    room: String(100000 + number),
    roomType: 'public',
    fee,
    noOfPlayers,
    createdBy: '',
    matchId: `match-${number}`,
    services: {
      scheduler: w.scheduler,
      random: new SeededRandom(number, 'table'),
      ledger: w.ledger,
      log: () => {},
      timing: TIMING,
      onClosed: () => (closed.done = true),
      onUserGone: () => {},
    },
  });
  const seated = new Set();
  while (seated.size < noOfPlayers) {
    const user = w.users[w.random.int(w.users.length)];
    if (seated.has(user.id)) continue;
    seated.add(user.id);
    const kinds = ['player', 'player', 'sleepy', 'leaver'];
    const socket = agent(w, table, kinds[w.random.int(kinds.length)]);
    socket.seat = table.addPlayer(user, socket, 0);
  }
  table.tryStart();
  return { table, closed };
}

function assertBooks(w, when) {
  const books = w.ledger.checkInvariant();
  assert.ok(books.ok, `${when}: ${JSON.stringify(books)}`);
  return books;
}

test('the books balance after many simulated matches, withdrawals and a shutdown mid-match', () => {
  const w = world(2024);
  let number = 0;
  const BATCHES = 25;
  for (let batch = 0; batch < BATCHES; batch++) {
    const tables = [];
    for (let i = 0; i < 4; i++) tables.push(openTable(w, number++));
    const last = batch === BATCHES - 1;
    for (let step = 0; step < 20000 && tables.some((t) => !t.closed.done); step++) {
      w.scheduler.advance(1000);
      if (step % 25 === 0) assertBooks(w, `batch ${batch} step ${step}`);
      if (last && step === 40) tables.forEach((t) => t.table.close('server shutdown'));
    }
    assert.ok(tables.every((t) => t.closed.done), `batch ${batch} ended`);
    // Between matches: a withdrawal request or two, some settled, and a fresh deposit.
    for (const user of w.users.slice(batch % 4, (batch % 4) + 3)) {
      const win = w.ledger.balances(user.id).win_wallet;
      if (win >= 5000) {
        const asked = w.withdrawals.request(w.accounts.byId(user.id), 'upi', { amount: String(Math.floor(win / 200)), vpa: 'sim@okaxis' });
        if (asked.ok && w.random.int(2) === 0) w.withdrawals.settle(asked.id, w.random.int(2) ? 'S' : 'R');
      }
      w.ledger.creditDeposit(user.id, 10000, 'top-up');
    }
    assertBooks(w, `after batch ${batch}`);
  }
  const books = assertBooks(w, 'at the end');
  assert.equal(books.stakesHeld, 0, 'no stake is left held once every table closed');
  assert.ok(books.commission > 0 && books.withdrawals > 0);
  const states = w.db.prepare('SELECT state, COUNT(*) AS n FROM matches GROUP BY state').all();
  const count = Object.fromEntries(states.map((r) => [r.state, r.n]));
  assert.ok(count.finished >= 50, JSON.stringify(count));
  assert.ok(count.aborted >= 1, 'the shutdown refunded the matches it cut short');
  assert.ok(count.finished + count.aborted < number, 'some tables never started because a player could not pay');
});
