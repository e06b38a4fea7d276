'use strict';

// Idle CPU of the game in a real X11 window beside a bare SDL2 window (bench_idle_cpu), in the
// same run and under the same Xvfb: the title screen with no session, and the lobby with a saved
// session against the local dev server. Each process's CPU time (user + system, /proc) is taken
// over 10 s of idling after it settled. Target: the game under 3% of a core at both. Beside them,
// an offline match on the local turn (an animation: the turn's frame and the die pulse) and the
// same match behind the exit question, where nothing moves and the window must sleep again.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/idle_cpu.js [--runs 3] [--build build/release]
//   [--binary PATH]  measures another build of the game (the bare window stays this build's)

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.join(__dirname, '..');
const TICKS = 100; // USER_HZ on Linux
const SETTLE_S = 4;
const MEASURE_S = 10;

function parseArgs(argv) {
  const options = { runs: 3, build: path.join(ROOT, 'build', 'release'), binary: null };
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] === '--runs') options.runs = Number(argv[++i]);
    else if (argv[i] === '--build') options.build = argv[++i];
    else if (argv[i] === '--binary') options.binary = argv[++i];
    else throw new Error(`bad argument ${argv[i]}`);
  }
  options.binary ??= path.join(options.build, 'src', 'ludo');
  if (!process.env.DISPLAY) throw new Error('no DISPLAY: run it under xvfb-run');
  return options;
}

const sleep = (ms) => new Promise((r) => { setTimeout(r, ms); });

function cpuTicks(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]); // utime, stime
}

// Starts a command; once `ready` resolves, waits SETTLE_S, then measures MEASURE_S seconds of
// CPU; resolves with the percentage of one core.
function measure(command, args, ready = () => Promise.resolve(), env = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, {
      stdio: ['pipe', 'pipe', 'ignore'],
      env: { ...process.env, SDL_AUDIODRIVER: 'disk', SDL_DISKAUDIOFILE: '/dev/null', ...env },
    });
    let failed = null;
    child.on('error', reject);
    child.on('exit', (code) => { if (failed === null && code !== 0) failed = code; });
    (async () => {
      await ready(child);
      await sleep(SETTLE_S * 1000);
      const before = cpuTicks(child.pid);
      await sleep(MEASURE_S * 1000);
      const after = cpuTicks(child.pid);
      child.kill('SIGTERM');
      if (failed !== null) throw new Error(`${command} exited with ${failed}`);
      resolve((100 * (after - before)) / TICKS / MEASURE_S);
    })().catch((err) => { child.kill('SIGKILL'); reject(err); });
  });
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('node', [path.join(ROOT, 'server', 'main.js'), '--port', '0', '--host', '127.0.0.1', '--dev'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`dev server did not start: ${seen}`)), 30000);
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const m = /listening on (http:\/\/[0-9.]+:[0-9]+)/.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve({ server, url: m[1] });
      }
    });
    server.on('exit', () => reject(new Error('dev server exited')));
  });
}

function gameArgs(url, dataDir, extra = []) {
  return ['--data-dir', dataDir, '--api-url', `${url}/`, '--socket-url',
    `${url.replace('http', 'ws')}/socket.io/?EIO=4&transport=websocket`, '--script', '-', ...extra];
}

// Resolves when the child has printed `lines` lines (the script's dumps).
function linesPrinted(child, lines) {
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the game did not get there')), 30000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (out.split('\n').length - 1 >= lines) {
        clearTimeout(timer);
        resolve();
      }
    });
  });
}

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { min: sorted[0], median: sorted[Math.floor(sorted.length / 2)], max: sorted[sorted.length - 1] };
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const bare = path.join(options.build, 'bench', 'bench_idle_cpu');
  const { server, url } = await startServer();
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-bench-idle-'));
  const results = { bare: [], title: [], lobby: [], turn: [], paused: [] };
  try {
    const mobile = '9000054321';
    const made = await fetch(`${url}/dev/account`, {
      method: 'POST',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: `mobile_no=${mobile}&password=secret12&otp_verified=Y`,
    }).then((r) => r.json());
    if (made.status !== 1) throw new Error(`no account: ${JSON.stringify(made)}`);
    const session = path.join(work, 'session');
    await new Promise((resolve, reject) => {
      const child = spawn(options.binary, ['--headless', ...gameArgs(url, session)], { stdio: ['pipe', 'ignore', 'ignore'] });
      child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`sign-in run exited with ${code}`))));
      child.stdin.end(`until TitleUI visible 10\ntap Action_LoginOpen\nuntil LoginUI visible 5\n` +
        `type inploginPhone ${mobile}\ntype inploginpass secret12\ntap Action_Login\nuntil LobbyUI visible 10\nquit\n`);
    });
    const long = 'wait 600\nquit\n';
    for (let run = 0; run < options.runs; run += 1) {
      results.bare.push(await measure(bare, ['600']));
      const fresh = path.join(work, `title${run}`);
      results.title.push(await measure(options.binary, gameArgs(url, fresh), async (child) => {
        child.stdin.end(`until TitleUI visible 15\ndump\n${long}`);
        await linesPrinted(child, 1);
      }));
      results.lobby.push(await measure(options.binary, gameArgs(url, session), async (child) => {
        child.stdin.end(`until LobbyUI visible 15\nuntil Hud hidden 15\ndump\n${long}`);
        await linesPrinted(child, 1);
      }));
      // An offline match on the local player's first turn (the turn's frame and the die pulse:
      // an animation), then the same behind the exit question (paused: nothing moves).
      const offline = ['--offline', '--players', '2', '--color', '0'];
      results.turn.push(await measure(options.binary, gameArgs(url, path.join(work, `turn${run}`), offline),
        async (child) => {
          child.stdin.end(`until BoardLayer visible 15\nwait 3.5\ndump\n${long}`);
          await linesPrinted(child, 1);
        }));
      results.paused.push(await measure(options.binary, gameArgs(url, path.join(work, `paused${run}`), offline),
        async (child) => {
          child.stdin.end(`until BoardLayer visible 15\nwait 3.5\nkey back\ndump\n${long}`);
          await linesPrinted(child, 1);
        }));
    }
  } finally {
    server.kill('SIGTERM');
    fs.rmSync(work, { recursive: true, force: true });
  }
  for (const [what, values] of Object.entries(results)) {
    const s = stats(values);
    console.log(`${what.padEnd(6)} ${values.map((v) => v.toFixed(1)).join(' ')} % of a core ` +
      `(median ${s.median.toFixed(1)}, max ${s.max.toFixed(1)})`);
  }
  console.log(JSON.stringify({ bench: 'idle_cpu', runs: options.runs, seconds: MEASURE_S, results }));
}

main().catch((err) => {
  console.error(err.message);
  process.exit(1);
});
