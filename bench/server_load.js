'use strict';

// Load run of the dev server's lobby and matches: one worker thread runs the server on
// loopback, others run socket.io-client bots that fill public tables and play every turn at
// once, rejoining after each match, for a bounded time: new matches start until --seconds have
// passed, running ones may end within --drain-seconds more, then every bot leaves its table.
// Prints tables completed, events per second, answer latency, errors and the money
// invariant; exits non-zero on any error or when the whole run overstays its bound.
//
//   node bench/server_load.js [--tables 250] [--seats 4] [--seconds 60] [--drain-seconds 60]
//                             [--turn-seconds 5] [--step-ms 20] [--client-threads 4] [--seed 1]

const path = require('node:path');
const { Worker, isMainThread, parentPort, workerData } = require('node:worker_threads');

const SERVER_DIR = path.join(__dirname, '..', 'server');
const FEE = 20;

function parseArgs(argv) {
  const options = { tables: 250, seats: 4, seconds: 60, drainSeconds: 60, turnSeconds: 5, stepMs: 20, clientThreads: 4, seed: 1 };
  const names = {
    '--tables': 'tables',
    '--seats': 'seats',
    '--seconds': 'seconds',
    '--drain-seconds': 'drainSeconds',
    '--turn-seconds': 'turnSeconds',
    '--step-ms': 'stepMs',
    '--client-threads': 'clientThreads',
    '--seed': 'seed',
  };
  for (let i = 0; i < argv.length; i += 2) {
    const name = names[argv[i]];
    const value = Number(argv[i + 1]);
    if (!name || !Number.isFinite(value) || value < 0) throw new Error(`bad argument ${argv[i]} ${argv[i + 1] ?? ''}`);
    options[name] = value;
  }
  if (![2, 3, 4].includes(options.seats)) throw new Error('--seats must be 2, 3 or 4');
  return options;
}

async function serverThread({ players, turnSeconds, stepMs, seed }) {
  const { createServer } = require(path.join(SERVER_DIR, 'src', 'app'));
  let refused = 0;
  let ended = 0;
  let errors = 0;
  const samples = [];
  const log = (line) => {
    if (line.startsWith('refused ')) {
      refused += 1;
      if (samples.length < 5) samples.push(line);
    } else if (line.startsWith('error ')) {
      errors += 1;
      if (samples.length < 5) samples.push(line);
    } else if (line.endsWith(' ended')) {
      ended += 1;
    }
  };
  const server = await createServer({ port: 0, host: '127.0.0.1', dbFile: ':memory:', seed, turnSeconds, waitSeconds: 120, log });
  const { ctx } = server;
  ctx.lobby.configure({ stepMs, seed });
  const tokens = [];
  for (let i = 0; i < players; i++) {
    const user = ctx.accounts.create({ mobileNo: `8${String(i).padStart(9, '0')}`, username: `bot${i}` });
    ctx.ledger.creditDeposit(user.id, 1_000_000 * 100, 'load run');
    tokens.push(ctx.accounts.issueSession(user.id));
  }
  parentPort.postMessage({ kind: 'ready', url: server.url, tokens });
  parentPort.on('message', async (message) => {
    if (message.kind !== 'finish') return;
    const open = [...ctx.lobby.tables.values()];
    const cutMatches = open.filter((table) => table.phase === 'playing').length;
    for (const table of open) table.close('load run over');
    const invariant = ctx.ledger.checkInvariant();
    await server.close();
    parentPort.postMessage({ kind: 'report', ended, refused, errors, samples, invariant, openTables: open.length, cutMatches });
  });
}

async function clientThread({ url, tokens, seats, seconds, drainSeconds }) {
  const { Bot } = require(path.join(SERVER_DIR, 'src', 'socket', 'bot'));
  const deadline = Date.now() + seconds * 1000;
  const cutoff = deadline + drainSeconds * 1000;
  let events = 0;
  let matches = 0;
  let cut = 0;
  let lifeLost = 0;
  const latencies = [];
  const errors = [];
  const bots = [];

  // Resolves when the bot should give up its table: at the deadline if its match has not
  // started by then, at the cutoff in any case.
  function giveUp(bot, room) {
    return new Promise((resolve) => {
      const atDeadline = setTimeout(() => {
        if (bot.startedRoom !== room) resolve('abandoned');
      }, Math.max(0, deadline - Date.now()));
      const atCutoff = setTimeout(() => resolve('cut'), Math.max(0, cutoff - Date.now()));
      atDeadline.unref();
      atCutoff.unref();
    });
  }

  async function play(bot) {
    while (Date.now() < deadline) {
      const answer = await bot.joinPublic(seats, FEE);
      if (answer.status !== 1) throw new Error(`joinPublicTabel refused: ${answer.message}`);
      const room = answer.table.room;
      const outcome = await Promise.race([
        bot.next('end_game', (payload) => payload.room === room).then(() => 'ended'),
        giveUp(bot, room),
      ]);
      if (outcome === 'cut') {
        // The server closes what is still running once every bot has stopped.
        cut += 1;
        return;
      }
      if (outcome === 'abandoned') {
        await bot.emit('leaveTable', { token: bot.token, room });
        return;
      }
      matches += 1;
    }
  }

  await Promise.all(
    tokens.map(async (token) => {
      const bot = new Bot({ url, token, ackTimeoutMs: 30000 });
      bots.push(bot);
      await bot.connect();
      const originalReceived = bot.received.bind(bot);
      bot.received = (event, payload) => {
        events += 1;
        if (event === 'life_deduct') lifeLost += 1;
        if (event === 'startGame') bot.startedRoom = payload.room;
        bot.events.length = 0;
        originalReceived(event, payload);
      };
      const originalEmit = bot.emit.bind(bot);
      bot.emit = (event, payload, apply) => {
        const sent = performance.now();
        return originalEmit(event, payload, (answer) => {
          if (event === 'dice_rolled' || event === 'move_made') latencies.push(performance.now() - sent);
          return apply ? apply(answer) : answer;
        });
      };
      const joined = await bot.join();
      if (joined.status !== 1) throw new Error('join refused');
    }),
  );
  parentPort.postMessage({ kind: 'connected' });
  await new Promise((resolve) => parentPort.once('message', resolve));
  const started = Date.now();
  await Promise.all(bots.map((bot) => play(bot).catch((err) => errors.push(err.message))));
  const elapsed = (Date.now() - started) / 1000;
  for (const bot of bots) {
    for (const err of bot.errors) errors.push(err.message);
    bot.close();
  }
  latencies.sort((a, b) => a - b);
  parentPort.postMessage({ kind: 'report', events, matches, cut, lifeLost, latencies: sample(latencies), errors: errors.slice(0, 5), errorCount: errors.length, elapsed });
}

// At most 10,000 evenly spaced values of a sorted list, so that the percentiles survive the merge.
function sample(sorted) {
  if (sorted.length <= 10000) return sorted;
  return Array.from({ length: 10000 }, (_, i) => sorted[Math.floor((i * sorted.length) / 10000)]);
}

function percentile(sorted, p) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] : 0;
}

function once(worker, kind) {
  return new Promise((resolve, reject) => {
    const onMessage = (message) => {
      if (message.kind === kind) {
        worker.off('message', onMessage);
        resolve(message);
      }
    };
    worker.on('message', onMessage);
    worker.once('error', reject);
  });
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const players = options.tables * options.seats;
  const workers = [];
  // The whole run is bounded: set-up, the play time, the drain and a minute for the report.
  const bound = setTimeout(() => {
    console.error(`load run overstayed ${options.seconds + options.drainSeconds + 120} s: stopped`);
    Promise.all(workers.map((worker) => worker.terminate())).finally(() => process.exit(1));
  }, (options.seconds + options.drainSeconds + 120) * 1000);
  bound.unref();
  const server = new Worker(__filename, { workerData: { role: 'server', players, ...options } });
  workers.push(server);
  const ready = await once(server, 'ready');
  const threads = Math.max(1, Math.min(options.clientThreads, players));
  const clients = [];
  for (let t = 0; t < threads; t++) {
    const tokens = ready.tokens.filter((_, i) => i % threads === t);
    const data = { role: 'client', url: ready.url, tokens, seats: options.seats, seconds: options.seconds, drainSeconds: options.drainSeconds };
    clients.push(new Worker(__filename, { workerData: data }));
  }
  workers.push(...clients);
  await Promise.all(clients.map((worker) => once(worker, 'connected')));
  const reports = clients.map((worker) => once(worker, 'report'));
  for (const worker of clients) worker.postMessage({ kind: 'go' });
  const results = await Promise.all(reports);
  server.postMessage({ kind: 'finish' });
  const serverReport = await once(server, 'report');
  await Promise.all(workers.map((worker) => worker.terminate()));
  clearTimeout(bound);

  const elapsed = Math.max(...results.map((r) => r.elapsed));
  const events = results.reduce((sum, r) => sum + r.events, 0);
  const errorCount = results.reduce((sum, r) => sum + r.errorCount, 0) + serverReport.refused + serverReport.errors;
  const lifeLost = results.reduce((sum, r) => sum + r.lifeLost, 0);
  const cut = results.reduce((sum, r) => sum + r.cut, 0);
  const latencies = results.flatMap((r) => r.latencies).sort((a, b) => a - b);
  const { invariant } = serverReport;
  console.log(`connections: ${players} (${options.tables} tables of ${options.seats} at a time), client threads: ${threads}`);
  console.log(`turn seconds: ${options.turnSeconds}, step ms: ${options.stepMs}, seed: ${options.seed}, run: ${elapsed.toFixed(1)} s (new matches for ${options.seconds} s, drain up to ${options.drainSeconds} s)`);
  console.log(`tables completed: ${serverReport.ended}, matches cut short (refunded) at the end of the drain: ${serverReport.cutMatches} (${cut} seats)`);
  console.log(`events received by the bots: ${events} (${Math.round(events / elapsed)} per second)`);
  console.log(`throw and move answers: p50 ${percentile(latencies, 0.5).toFixed(1)} ms, p99 ${percentile(latencies, 0.99).toFixed(1)} ms, max ${percentile(latencies, 1).toFixed(1)} ms`);
  console.log(`lives lost to timeouts: ${lifeLost}, tables still open when the bots stopped: ${serverReport.openTables}`);
  console.log(`errors: ${errorCount} (refused ${serverReport.refused}, server ${serverReport.errors})`);
  for (const line of [...serverReport.samples, ...results.flatMap((r) => r.errors)]) console.log(`  ${line}`);
  console.log(
    `money invariant: ${invariant.ok ? 'ok' : 'BROKEN'} (deposits ${invariant.deposits}, balances ${invariant.balances}, ` +
      `stakes held ${invariant.stakesHeld}, commission ${invariant.commission}, withdrawals ${invariant.withdrawals})`,
  );
  process.exitCode = errorCount === 0 && lifeLost === 0 && invariant.ok ? 0 : 1;
}

if (isMainThread) {
  main().catch((err) => {
    console.error(err.stack || err.message);
    process.exit(1);
  });
} else if (workerData.role === 'server') {
  serverThread(workerData);
} else {
  clientThread(workerData).catch((err) =>
    parentPort.postMessage({ kind: 'report', events: 0, matches: 0, cut: 0, lifeLost: 0, latencies: [], errors: [err.message], errorCount: 1, elapsed: 0 }),
  );
}
