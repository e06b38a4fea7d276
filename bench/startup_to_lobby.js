'use strict';

// Start-up with a saved session: time from starting the headless client to the lobby panel
// shown and the lobby socket registered (the loading indicator hidden by the `join`
// acknowledgement), against the local dev server on loopback. A first run signs in through the
// login form so the data folder holds a session; every measured run then starts fresh from it.
// Prints one line per mode and a JSON summary; exits non-zero when a run fails.
//
//   node bench/startup_to_lobby.js [--runs 15] [--binary build/src/ludo] [--real-time]
//
// By default the client runs on the virtual clock (the start screen's 1 s pause and the 2 s
// registration delay are skipped, every network round trip is still waited for); --real-time
// also measures the same on the real clock.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.join(__dirname, '..');

function parseArgs(argv) {
  const options = { runs: 15, binary: path.join(ROOT, 'build', 'src', 'ludo'), realTime: false };
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] === '--runs') options.runs = Number(argv[++i]);
    else if (argv[i] === '--binary') options.binary = argv[++i];
    else if (argv[i] === '--real-time') options.realTime = true;
    else throw new Error(`bad argument ${argv[i]}`);
  }
  if (!Number.isInteger(options.runs) || options.runs < 1) throw new Error('--runs must be a whole number');
  return options;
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

// Runs the client with a script; resolves with the times at which the dump lines arrived.
function runClient(binary, url, dataDir, script, virtualTime, timeoutMs = 20000) {
  return new Promise((resolve, reject) => {
    const args = ['--headless', '--data-dir', dataDir, '--api-url', `${url}/`, '--socket-url',
      `${url.replace('http', 'ws')}/socket.io/?EIO=4&transport=websocket`, '--script', '-'];
    if (virtualTime) args.push('--virtual-time');
    const started = process.hrtime.bigint();
    const child = spawn(binary, args, { stdio: ['pipe', 'pipe', 'ignore'] });
    const lineTimes = [];
    let out = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('client run timed out'));
    }, timeoutMs);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const now = process.hrtime.bigint();
      while (lineTimes.length < out.split('\n').length - 1) lineTimes.push(now);
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      if (code !== 0 || lineTimes.length === 0) reject(new Error(`client exited with ${code}`));
      else {
        const lines = out.split('\n').filter((l) => l.length > 0);
        resolve({ seconds: lineTimes.map((t) => Number(t - started) / 1e9), dump: JSON.parse(lines[lines.length - 1]) });
      }
    });
    child.stdin.end(script);
  });
}

function visible(node, name) {
  if (node.name === name) return node.visible;
  return (node.children ?? []).some((c) => visible(c, name));
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p90: at(0.9), max: sorted[sorted.length - 1], min: sorted[0] };
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const { server, url } = await startServer();
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-bench-startup-'));
  const results = {};
  try {
    const mobile = '9000012345';
    const made = await fetch(`${url}/dev/account`, {
      method: 'POST',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: `mobile_no=${mobile}&password=secret12&otp_verified=Y`,
    }).then((r) => r.json());
    if (made.status !== 1) throw new Error(`no account: ${JSON.stringify(made)}`);
    await runClient(options.binary, url, dataDir,
      `until TitleUI visible 10\ntap Action_LoginOpen\nuntil LoginUI visible 5\ntype inploginPhone ${mobile}\n` +
      'type inploginpass secret12\ntap Action_Login\nuntil LobbyUI visible 10\ndump\nquit\n', false);

    const script = 'until LobbyUI visible 15\ndump\nuntil Hud hidden 15\ndump\nquit\n';
    const modes = options.realTime ? [['virtual clock', true], ['real clock', false]] : [['virtual clock', true]];
    for (const [mode, virtualTime] of modes) {
      const shown = [];
      const registered = [];
      for (let i = 0; i < options.runs; i += 1) {
        const { seconds, dump } = await runClient(options.binary, url, dataDir, script, virtualTime);
        if (!visible(dump.root, 'LobbyUI') || visible(dump.root, 'TitleUI')) throw new Error('not in the lobby');
        shown.push(seconds[0]);
        registered.push(seconds[1]);
      }
      results[mode] = { lobbyShown: summary(shown), joinAcknowledged: summary(registered) };
      for (const [what, s] of Object.entries(results[mode])) {
        console.log(`${mode}, ${what}: ${options.runs} runs, median ${s.median.toFixed(3)} s, ` +
          `p90 ${s.p90.toFixed(3)} s, min ${s.min.toFixed(3)} s, max ${s.max.toFixed(3)} s`);
      }
    }
  } finally {
    server.kill('SIGTERM');
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
  console.log(JSON.stringify({ bench: 'startup_to_lobby', runs: options.runs, results }));
}

main().catch((err) => {
  console.error(err.message);
  process.exit(1);
});
