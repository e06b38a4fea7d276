'use strict';
// The update package the client downloads and installs, with its SHA-256 published beside it
// ("<package>.sha256", in sha256sum's format). With --dev, /dev/update_package switches how it is
// served: "normal", "slow" (small pieces with pauses), "truncated" (the full length is announced,
// half is sent, then the connection drops) or "corrupt" (the announced length, one byte changed).
const crypto = require('node:crypto');
const { fieldOrQuery } = require('./fields');
const { ok, refuse } = require('./envelope');

const PACKAGE_NAME = 'kavimbo.apk';
const MODES = ['normal', 'slow', 'truncated', 'corrupt'];
const SLOW_PIECE = 16 * 1024;
const SLOW_PAUSE_MS = 40;

// A made-up package of `size` bytes: a zip signature and reproducible filler.
function makePackage(size) {
  const bytes = Buffer.alloc(size);
  let seed = 0x2545f491;
  for (let i = 0; i < size; i++) {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    bytes[i] = seed >>> 24;
  }
  Buffer.from('PK\x03\x04').copy(bytes, 0);
  return bytes;
}

function mountUpdatePackage(app, ctx) {
  const state = { mode: 'normal', bytes: makePackage(ctx.options.updatePackageBytes ?? 256 * 1024) };
  const digest = () => crypto.createHash('sha256').update(state.bytes).digest('hex');

  app.get(`/downloads/${PACKAGE_NAME}.sha256`, (req, res) => {
    res.type('text/plain').send(`${digest()}  ${PACKAGE_NAME}\n`);
  });

  app.get(`/downloads/${PACKAGE_NAME}`, (req, res) => {
    const { bytes, mode } = state;
    res.status(200);
    res.set('Content-Type', 'application/vnd.android.package-archive');
    res.set('Content-Length', String(bytes.length));
    res.set('Cache-Control', 'no-store');
    if (mode === 'truncated') {
      res.write(bytes.subarray(0, Math.floor(bytes.length / 2)), () => res.destroy());
      return;
    }
    if (mode === 'corrupt') {
      const changed = Buffer.from(bytes);
      changed[changed.length - 1] ^= 0xff;
      res.end(changed);
      return;
    }
    if (mode !== 'slow') {
      res.end(bytes);
      return;
    }
    let sent = 0;
    const timer = setInterval(() => {
      if (res.destroyed) {
        clearInterval(timer);
        return;
      }
      const piece = bytes.subarray(sent, sent + SLOW_PIECE);
      sent += piece.length;
      if (sent >= bytes.length) {
        clearInterval(timer);
        res.end(piece);
      } else {
        res.write(piece);
      }
    }, SLOW_PAUSE_MS);
    res.on('close', () => clearInterval(timer));
  });

  if (!ctx.options.dev) return;
  app.post('/dev/update_package', (req, res) => {
    const mode = fieldOrQuery(req, 'mode') ?? state.mode;
    if (!MODES.includes(mode)) return refuse(res, `mode must be one of ${MODES.join(', ')}`);
    const sizeText = fieldOrQuery(req, 'size');
    if (sizeText !== undefined) {
      if (!/^\d{1,8}$/.test(sizeText) || Number(sizeText) < 16 || Number(sizeText) > 64 * 1024 * 1024) {
        return refuse(res, 'size must be 16 bytes to 64 MiB');
      }
      state.bytes = makePackage(Number(sizeText));
    }
    state.mode = mode;
    ok(res, 'Update package set', { mode, size: state.bytes.length, sha256: digest() });
  });
}

module.exports = { mountUpdatePackage, PACKAGE_NAME };
