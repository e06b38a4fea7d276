'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { PNG, DEVICE, manualClock, startServer, post, postMultipart, devOtp, uniqueMobile, signUp, verifiedPlayer } = require('./http-support');
const { LOCK_AFTER_FAILURES, MAX_PASSWORD_CHECKS_IN_FLIGHT } = require('../src/accounts/accounts');

const PROFILE_TYPES = {
  token: 'string',
  otp_verified: 'boolean',
  email_verified: 'boolean',
  isNameValid: 'boolean',
  isAddressValid: 'boolean',
  username: 'string',
  name: 'string',
  profilepic: 'string',
  referral_code: 'string',
  email: 'string',
  mobileno: 'string',
  numeric_id: 'string',
  main_wallet: 'number',
  win_wallet: 'number',
  total_match: 'number',
  total_win: 'number',
  facebook_id: 'string',
};

function assertProfileRecord(data) {
  for (const [key, type] of Object.entries(PROFILE_TYPES)) assert.equal(typeof data[key], type, `profile key ${key}`);
}

test('sign-up, OTP, login and auto login carry the profile record', async (t) => {
  const server = await startServer(t);
  const player = await signUp(server);
  assert.equal(player.answer.status, 1, player.answer.message);
  assert.match(player.answer.message, /OTP sent/);
  assert.match(player.numeric_id, /^\d+$/);
  assert.match(player.token, /^[0-9a-f]{64}$/);

  const unverified = await post(server, '/login', { mobile_no: player.mobile, password: player.password, ...DEVICE });
  assert.equal(unverified.status, 1);
  assertProfileRecord(unverified.data);
  assert.equal(unverified.data.otp_verified, false);

  const otp = await devOtp(server, player.mobile);
  assert.match(otp, /^\d{6}$/);
  assert.ok(server.logLines.some((l) => l.includes(otp)), 'dev mode logs the OTP');
  const verified = await post(server, '/otp_verify', { token: player.token, numeric_id: player.numeric_id, otp });
  assert.equal(verified.status, 1, verified.message);
  assertProfileRecord(verified.data);
  assert.equal(verified.data.otp_verified, true);

  const login = await post(server, '/login', { mobile_no: player.mobile, password: player.password, ...DEVICE });
  assert.equal(login.status, 1);
  assertProfileRecord(login.data);
  assert.deepEqual(
    { username: login.data.username, name: login.data.name, mobileno: login.data.mobileno, main_wallet: login.data.main_wallet },
    { username: `p${player.mobile}`, name: 'Asha Rao', mobileno: player.mobile, main_wallet: 0 },
  );
  assert.notEqual(login.data.token, player.token, 'every login opens a new session');

  const auto = await post(server, '/auto_login', { token: login.data.token });
  assert.equal(auto.status, 1);
  assertProfileRecord(auto.data);
  assert.equal(auto.data.token, login.data.token);

  const picture = await fetch(auto.data.profilepic);
  assert.equal(picture.status, 200);
  assert.equal(picture.headers.get('content-type'), 'image/png');
  assert.deepEqual(Buffer.from(await picture.arrayBuffer()), PNG);

  const row = server.ctx.db.prepare('SELECT password_hash FROM users WHERE mobile_no = ?').get(player.mobile);
  assert.match(row.password_hash, /^scrypt\$/);
  assert.ok(!row.password_hash.includes(player.password));
});

test('sign-up refusals', async (t) => {
  const server = await startServer(t);
  const taken = await signUp(server);
  const cases = [
    [{ mobile_no: '12345' }, /mobile number/],
    [{ mobile_no: "9' OR 1=1 --" }, /mobile number/],
    [{ username: 'a' }, /User name/],
    [{ username: "bob'; DROP TABLE users; --" }, /User name/],
    [{ email: 'not-an-email' }, /valid email/],
    [{ password: '123' }, /Password must be/],
    [{ name: '1234' }, /valid name/],
    [{ mobile_no: taken.mobile }, /mobile number is already registered/],
    [{ username: `P${taken.mobile}` }, /user name is already taken/],
    [{ email: `P${taken.mobile}@EXAMPLE.com` }, /email is already registered/],
    [{ referral_code: 'NOSUCH' }, /Invalid referral code/],
    [{ picture: Buffer.from('GIF89a not accepted') }, /PNG or JPEG/],
    [{ picture: Buffer.concat([PNG, Buffer.alloc(1024 * 1024)]) }, /less than 1 MB/],
  ];
  for (const [overrides, message] of cases) {
    const { answer } = await signUp(server, overrides);
    assert.equal(answer.status, 0, JSON.stringify(Object.keys(overrides)));
    assert.match(answer.message, message);
  }
  const count = server.ctx.db.prepare('SELECT COUNT(*) AS n FROM users').get().n;
  assert.equal(count, 1, 'no refused sign-up left an account behind');
});

test('sign-up with a referral code, the Facebook form without a password, and unique codes', async (t) => {
  const server = await startServer(t);
  const referrer = await verifiedPlayer(server);
  const code = referrer.user.referral_code;
  assert.match(code, /^[A-Z2-9]{8}$/);
  const referred = await signUp(server, { referral_code: code.toLowerCase() });
  assert.equal(referred.answer.status, 1);
  assert.equal(server.ctx.accounts.byMobile(referred.mobile).referred_by, referrer.user.id);

  const mobile = uniqueMobile();
  const fields = { email: '', mobile_no: mobile, name: 'Ravi Kumar', app_version: '5', referral_code: '', username: `fb${mobile}`, ...DEVICE };
  const fb = await postMultipart(server, '/signup', fields);
  assert.equal(fb.status, 1, fb.message);
  const login = await post(server, '/login', { mobile_no: mobile, password: '', ...DEVICE });
  assert.equal(login.status, 0, 'an account without a password cannot sign in by password');

  const codes = server.ctx.db.prepare('SELECT COUNT(DISTINCT referral_code) AS d, COUNT(*) AS n FROM users').get();
  assert.equal(codes.d, codes.n);
});

test('login refusals look alike and repeated failures lock the account', async (t) => {
  const clock = manualClock();
  const server = await startServer(t, { now: clock });
  const player = await verifiedPlayer(server);
  const unknown = await post(server, '/login', { mobile_no: uniqueMobile(), password: 'whatever1' });
  const wrong = await post(server, '/login', { mobile_no: player.mobile, password: 'wrong-pass' });
  assert.equal(unknown.status, 0);
  assert.equal(wrong.status, 0);
  assert.equal(unknown.message, wrong.message);

  const malformed = await fetch(`${server.url}/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: `mobile_no=${player.mobile}&mobile_no=1&password=x`,
  });
  assert.equal((await malformed.json()).status, 0, 'a repeated field is refused');

  for (let i = 0; i < 9; i++) await post(server, '/login', { mobile_no: player.mobile, password: 'wrong-pass' });
  const locked = await post(server, '/login', { mobile_no: player.mobile, password: player.password });
  assert.equal(locked.status, 0);
  assert.match(locked.message, /Too many failed attempts/);
  clock.advance(16 * 60 * 1000);
  const again = await post(server, '/login', { mobile_no: player.mobile, password: player.password });
  assert.equal(again.status, 1);
});

// Bursts of parallel wrong passwords over loopback, until the account locks: every password the
// server checked counts, so the whole attack checks exactly the number the lock allows.
test('parallel wrong passwords check no more than the lock allows, at sign-in and at a password change', { timeout: 60000 }, async (t) => {
  const BURST = 200;
  const MAX_BURSTS = LOCK_AFTER_FAILURES + 1;
  const endpoints = [
    ['/login', (player, password) => ({ mobile_no: player.mobile, password })],
    ['/password_update', (player, password) => ({ token: player.token, old_password: password, new_password: 'another1' })],
  ];
  for (const [path, form] of endpoints) {
    const clock = manualClock();
    const server = await startServer(t, { now: clock });
    const player = await verifiedPlayer(server);
    let checked = 0;
    let locked = false;
    for (let burst = 0; burst < MAX_BURSTS && !locked; burst++) {
      const tries = Array.from({ length: BURST }, (_, i) => post(server, path, form(player, `wrong-${burst}-${i}`)));
      const answers = await Promise.all(tries);
      assert.ok(answers.every((a) => a.status === 0), path);
      const refused = answers.filter((a) => /Too many failed attempts|still being checked/.test(a.message));
      checked += BURST - refused.length;
      locked = answers.some((a) => /Too many failed attempts/.test(a.message));
      assert.ok(checked <= LOCK_AFTER_FAILURES, `${path}: ${checked} passwords checked`);
    }
    assert.equal(checked, LOCK_AFTER_FAILURES, path);
    const right = await post(server, path, form(player, player.password));
    assert.match(right.message, /Too many failed attempts/, `${path}: the right password waits for the lock`);
    clock.advance(16 * 60 * 1000);
    assert.equal((await post(server, path, form(player, player.password))).status, 1, path);
  }
});

test('at most a few password checks of one account run at once; a failed check still counts', async (t) => {
  const server = await startServer(t);
  const { user } = await verifiedPlayer(server);
  const accounts = server.ctx.accounts;
  const running = Array.from({ length: MAX_PASSWORD_CHECKS_IN_FLIGHT }, () => accounts.beginPasswordCheck(user.id));
  assert.ok(running.every((check) => typeof check.end === 'function'));
  assert.deepEqual(accounts.beginPasswordCheck(user.id), { refused: 'busy' });
  running[0].end();
  running[0].end();
  const next = accounts.beginPasswordCheck(user.id);
  assert.equal(typeof next.end, 'function');
  assert.deepEqual(accounts.beginPasswordCheck(user.id), { refused: 'busy' }, 'a repeated end() frees one place only');
  assert.equal(accounts.byId(user.id).failed_logins, MAX_PASSWORD_CHECKS_IN_FLIGHT + 1);
});

test('one-time passwords: wrong codes, attempt limit, expiry, wrong account', async (t) => {
  const clock = manualClock();
  const server = await startServer(t, { now: clock });
  const player = await signUp(server);
  const verify = (otp, numericId = player.numeric_id) => post(server, '/otp_verify', { token: player.token, numeric_id: numericId, otp });

  const good = await devOtp(server, player.mobile);
  const wrongCode = good === '000000' ? '111111' : '000000';
  assert.match((await verify(good, '12345678')).message, /Invalid request/);
  assert.equal((await verify('')).status, 0);
  for (let i = 0; i < 5; i++) assert.match((await verify(wrongCode)).message, /Invalid OTP/);
  assert.match((await verify(good)).message, /Too many wrong attempts/);

  const resent = await post(server, '/send_otp', { token: player.token });
  assert.equal(resent.status, 1);
  const fresh = await devOtp(server, player.mobile);
  clock.advance(11 * 60 * 1000);
  assert.match((await verify(fresh)).message, /expired/);

  await post(server, '/send_otp', { token: player.token });
  const last = await devOtp(server, player.mobile);
  assert.equal((await verify(last)).status, 1);
  assert.equal((await verify(last)).status, 0, 'a code works once');
  const already = await post(server, '/send_otp', { token: player.token });
  assert.match(already.message, /already verified/);
});

test('OTP sending is rate limited per number', async (t) => {
  const server = await startServer(t);
  const player = await signUp(server);
  const answers = [];
  for (let i = 0; i < 10; i++) answers.push((await post(server, '/send_otp', { token: player.token })).status);
  assert.deepEqual(answers, [...Array(9).fill(1), 0]);
});

test('OTPs are stored under a keyed hash whose secret is a setting of the run', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-otp-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const dbFile = path.join(dir, 'server.db');
  const secretFile = path.join(dir, 'otp.key');
  const secret = crypto.randomBytes(32).toString('hex');
  fs.writeFileSync(secretFile, `${secret}\n`, { mode: 0o600 });
  const storedHash = (server, mobile) => server.ctx.db.prepare("SELECT code_hash FROM otps WHERE mobile_no = ? AND purpose = 'verify'").get(mobile).code_hash;
  const plainHash = (mobile, code) => crypto.createHash('sha256').update(`verify:${mobile}:${code}`).digest('hex');
  const verify = (server, player, otp) => post(server, '/otp_verify', { token: player.token, numeric_id: player.numeric_id, otp });

  const generated = await startServer(t);
  const other = await signUp(generated);
  assert.notEqual(storedHash(generated, other.mobile), plainHash(other.mobile, await devOtp(generated, other.mobile)));

  const first = await startServer(t, { dbFile, otpSecretFile: secretFile });
  const player = await signUp(first);
  const code = await devOtp(first, player.mobile);
  assert.notEqual(storedHash(first, player.mobile), plainHash(player.mobile, code), 'the code cannot be found from the database alone');
  assert.ok(!first.logLines.some((line) => line.includes(secret)), 'the secret is never logged');
  await first.close();

  const otherKey = await startServer(t, { dbFile, otpSecret: 'another secret of another run' });
  assert.match((await verify(otherKey, player, code)).message, /Invalid OTP/);
  await otherKey.close();
  const sameKey = await startServer(t, { dbFile, otpSecretFile: secretFile });
  assert.equal((await verify(sameKey, player, code)).status, 1, 'the same secret keeps outstanding codes across a restart');
  await assert.rejects(startServer(t, { otpSecret: 'short' }), /at least 16 bytes/);
});

test('password recovery by OTP ends every session; a change keeps only the current one', async (t) => {
  const server = await startServer(t);
  const player = await verifiedPlayer(server);
  const second = (await post(server, '/login', { mobile_no: player.mobile, password: player.password })).data.token;

  assert.match((await post(server, '/get-otp', { mobile_no: uniqueMobile() })).message, /not registered/);
  assert.equal((await post(server, '/get-otp', { mobile_no: 'abc' })).status, 0);
  const sent = await post(server, '/get-otp', { mobile_no: player.mobile });
  assert.equal(sent.status, 1);
  const otp = await devOtp(server, player.mobile);
  const badOtp = otp === '000000' ? '111111' : '000000';
  assert.equal((await post(server, '/otp-pass-reset', { mobile_no: player.mobile, otp: badOtp, password: 'newpass1' })).status, 0);
  assert.match((await post(server, '/otp-pass-reset', { mobile_no: player.mobile, otp, password: 'x' })).message, /Password must be/);
  const reset = await post(server, '/otp-pass-reset', { mobile_no: player.mobile, otp, password: 'newpass1' });
  assert.equal(reset.status, 1, reset.message);
  for (const token of [player.token, second]) assert.equal((await post(server, '/auto_login', { token })).status, 3);
  assert.equal((await post(server, '/login', { mobile_no: player.mobile, password: player.password })).status, 0);

  const a = (await post(server, '/login', { mobile_no: player.mobile, password: 'newpass1' })).data.token;
  const b = (await post(server, '/login', { mobile_no: player.mobile, password: 'newpass1' })).data.token;
  assert.match((await post(server, '/password_update', { token: a, old_password: 'nope', new_password: 'third123' })).message, /incorrect/);
  assert.match((await post(server, '/password_update', { token: a, old_password: 'newpass1', new_password: '1' })).message, /Password must be/);
  const changed = await post(server, '/password_update', { token: a, old_password: 'newpass1', new_password: 'third123' });
  assert.equal(changed.status, 1);
  assert.equal((await post(server, '/auto_login', { token: a })).status, 1);
  assert.equal((await post(server, '/auto_login', { token: b })).status, 3);
  assert.equal((await post(server, '/login', { mobile_no: player.mobile, password: 'third123' })).status, 1);
});

test('every authenticated call answers status 3 for a missing, malformed, unknown or revoked token', async (t) => {
  const server = await startServer(t);
  const player = await verifiedPlayer(server);
  const revoked = await post(server, '/dev/revoke', { mobile_no: player.mobile });
  assert.equal(revoked.status, 1);
  assert.equal(revoked.data.revoked, 1);
  const paths = [
    '/auto_login', '/send_otp', '/otp_verify', '/password_update', '/profile_update', '/resend_verify_email',
    '/transactions_history', '/game_history', '/referral_records', '/withdrawl_history',
    '/payout_request', '/withdrawal_request', '/last-payout-details',
  ];
  const tokens = [undefined, 'short', 'f'.repeat(64), player.token];
  for (const path of paths) {
    for (const token of tokens) {
      const answer = await post(server, path, token === undefined ? { amount: '50' } : { token, amount: '50' });
      assert.equal(answer.status, 3, `${path} with token ${String(token).slice(0, 8)}`);
    }
  }
  const multipart = await postMultipart(server, '/profile_update', { token: player.token });
  assert.equal(multipart.status, 3);
});

test('Facebook sign-in answers 2 unless a confirmed identity is linked', async (t) => {
  const server = await startServer(t);
  const player = await verifiedPlayer(server);
  const fields = { app_version: '5', ...DEVICE };
  const unlinked = await post(server, '/fb_login', fields);
  assert.equal(unlinked.status, 2);
  assert.equal((await post(server, '/fb_login', { ...fields, fb_access_token: 'made-up' })).status, 2);

  const link = await post(server, '/dev/fb_link', { mobile_no: player.mobile });
  const linked = await post(server, '/fb_login', { ...fields, fb_access_token: link.data.fb_access_token });
  assert.equal(linked.status, 1);
  assertProfileRecord(linked.data);
  assert.equal(linked.data.facebook_id, link.data.facebook_id);
  assert.equal((await post(server, '/auto_login', { token: linked.data.token })).status, 1);
});

test('profile updates in all their forms', async (t) => {
  const server = await startServer(t);
  const other = await verifiedPlayer(server);
  const player = await verifiedPlayer(server, { name: '' });
  const token = player.token;
  const profile = async () => (await post(server, '/auto_login', { token })).data;
  assert.equal((await profile()).isNameValid, false);

  const push = await post(server, '/profile_update', { token, push_status: 'False' });
  assert.equal(push.status, 1);
  assert.equal(push.data.push_status, false);
  assert.equal((await post(server, '/profile_update', { token, push_status: 'maybe' })).status, 0);

  assert.equal((await post(server, '/profile_update', { token, name: 'New_Name' })).status, 1);
  assert.equal((await profile()).username, 'New_Name');
  assert.match((await post(server, '/profile_update', { token, name: `p${other.mobile}` })).message, /already taken/);
  assert.equal((await post(server, '/profile_update', { token, name: 'bad name!' })).status, 0);

  await post(server, '/dev/verify_email', { mobile_no: player.mobile });
  assert.equal((await profile()).email_verified, true);
  const email = await post(server, '/profile_update', { token, email: 'new@example.com' });
  assert.equal(email.status, 1);
  assert.deepEqual([(await profile()).email, (await profile()).email_verified], ['new@example.com', false]);
  assert.equal((await post(server, '/profile_update', { token, email: `P${other.mobile}@example.com` })).status, 0);

  const badName = await post(server, '/profile_update', { 'session-data': 's', token, name: 'x' });
  assert.equal(badName.status, 0);
  assert.equal(badName.data.isNameValid, false);
  const fullName = await post(server, '/profile_update', { 'session-data': 's', token, name: 'Meera  Iyer' });
  assert.equal(fullName.status, 1);
  assert.deepEqual([fullName.data.isNameValid, fullName.data.isAddressValid], [true, false]);
  assert.deepEqual([(await profile()).name, (await profile()).username], ['Meera Iyer', 'New_Name']);

  const address = { 'session-data': 's', token, address1: '4 Lake View', address2: '', city: 'Chennai', state: 'Tamil Nadu', pincode: '600001' };
  for (const [change, message] of [
    [{ address1: '' }, /enter your address/],
    [{ city: '' }, /valid city/],
    [{ pincode: '12' }, /pincode/],
  ]) {
    const refused = await post(server, '/profile_update', { ...address, ...change });
    assert.match(refused.message, message);
    assert.equal(refused.data.isAddressValid, false);
  }
  const saved = await post(server, '/profile_update', address);
  assert.equal(saved.status, 1);
  assert.deepEqual([saved.data.isNameValid, saved.data.isAddressValid], [true, true]);

  const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 4]);
  const before = (await profile()).profilepic;
  const picture = await postMultipart(server, '/profile_update', { token }, jpeg);
  assert.equal(picture.status, 1);
  assert.notEqual(picture.data.profilepic, before);
  const served = await fetch(picture.data.profilepic);
  assert.equal(served.headers.get('content-type'), 'image/jpeg');
  assert.equal((await fetch(before)).status, 404, 'the replaced picture is gone');
  assert.equal((await fetch(`${server.url}/profile_pics/..%2Fusers.png`)).status, 404);
  assert.match((await postMultipart(server, '/profile_update', { token }, Buffer.from('plain text'))).message, /PNG or JPEG/);
  assert.equal((await post(server, '/profile_update', { token })).status, 0);
});

test('e-mail verification mail and link', async (t) => {
  const server = await startServer(t);
  const player = await verifiedPlayer(server);
  const token = player.token;
  assert.equal((await post(server, '/resend_verify_email', { token, email: 'nope' })).status, 0);
  const sent = await post(server, '/resend_verify_email', { email: 'asha@example.com', token });
  assert.equal(sent.status, 1);
  assert.match(sent.message, /asha@example.com/);
  const line = server.logLines.find((l) => l.includes('/verify_email?code='));
  const link = line.slice(line.indexOf('http'));
  assert.equal((await fetch(link)).status, 200);
  assert.equal((await fetch(link)).status, 400, 'a link works once');
  const profile = (await post(server, '/auto_login', { token })).data;
  assert.deepEqual([profile.email, profile.email_verified], ['asha@example.com', true]);
  assert.match((await post(server, '/resend_verify_email', { email: 'asha@example.com', token })).message, /already verified/);
});

test('app version answer and its dev switch; dev hooks exist only with --dev', async (t) => {
  const server = await startServer(t);
  const set = await post(server, '/dev/app_version', { value: '6', undermaintenance: 'Y', note: 'Back soon' });
  assert.equal(set.status, 1);
  const answer = await (await fetch(`${server.url}/app_version`)).json();
  assert.deepEqual([answer.data.value, answer.data.undermaintenance, answer.data.note], [6, 'Y', 'Back soon']);
  assert.equal((await post(server, '/dev/app_version', { undermaintenance: 'maybe' })).status, 0);
  const made = await post(server, '/dev/account', { mobile_no: '9876500001', password: 'secret12', username: 'ready1', main_wallet: '100', win_wallet: '7.5' });
  assert.equal(made.status, 1);
  const login = await post(server, '/login', { mobile_no: '9876500001', password: 'secret12' });
  assert.deepEqual([login.data.otp_verified, login.data.main_wallet, login.data.win_wallet, login.data.numeric_id], [true, 100, 7.5, made.data.numeric_id]);
  assert.equal((await post(server, '/auto_login', { token: made.data.token })).status, 1);
  assert.equal((await post(server, '/dev/account', { mobile_no: '9876500001' })).status, 0, 'one account per number');

  const plain = await startServer(t, { dev: false });
  const player = await signUp(plain);
  assert.equal(player.answer.status, 1);
  assert.ok(!plain.logLines.some((l) => /\b\d{6}\b/.test(l) && l.includes('otp')), 'no OTP in the log without --dev');
  for (const [method, path] of [['GET', `/dev/otp?mobile_no=${player.mobile}`], ['POST', '/dev/app_version'], ['POST', '/dev/credit'], ['POST', '/dev/revoke'], ['POST', '/dev/account'], ['GET', '/dev/user'], ['POST', '/dev/socket_disconnect'], ['POST', '/dev/socket_refuse'], ['GET', '/dev/socket']]) {
    assert.equal((await fetch(`${plain.url}${path}`, { method })).status, 404, path);
  }
  assert.equal((await (await fetch(`${plain.url}/app_version`)).json()).data.value, 5);
});
