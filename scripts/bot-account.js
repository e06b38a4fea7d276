#!/usr/bin/env node
'use strict';

// Makes sure a bot's account exists on a dev server (started with --dev) and signs in with the
// given password, with money enough to keep playing:
//   node scripts/bot-account.js API_URL MOBILE USERNAME PASSWORD
// A new account comes from /dev/account. An existing one that no longer takes the password (its
// bot folder was removed) gets it back through the reset by one-time password, as a player who
// forgot it would; a balance that runs low is topped up by /dev/credit. Exits non-zero with a
// line on standard error when the server refuses.

const [api, mobile, username, password] = process.argv.slice(2);
const TOP_UP_BELOW = 3000;
const TOP_UP = 10000;

async function call(path, fields, method = 'POST') {
  const url = new URL(path, api.endsWith('/') ? api : `${api}/`);
  const init = { method, signal: AbortSignal.timeout(10000) };
  if (method === 'POST') init.body = new URLSearchParams(fields);
  else for (const [k, v] of Object.entries(fields)) url.searchParams.set(k, v);
  const res = await fetch(url, init);
  return res.json();
}

function fail(what, answer) {
  console.error(`bot-account ${mobile}: ${what}: ${answer?.message ?? JSON.stringify(answer)}`);
  process.exit(1);
}

async function main() {
  if (!api || !/^\d{10}$/.test(mobile ?? '') || !username || !password) {
    console.error('usage: bot-account.js API_URL MOBILE USERNAME PASSWORD');
    process.exit(2);
  }
  const created = await call('dev/account', { mobile_no: mobile, username, password, main_wallet: String(TOP_UP) });
  if (created.status === 1) return;
  const login = await call('login', { mobile_no: mobile, password });
  if (login.status !== 1) await resetPassword(created);
  const user = await call('dev/user', { mobile_no: mobile }, 'GET');
  const balance = Number(user.data?.main_wallet ?? 0) + Number(user.data?.win_wallet ?? 0);
  if (balance < TOP_UP_BELOW) {
    const credit = await call('dev/credit', { mobile_no: mobile, amount: String(TOP_UP) });
    if (credit.status !== 1) fail('top-up refused', credit);
  }
}

async function resetPassword(created) {
  const asked = await call('get-otp', { mobile_no: mobile });
  if (asked.status !== 1) fail('no account and none could be made', created);
  const { otp } = await call('dev/otp', { mobile_no: mobile }, 'GET');
  const reset = await call('otp-pass-reset', { mobile_no: mobile, otp: otp ?? '', password });
  if (reset.status !== 1) fail('password reset refused', reset);
}

main().catch((err) => {
  console.error(`bot-account ${mobile}: ${err.message}`);
  process.exit(1);
});
