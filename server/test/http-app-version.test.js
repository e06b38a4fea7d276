'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { createServer } = require('../src/app');
const { parseArgs } = require('../main');

async function versionAnswer(t, opts) {
  const server = await createServer({ port: 0, log: () => {}, ...opts });
  t.after(() => server.close());
  return { server, body: await (await fetch(`${server.url}/app_version`)).json() };
}

test('app_version answers the current version and contact values', async (t) => {
  const { server, body } = await versionAnswer(t, {});
  assert.equal(body.status, 1);
  assert.equal(body.data.value, 5);
  assert.equal(body.data.undermaintenance, 'N');
  assert.equal(body.data.website_link, `${server.url}/`, 'the website link defaults to the server itself');
  for (const key of ['apk_link', 'note', 'number', 'email']) assert.equal(typeof body.data[key], 'string');
});

test('start-up flags set the version and the maintenance switch for one run; a dev change wins', async (t) => {
  const opts = parseArgs(['--dev', '--app-version', '6', '--maintenance', '--maintenance-note', 'Back at noon']);
  const { server, body } = await versionAnswer(t, { ...opts, port: 0 });
  assert.deepEqual([body.data.value, body.data.undermaintenance, body.data.note], [6, 'Y', 'Back at noon']);
  const form = { method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: 'undermaintenance=N' };
  assert.equal((await (await fetch(`${server.url}/dev/app_version`, form)).json()).data.undermaintenance, 'N');
  const after = (await (await fetch(`${server.url}/app_version`)).json()).data;
  assert.deepEqual([after.value, after.undermaintenance], [6, 'N']);
});

test('command line: every option, and clear refusals of bad ones', () => {
  const all = parseArgs(['--port', '0', '--host', '127.0.0.1', '--db', 'x.db', '--dev', '--seed', '7', '--turn-seconds', '0.5', '--wait-seconds', '3', '--tls-cert', 'c.pem', '--tls-key', 'k.pem', '--otp-secret-file', 'otp.key']);
  assert.deepEqual(all, { port: 0, host: '127.0.0.1', dbFile: 'x.db', dev: true, seed: 7, turnSeconds: 0.5, waitSeconds: 3, tlsCert: 'c.pem', tlsKey: 'k.pem', otpSecretFile: 'otp.key' });
  const bad = [['--port', '70000'], ['--turn-seconds', '0'], ['--seed', '-1'], ['--tls-cert', 'c.pem'], ['--wait-seconds'], ['--bogus'], ['--app-version', '5.5']];
  for (const argv of bad) assert.throws(() => parseArgs(argv), Error, argv.join(' '));
});

test('with a certificate and key the same port speaks HTTPS and secure WebSocket', async (t) => {
  const { execFileSync } = require('node:child_process');
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const https = require('node:https');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-tls-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const cert = path.join(dir, 'cert.pem');
  const key = path.join(dir, 'key.pem');
  try {
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert, '-days', '1',
      '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  } catch {
    t.skip('openssl is not available to make a test certificate');
    return;
  }
  const server = await createServer({ port: 0, log: () => {}, tlsCert: cert, tlsKey: key });
  t.after(() => server.close());
  assert.match(server.url, /^https:\/\/127\.0\.0\.1:\d+$/);
  const ca = fs.readFileSync(cert);
  const body = await new Promise((resolve, reject) => {
    https.get(`${server.url}/app_version`, { ca }, (res) => {
      let text = '';
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => resolve(JSON.parse(text)));
    }).on('error', reject);
  });
  assert.equal(body.data.value, 5);
  const { io } = require('socket.io-client');
  const socket = io(server.url, { transports: ['websocket'], reconnection: false, ca });
  t.after(() => socket.disconnect());
  const answer = await new Promise((resolve, reject) => {
    socket.once('connect_error', reject);
    socket.emit('srever_time', {}, resolve);
  });
  assert.match(answer.server_time, /^\d+$/);
});
