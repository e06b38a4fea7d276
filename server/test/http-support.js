'use strict';
// Shared helpers for the HTTP tests: a dev server on a free loopback port and small form clients.
const { createServer } = require('../src/app');

// A picture the server accepts: the PNG signature followed by a few bytes.
const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.from('IHDR-test-picture')]);

const DEVICE = {
  device_id: 'device-1',
  platform: 'Android',
  onesignal_id: 'ABC',
  deviceName: 'Test phone',
  deviceModel: 'Model X',
  os: 'Android 13',
  processorType: 'ARM64',
  systemMemorySize: '4096',
};

// A settable clock for expiry tests.
function manualClock(start = Date.UTC(2024, 0, 1)) {
  let t = start;
  const now = () => t;
  now.advance = (ms) => {
    t += ms;
  };
  return now;
}

async function startServer(t, opts = {}) {
  const lines = [];
  const server = await createServer({ port: 0, dev: true, log: (line) => lines.push(line), ...opts });
  server.logLines = lines;
  t.after(() => server.close());
  return server;
}

async function post(server, path, fields = {}) {
  const res = await fetch(`${server.url}${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(fields).toString(),
  });
  return res.json();
}

async function postMultipart(server, path, fields = {}, picture = PNG) {
  const form = new FormData();
  for (const [k, v] of Object.entries(fields)) form.append(k, v);
  if (picture) form.append('profile_pic', new Blob([picture], { type: 'image/png' }), 'pic.png');
  const res = await fetch(`${server.url}${path}`, { method: 'POST', body: form });
  return res.json();
}

async function devOtp(server, mobile) {
  const res = await fetch(`${server.url}/dev/otp?mobile_no=${mobile}`);
  return (await res.json()).otp;
}

let counter = 0;
function uniqueMobile() {
  counter += 1;
  return `9${String(100000000 + counter * 7919).slice(-9)}`;
}

// Signs up (ordinary form) and returns { mobile, password, token, numeric_id, answer }.
async function signUp(server, overrides = {}) {
  const { picture, ...formOverrides } = overrides;
  const mobile = overrides.mobile_no ?? uniqueMobile();
  const fields = {
    password: 'secret12',
    email: `p${mobile}@example.com`,
    mobile_no: mobile,
    name: 'Asha Rao',
    app_version: '5',
    referral_code: '',
    username: `p${mobile}`,
    ...DEVICE,
    ...formOverrides,
  };
  const answer = await postMultipart(server, '/signup', fields, picture === undefined ? PNG : picture);
  return { mobile, password: fields.password, token: answer.data?.token, numeric_id: answer.data?.numeric_id, answer };
}

// A signed-up player whose mobile number is confirmed; with { complete: true } also a full name and address.
async function verifiedPlayer(server, overrides = {}, { complete = false } = {}) {
  const player = await signUp(server, overrides);
  const otp = await devOtp(server, player.mobile);
  const verified = await post(server, '/otp_verify', { token: player.token, numeric_id: player.numeric_id, otp });
  if (verified.status !== 1) throw new Error(`otp_verify failed: ${verified.message}`);
  if (complete) {
    await post(server, '/profile_update', { 'session-data': 'x', token: player.token, name: 'Asha Rao' });
    const address = await post(server, '/profile_update', {
      'session-data': 'x',
      token: player.token,
      address1: '12 MG Road',
      address2: '',
      city: 'Pune',
      state: 'Maharashtra',
      pincode: '411001',
    });
    if (address.status !== 1) throw new Error(`address refused: ${address.message}`);
  }
  player.user = server.ctx.accounts.byMobile(player.mobile);
  return player;
}

module.exports = { PNG, DEVICE, manualClock, startServer, post, postMultipart, devOtp, uniqueMobile, signUp, verifiedPlayer };
