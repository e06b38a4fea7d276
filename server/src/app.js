'use strict';
// Creates the whole dev operator server: HTTP API, payment page, pictures and Socket.IO on one port.
const http = require('node:http');
const https = require('node:https');
const fs = require('node:fs');
const { Server } = require('socket.io');
const { openDatabase } = require('./db');
const { buildApi } = require('./http/api');
const { DEFAULT_APP_SETTINGS } = require('./http/app_version');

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
  };
  const log = opts.log ?? defaultLog;
  const db = openDatabase(options.dbFile);
  const ctx = { db, accounts: null, ledger: null, options, log, appSettings: { ...DEFAULT_APP_SETTINGS } };

  const api = buildApi(ctx);
  const tls = Boolean(options.tlsCert && options.tlsKey);
  const httpServer = tls
    ? https.createServer({ cert: fs.readFileSync(options.tlsCert), key: fs.readFileSync(options.tlsKey) }, api)
    : http.createServer(api);

  const io = new Server(httpServer, { path: '/socket.io/', transports: ['websocket', 'polling'], serveClient: false });
  const socketModule = loadSocketModule(log);
  if (socketModule) socketModule.attachSocket(io, ctx);

  await new Promise((resolve, reject) => {
    httpServer.once('error', reject);
    httpServer.listen(options.port, options.host, () => {
      httpServer.off('error', reject);
      resolve();
    });
  });
  const port = httpServer.address().port;
  const hostForUrl = options.host.includes(':') ? `[${options.host}]` : options.host;
  const url = `${tls ? 'https' : 'http'}://${hostForUrl}:${port}`;
  ctx.baseUrl = url;

  let closing = null;
  const close = () => {
    if (closing) return closing;
    closing = (async () => {
      if (ctx.onClose) await ctx.onClose();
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
