'use strict';

// Shared set-up of the socket tests: the real server on a free loopback port, its lobby on
// the virtual clock, players with accounts, sessions and money, and bounded waits.

const { createServer } = require('../src/app');
const { VirtualScheduler } = require('../src/socket/scheduler');
const { Bot } = require('../src/socket/bot');

const WAIT_LIMIT_MS = 10000;

// Rejects when `promise` has not settled within `ms` of real time, so a missing event fails
// the test instead of hanging it.
function within(promise, what, ms = WAIT_LIMIT_MS) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

async function startServer({ seed = 7, turnSeconds = 30, waitSeconds = 120, stepMs = 0, dev = false } = {}) {
  const lines = [];
  const server = await createServer({ port: 0, host: '127.0.0.1', dbFile: ':memory:', dev, seed, turnSeconds, waitSeconds, log: (line) => lines.push(line) });
  const { ctx } = server;
  if (!ctx.accounts) ctx.accounts = new (require('../src/accounts/accounts').Accounts)(server.db);
  if (!ctx.ledger) ctx.ledger = new (require('../src/ledger/ledger').Ledger)(server.db);
  const scheduler = new VirtualScheduler(1_000_000);
  ctx.lobby.configure({ scheduler, stepMs, seed });
  const bots = [];
  let players = 0;

  // A new account with `deposit` units, connected and registered with `join`.
  async function player({ deposit = 1000, autoplay = true, name } = {}) {
    players += 1;
    const user = ctx.accounts.create({ mobileNo: `9${String(players).padStart(9, '0')}`, username: name ?? `player${players}` });
    if (deposit > 0) ctx.ledger.creditDeposit(user.id, deposit * 100, 'test');
    const token = ctx.accounts.issueSession(user.id);
    const bot = await connect(token, autoplay);
    bot.user = user;
    const joined = await bot.join();
    if (joined.status !== 1) throw new Error(`join refused: ${joined.message}`);
    return bot;
  }

  async function connect(token, autoplay = true) {
    const bot = new Bot({ url: server.url, token, autoplay, ackTimeoutMs: WAIT_LIMIT_MS });
    bots.push(bot);
    await bot.connect();
    return bot;
  }

  // Seats `bots` at one new private room, in order; resolves with the room code.
  async function privateRoom(seated, fee = 20) {
    const created = await seated[0].emit('createTable', { token: seated[0].token, no_of_players: String(seated.length), room_fee: String(fee) });
    if (created.status !== 1) throw new Error(`createTable refused: ${created.message}`);
    for (const bot of seated) {
      const answer = await bot.joinPrivate(created.room);
      if (answer.status !== 1) throw new Error(`joinTable refused: ${answer.message}`);
    }
    return created.room;
  }

  function refusals() {
    return lines.filter((line) => line.startsWith('refused '));
  }

  async function close() {
    for (const bot of bots) bot.close();
    await server.close();
  }

  return { server, ctx, scheduler, lines, player, connect, privateRoom, refusals, close };
}

module.exports = { startServer, within };
