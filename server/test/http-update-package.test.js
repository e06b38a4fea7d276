'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const http = require('node:http');
const { startServer, post } = require('./http-support');

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// The body as it arrived, the announced length and whether the connection broke first.
function download(url) {
  return new Promise((resolve) => {
    http.get(url, (res) => {
      const pieces = [];
      res.on('data', (piece) => pieces.push(piece));
      const done = (broken) => resolve({ bytes: Buffer.concat(pieces), length: Number(res.headers['content-length']), broken });
      res.on('end', () => done(false));
      res.on('aborted', () => done(true));
      res.on('error', () => done(true));
    });
  });
}

test('the package comes with its length and a published SHA-256 that matches', async (t) => {
  const server = await startServer(t);
  const published = await (await fetch(`${server.url}/downloads/kavimbo.apk.sha256`)).text();
  assert.match(published, /^[0-9a-f]{64} {2}kavimbo\.apk\n$/);
  const got = await download(`${server.url}/downloads/kavimbo.apk`);
  assert.equal(got.broken, false);
  assert.equal(got.bytes.length, got.length);
  assert.equal(sha256(got.bytes), published.slice(0, 64));
});

test('dev modes: slow arrives whole, truncated breaks short of its length, corrupt does not match', async (t) => {
  const server = await startServer(t);
  const set = await post(server, '/dev/update_package', { mode: 'slow', size: '100000' });
  assert.equal(set.status, 1);
  const slow = await download(`${server.url}/downloads/kavimbo.apk`);
  assert.equal(slow.bytes.length, 100000);
  assert.equal(sha256(slow.bytes), set.data.sha256);

  await post(server, '/dev/update_package', { mode: 'truncated' });
  const cut = await download(`${server.url}/downloads/kavimbo.apk`);
  assert.equal(cut.length, 100000);
  assert.ok(cut.bytes.length < cut.length, 'fewer bytes than announced');

  await post(server, '/dev/update_package', { mode: 'corrupt' });
  const bad = await download(`${server.url}/downloads/kavimbo.apk`);
  assert.equal(bad.bytes.length, 100000);
  assert.notEqual(sha256(bad.bytes), set.data.sha256);

  assert.equal((await post(server, '/dev/update_package', { mode: 'fast' })).status, 0);
  assert.equal((await post(server, '/dev/update_package', { size: '1e9' })).status, 0);
});
