'use strict';
// The add-money page opened in the client's web view at /testtxn/<numeric id>. It stands in for a
// payment gateway: the form posts `amount` and `outcome` back to the same address, a "sucess"
// outcome records a deposit, and the answer page navigates to PAYMENT_SCHEME://<outcome>, which
// the web view hands to the client as a message whose path is the outcome.
const crypto = require('node:crypto');
const { parseUnits, toUnits } = require('../ledger/money');

const PAYMENT_SCHEME = 'ludopay';
const OUTCOMES = ['sucess', 'failed', 'cancel'];
const MIN_DEPOSIT_UNITS = 1;
const MAX_DEPOSIT_UNITS = 100_000;

function escapeHtml(value) {
  return String(value).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

const STYLE = `body{font-family:sans-serif;max-width:28em;margin:2em auto;padding:0 1em}
input,button{font-size:1.2em;margin:.3em 0;width:100%;box-sizing:border-box;padding:.4em}
.error{color:#b00}`;

function page(title, body, head = '') {
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1">
<title>${escapeHtml(title)}</title>${head}<style>${STYLE}</style></head>
<body>${body}</body></html>`;
}

function formPage(user, { error = '', amount = '' } = {}) {
  const orderId = crypto.randomBytes(12).toString('hex');
  return page(
    'Add money',
    `<h1>Add money</h1>
<p>Account ${escapeHtml(user.numeric_id)} (${escapeHtml(user.username)})</p>
${error ? `<p class="error" id="error">${escapeHtml(error)}</p>` : ''}
<form method="post">
<input type="hidden" name="order_id" value="${orderId}">
<label for="amount">Amount</label>
<input id="amount" name="amount" type="number" inputmode="numeric" min="${MIN_DEPOSIT_UNITS}" max="${MAX_DEPOSIT_UNITS}" step="1" required value="${escapeHtml(amount)}">
<button type="submit" name="outcome" value="sucess">Pay</button>
<button type="submit" name="outcome" value="failed" formnovalidate>Simulate a failed payment</button>
<button type="submit" name="outcome" value="cancel" formnovalidate>Cancel</button>
</form>`,
  );
}

// A client without an embedded web view opens the page in the system browser and asks for the
// outcome at an address on its own machine. Only plain-HTTP loopback addresses are honoured, so
// the page can never be made to send a player anywhere else.
const RETURN_TO = /^http:\/\/(127\.0\.0\.1|localhost|\[::1\]):\d{1,5}\/[A-Za-z0-9_\-/]{0,200}$/;

function returnAddress(req) {
  const value = req.query?.return_to;
  return typeof value === 'string' && RETURN_TO.test(value) ? value : null;
}

function outcomePage(outcome, text, returnTo = null) {
  const target = returnTo ? `${returnTo}${returnTo.endsWith('/') ? '' : '/'}${outcome}` : `${PAYMENT_SCHEME}://${outcome}`;
  return page(
    'Payment',
    `<p>${escapeHtml(text)}</p><p><a id="outcome" href="${target}">Continue</a></p>`,
    `<meta http-equiv="refresh" content="0;url=${target}">`,
  );
}

function mountPaymentPage(app, ctx) {
  const findPayment = ctx.db.prepare('SELECT outcome FROM payments WHERE order_id = ?');
  const addPayment = ctx.db.prepare(
    'INSERT INTO payments (user_id, order_id, amount, outcome, created_at) VALUES (?, ?, ?, ?, ?)',
  );
  const record = ctx.db.transaction((user, orderId, amount, outcome) => {
    const done = findPayment.get(orderId);
    if (done) return { outcome: done.outcome, repeated: true };
    addPayment.run(user.id, orderId, amount, outcome, ctx.now());
    if (outcome === 'sucess') ctx.ledger.creditDeposit(user.id, amount, `payment ${orderId}`);
    return { outcome, repeated: false };
  });

  const send = (res, status, html) =>
    res
      .status(status)
      .set('Content-Security-Policy', "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'")
      .set('Cache-Control', 'no-store')
      .type('html')
      .send(html);

  const userFor = (req) => (/^\d{1,12}$/.test(req.params.id) ? ctx.accounts.byNumericId(req.params.id) : null);

  app.get('/testtxn/:id', (req, res) => {
    const user = userFor(req);
    if (!user) return send(res, 404, page('Add money', '<p class="error">Unknown account.</p>'));
    send(res, 200, formPage(user));
  });

  app.post('/testtxn/:id', (req, res) => {
    const user = userFor(req);
    if (!user) return send(res, 404, page('Add money', '<p class="error">Unknown account.</p>'));
    const outcome = typeof req.body?.outcome === 'string' ? req.body.outcome : '';
    const amountText = typeof req.body?.amount === 'string' ? req.body.amount : '';
    if (!OUTCOMES.includes(outcome)) return send(res, 400, formPage(user, { error: 'Please choose pay or cancel', amount: amountText }));
    const amount = parseUnits(amountText, { wholeUnitsOnly: true, maxUnits: MAX_DEPOSIT_UNITS });
    const validAmount = amount !== null && amount >= MIN_DEPOSIT_UNITS * 100;
    if (outcome === 'sucess' && !validAmount) {
      return send(res, 400, formPage(user, { error: `Please enter a whole amount from ${MIN_DEPOSIT_UNITS} to ${MAX_DEPOSIT_UNITS}`, amount: amountText }));
    }
    const rawOrder = typeof req.body?.order_id === 'string' ? req.body.order_id : '';
    const orderId = /^[0-9a-f]{24}$/.test(rawOrder) ? rawOrder : crypto.randomBytes(12).toString('hex');
    const result = record(user, orderId, validAmount ? amount : 0, outcome);
    ctx.log(`payment ${orderId} for ${user.numeric_id}: ${result.outcome}${result.repeated ? ' (repeated post)' : ''}`);
    const texts = {
      sucess: `Payment of ${toUnits(amount ?? 0)} received.`,
      failed: 'The payment failed.',
      cancel: 'The payment was cancelled.',
    };
    const text = result.repeated ? 'This payment was already handled.' : texts[result.outcome];
    send(res, 200, outcomePage(result.outcome, text, returnAddress(req)));
  });
}

module.exports = { mountPaymentPage, returnAddress, PAYMENT_SCHEME, OUTCOMES, MIN_DEPOSIT_UNITS, MAX_DEPOSIT_UNITS };
