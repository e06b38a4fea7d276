'use strict';
// Creates the whole dev operator server: HTTP API, payment page, pictures and Socket.IO on one port.
const http = require('node:http');
const https = require('node:https');
const fs = require('node:fs');
const crypto = require('node:crypto');
const { Server } = require('socket.io');
const { openDatabase } = require('./db');
const { buildApi } = require('./http/api');
const { AppSettings, overridesFrom } = require('./http/app_settings');
const { Accounts } = require('./accounts/accounts');
const { OtpStore, checkedSecret } = require('./accounts/otp_store');
const { PictureStore } = require('./accounts/picture_store');
const { EmailVerifications } = require('./accounts/email_verifications');
const { FacebookIdentity } = require('./accounts/facebook_identity');
const { Ledger } = require('./ledger/ledger');
const { Histories } = require('./ledger/histories');
const { Withdrawals } = require('./ledger/withdrawals');

const defaultLog = (line) => process.stderr.write(`${line}\n`);

function loadSocketModule(log) {
  try {
    return require('./socket');
  } catch (err) {
    if (err.code === 'MODULE_NOT_FOUND' && String(err.message).includes('/socket')) {
      log('socket module not present: Socket.IO runs without lobby or match handlers');
      return null;
    }
    throw err;
  }
}

// The key of the OTP hashes: given (tests), read from a file (--otp-secret-file; its text without
// surrounding white space), or fresh for this run, so codes outstanding at a restart stop working.
function otpSecretFrom(opts) {
  if (opts.otpSecret !== undefined) return checkedSecret(Buffer.from(opts.otpSecret));
  if (opts.otpSecretFile) return checkedSecret(Buffer.from(fs.readFileSync(opts.otpSecretFile, 'utf8').trim()));
  return crypto.randomBytes(32);
}

async function createServer(opts = {}) {
  const options = {
    port: opts.port ?? 0,
    host: opts.host ?? '127.0.0.1',
    dbFile: opts.dbFile ?? ':memory:',
    dev: Boolean(opts.dev),
    seed: opts.seed,
    turnSeconds: opts.turnSeconds ?? 30,
    waitSeconds: opts.waitSeconds ?? 120,
    tlsCert: opts.tlsCert,
    tlsKey: opts.tlsKey,
    appVersion: opts.appVersion,
    maintenance: Boolean(opts.maintenance),
    maintenanceNote: opts.maintenanceNote,
  };
  const log = opts.log ?? defaultLog;
  const now = opts.now ?? Date.now;
  const otpSecret = otpSecretFrom(opts);
  const db = openDatabase(options.dbFile);
  const ctx = { db, options, log, now, baseUrl: '' };
  const pictures = new PictureStore(db, { now });
  ctx.pictures = pictures;
  ctx.accounts = new Accounts(db, { now, pictures, publicUrl: () => ctx.baseUrl });
  ctx.ledger = new Ledger(db, { now });
  ctx.histories = new Histories(db);
  ctx.withdrawals = new Withdrawals(db, ctx.ledger);
  ctx.otps = new OtpStore(db, { secret: otpSecret, now, dev: options.dev, log });
  ctx.emailVerifications = new EmailVerifications(db, { now });
  ctx.facebook = new FacebookIdentity({ dev: options.dev });
  ctx.appSettings = new AppSettings(db, { publicUrl: () => ctx.baseUrl, overrides: overridesFrom(options) });
  const aborted = ctx.ledger.abortAllRunning();
  if (aborted > 0) log(`refunded the stakes of ${aborted} matches left running by an earlier run`);

  const api = buildApi(ctx);
  const tls = Boolean(options.tlsCert && options.tlsKey);
  const httpServer = tls
    ? https.createServer({ cert: fs.readFileSync(options.tlsCert), key: fs.readFileSync(options.tlsKey) }, api)
    : http.createServer(api);

  // Every client message is a small flat object; 64 KiB is far above any of them.
  const io = new Server(httpServer, {
    path: '/socket.io/',
    transports: ['websocket', 'polling'],
    serveClient: false,
    maxHttpBufferSize: 64 * 1024,
  });
  ctx.io = io;
  if (options.dev) {
    // POST /dev/socket_refuse: the next connections are refused with a CONNECT_ERROR.
    io.use((socket, next) => {
      if (!(ctx.socketRefusals > 0)) return next();
      ctx.socketRefusals -= 1;
      return next(new Error('Connection refused by the operator'));
    });
  }
  const socketModule = loadSocketModule(log);
  if (socketModule) socketModule.attachSocket(io, ctx);

  try {
    await new Promise((resolve, reject) => {
      httpServer.once('error', reject);
      httpServer.listen(options.port, options.host, () => {
        httpServer.off('error', reject);
        resolve();
      });
    });
  } catch (err) {
    if (ctx.onClose) await ctx.onClose();
    io.close();
    db.close();
    throw err;
  }
  const port = httpServer.address().port;
  const wildcard = options.host === '0.0.0.0' || options.host === '::';
  const urlHost = wildcard ? '127.0.0.1' : options.host;
  const hostForUrl = urlHost.includes(':') ? `[${urlHost}]` : urlHost;
  const url = `${tls ? 'https' : 'http'}://${hostForUrl}:${port}`;
  ctx.baseUrl = url;

  let closing = null;
  const close = () => {
    if (closing) return closing;
    closing = (async () => {
      if (ctx.onClose) await ctx.onClose();
      ctx.ledger.abortAllRunning();
      const closed = new Promise((resolve) => io.close(() => resolve()));
      httpServer.closeAllConnections();
      await closed;
      db.close();
    })();
    return closing;
  };

  return { httpServer, io, db, ctx, port, url, close };
}

module.exports = { createServer };
