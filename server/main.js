'use strict';
// Command-line entry of the dev operator server.
const { createServer } = require('./src/app');

const USAGE =
  'usage: node server/main.js [--port P] [--host 127.0.0.1] [--db FILE] [--dev] [--seed S] ' +
  '[--turn-seconds N] [--wait-seconds N] [--tls-cert F --tls-key F] [--app-version N] [--maintenance] ' +
  '[--maintenance-note TEXT] [--otp-secret-file F]';

function parseArgs(argv) {
  const opts = { port: 8080, host: '127.0.0.1', dbFile: ':memory:', dev: false };
  const valued = {
    '--port': ['port', 'int'],
    '--host': ['host', 'text'],
    '--db': ['dbFile', 'text'],
    '--seed': ['seed', 'int'],
    '--turn-seconds': ['turnSeconds', 'number'],
    '--wait-seconds': ['waitSeconds', 'number'],
    '--tls-cert': ['tlsCert', 'text'],
    '--tls-key': ['tlsKey', 'text'],
    '--app-version': ['appVersion', 'int'],
    '--maintenance-note': ['maintenanceNote', 'text'],
    '--otp-secret-file': ['otpSecretFile', 'text'],
  };
  const switches = { '--dev': 'dev', '--maintenance': 'maintenance' };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (switches[arg]) {
      opts[switches[arg]] = true;
      continue;
    }
    if (arg === '--help' || arg === '-h') {
      return { help: true };
    }
    const option = valued[arg];
    if (!option) throw new Error(`unknown option ${arg}`);
    const raw = argv[++i];
    if (raw === undefined) throw new Error(`${arg} needs a value`);
    const [key, kind] = option;
    if (kind === 'text') {
      opts[key] = raw;
    } else {
      const n = Number(raw);
      const valid = kind === 'int' ? Number.isInteger(n) && n >= 0 : Number.isFinite(n) && n > 0;
      if (!/^\d+(\.\d+)?$/.test(raw) || !valid) throw new Error(`${arg} needs a ${kind === 'int' ? 'whole' : 'positive'} number, got "${raw}"`);
      opts[key] = n;
    }
  }
  if (opts.port > 65535) throw new Error('--port must be at most 65535');
  if (Boolean(opts.tlsCert) !== Boolean(opts.tlsKey)) throw new Error('--tls-cert and --tls-key go together');
  return opts;
}

async function main() {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`${err.message}\n${USAGE}\n`);
    process.exit(2);
  }
  if (opts.help) {
    process.stdout.write(`${USAGE}\n`);
    return;
  }
  const server = await createServer(opts);
  process.stdout.write(`listening on ${server.url}\n`);
  let stopping = false;
  const stop = (signal) => {
    if (stopping) return;
    stopping = true;
    process.stderr.write(`${signal}: shutting down\n`);
    server.close().then(
      () => process.exit(0),
      (err) => {
        process.stderr.write(`shutdown failed: ${err.message}\n`);
        process.exit(1);
      },
    );
  };
  process.on('SIGINT', () => stop('SIGINT'));
  process.on('SIGTERM', () => stop('SIGTERM'));
}

if (require.main === module) {
  main().catch((err) => {
    process.stderr.write(`${err.stack || err.message}\n`);
    process.exit(1);
  });
}

module.exports = { parseArgs };
