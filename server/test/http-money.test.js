'use strict';
// Money over HTTP: the payment page, withdrawals with their checks, saved payout details and
// the four histories, with the books balancing after each step.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, post, verifiedPlayer } = require('./http-support');

async function payPage(server, numericId, fields, prefix = '') {
  const res = await fetch(`${server.url}${prefix}/testtxn/${numericId}`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(fields).toString(),
  });
  return { status: res.status, html: await res.text() };
}

const balances = async (server, token) => {
  const { main_wallet, win_wallet } = (await post(server, '/auto_login', { token })).data;
  return [main_wallet, win_wallet];
};

test('payment page: a real form at /testtxn/<id> whose outcome navigates to the message scheme', async (t) => {
  const server = await startServer(t);
  const player = await verifiedPlayer(server);
  // The client joins its base URL ("…/") and "/testtxn/", so the page must also answer there.
  const page = await fetch(`${server.url}//testtxn/${player.numeric_id}`);
  assert.equal(page.status, 200);
  const html = await page.text();
  assert.match(html, /<form method="post">/);
  for (const outcome of ['sucess', 'failed', 'cancel']) assert.match(html, new RegExp(`name="outcome" value="${outcome}"`));
  const orderId = /name="order_id" value="([0-9a-f]{24})"/.exec(html)[1];

  const paid = await payPage(server, player.numeric_id, { order_id: orderId, amount: '250', outcome: 'sucess' }, '/');
  assert.equal(paid.status, 200);
  assert.match(paid.html, /url=ludopay:\/\/sucess"/);
  assert.deepEqual(await balances(server, player.token), [250, 0]);
  const again = await payPage(server, player.numeric_id, { order_id: orderId, amount: '250', outcome: 'sucess' });
  assert.match(again.html, /already handled/);
  assert.deepEqual(await balances(server, player.token), [250, 0], 'a repeated post pays once');

  for (const outcome of ['failed', 'cancel']) {
    const answer = await payPage(server, player.numeric_id, { amount: '99', outcome });
    assert.match(answer.html, new RegExp(`href="ludopay://${outcome}"`));
  }
  assert.deepEqual(await balances(server, player.token), [250, 0]);
  const refusedCases = [
    [{ amount: '0', outcome: 'sucess' }, 400],
    [{ amount: '12.5', outcome: 'sucess' }, 400],
    [{ amount: '10', outcome: 'Sucess' }, 400],
  ];
  for (const [fields, status] of refusedCases) {
    const answer = await payPage(server, player.numeric_id, fields);
    assert.equal(answer.status, status, JSON.stringify(fields));
    assert.doesNotMatch(answer.html, /ludopay:/);
  }
  assert.equal((await fetch(`${server.url}/testtxn/99999999999`)).status, 404);
  assert.equal((await fetch(`${server.url}/testtxn/abc`)).status, 404);

  const history = await post(server, '/transactions_history', { token: player.token });
  assert.equal(history.status, 1);
  const [deposit, failed, cancelled] = history.data;
  assert.deepEqual([deposit.status, deposit.txn_type, deposit.txn_amount, deposit.txn_main_amount, deposit.txn_win_amount], ['S', 'P', 250, 250, 0]);
  assert.deepEqual([failed.status, cancelled.status], ['F', 'F']);
  assert.ok(Number.isInteger(deposit.created_at) && deposit.created_at > 1.6e12, 'created_at in milliseconds');
  assert.ok(server.ctx.ledger.checkInvariant().ok);
});

test('withdrawals: the operator checks, held against winnings, saved details, history and settling', async (t) => {
  const server = await startServer(t);
  const player = await verifiedPlayer(server, {}, { complete: true });
  const { token } = player;
  await post(server, '/dev/credit', { mobile_no: player.mobile, amount: '500', wallet: 'main' });
  await post(server, '/dev/credit', { mobile_no: player.mobile, amount: '120', wallet: 'win' });

  const bank = { token, payout_type: 'IMPS', account_no: '123456789012', ifsc_code: 'sbin0001234' };
  const refusals = [
    [{ ...bank, amount: '49' }, /between 50 and/],
    [{ ...bank, amount: '121' }, /Insufficient winning balance/],
    [{ ...bank, amount: '50.5' }, /valid amount/],
    [{ ...bank, amount: '60', ifsc_code: 'SBIN123' }, /IFSC/],
    [{ ...bank, amount: '60', account_no: '12ab' }, /account number/],
    [{ token, payout_type: 'PAYPAL', amount: '60' }, /payout type/],
    [{ token, amount: '60', payout_type: 'WALLET', phone_no: '123' }, /mobile number/],
    [{ token, payout_type: 'UPI', vpa: 'not an address', amount: '60' }, /UPI/],
  ];
  for (const [fields, message] of refusals) {
    const answer = await post(server, '/payout_request', fields);
    assert.equal(answer.status, 0, JSON.stringify(fields));
    assert.match(answer.message, message);
  }
  const noTarget = await post(server, '/withdrawal_request', { token, amount: '60', payment_type: 'phonepe' });
  assert.equal(noTarget.message, 'Either Mobile No or UPI ID Required');
  assert.deepEqual(await balances(server, token), [500, 120], 'refusals hold nothing');

  const upiBefore = await post(server, '/last-payout-details', { token, payout_type: 'UPI' });
  assert.equal(upiBefore.status, 0);
  assert.equal(typeof upiBefore.message, 'string');

  const placed = await post(server, '/payout_request', { ...bank, amount: '60' });
  assert.deepEqual([placed.status, placed.message], [1, 'Withdrawal request placed successfully.']);
  assert.deepEqual(await balances(server, token), [500, 60], 'the deposit balance is never paid out');
  const saved = await post(server, '/last-payout-details', { token, payout_type: 'IMPS' });
  assert.deepEqual(saved.data, { bankAccount: '123456789012', ifsc: 'SBIN0001234' });
  const gpay = await post(server, '/withdrawal_request', { token, amount: '50', payment_type: 'google_pay', mobile_no: player.mobile, upi_id: 'asha@okaxis' });
  assert.equal(gpay.status, 1);
  assert.deepEqual(await balances(server, token), [500, 10]);
  assert.ok(server.ctx.ledger.checkInvariant().ok, 'pending withdrawals are counted');

  const list = await post(server, '/withdrawl_history', { token });
  assert.deepEqual(list.data.map((w) => [w.mode, w.amount, w.status]), [['imps', 60, 'P'], ['google_pay', 50, 'P']]);
  assert.ok(list.data.every((w) => Number.isInteger(w.created_at)));

  assert.equal((await post(server, '/dev/withdrawal', { id: String(placed.data.id), status: 'R' })).status, 1);
  assert.equal((await post(server, '/dev/withdrawal', { id: String(gpay.data.id), status: 'S' })).status, 1);
  assert.equal((await post(server, '/dev/withdrawal', { id: String(gpay.data.id), status: 'R' })).status, 0, 'settled once');
  assert.deepEqual(await balances(server, token), [500, 70], 'a rejection gives the amount back');
  const settled = (await post(server, '/withdrawl_history', { token })).data.map((w) => w.status);
  assert.deepEqual(settled, ['R', 'S']);
  const books = server.ctx.ledger.checkInvariant();
  assert.ok(books.ok);
  assert.equal(books.withdrawals, 5000, 'only the paid withdrawal has left');
});

test('withdrawals need a confirmed number, a full name and an address', async (t) => {
  const server = await startServer(t);
  const bare = await verifiedPlayer(server, { name: '' });
  await post(server, '/dev/credit', { mobile_no: bare.mobile, amount: '100', wallet: 'win' });
  const ask = () => post(server, '/payout_request', { token: bare.token, payout_type: 'UPI', vpa: 'asha@okaxis', amount: '60' });
  assert.match((await ask()).message, /full name/);
  await post(server, '/profile_update', { 'session-data': 'x', token: bare.token, name: 'Asha Rao' });
  assert.match((await ask()).message, /address/);
  const unverified = await post(server, '/dev/account', { mobile_no: '9812345670', otp_verified: 'N', name: 'Ravi Kumar', address1: '1 Ring Road', city: 'Delhi', state: 'Delhi', pincode: '110001', win_wallet: '100' });
  const answer = await post(server, '/payout_request', { token: unverified.data.token, payout_type: 'UPI', vpa: 'ravi@okaxis', amount: '60' });
  assert.match(answer.message, /verify your mobile/);
});
