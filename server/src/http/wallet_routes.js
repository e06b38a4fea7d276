'use strict';
// Histories, withdrawal requests and the saved payout details.
const { field } = require('./fields');
const { ok, refuse } = require('./envelope');
const { requireSession } = require('./session');
const { toUnits } = require('../ledger/money');

const PAYOUT_TYPES = { WALLET: 'wallet', IMPS: 'imps', UPI: 'upi' };
const PAYMENT_TYPES = { phonepe: 'phonepe', google_pay: 'google_pay' };

function mountWalletRoutes(app, ctx) {
  const session = requireSession(ctx);

  const history = (path, list, emptyMessage, message) =>
    app.post(path, session, (req, res) => {
      const entries = list(req.user.id);
      ok(res, entries.length === 0 ? emptyMessage : message, entries);
    });
  history('/transactions_history', (id) => ctx.histories.transactions(id), 'No transactions yet', 'Your transactions');
  history('/game_history', (id) => ctx.histories.games(id), 'No games played yet', 'Your games');
  history('/referral_records', (id) => ctx.histories.referrals(id), 'No referrals yet', 'Your referrals');
  history('/withdrawl_history', (id) => ctx.histories.withdrawals(id), 'No withdrawals yet', 'Your withdrawals');

  const withdraw = (req, res, mode) => {
    if (!mode) return refuse(res, 'Invalid payout type');
    const result = ctx.withdrawals.request(req.user, mode, req.body);
    if (!result.ok) return refuse(res, result.message);
    const { main_wallet, win_wallet } = ctx.ledger.balances(req.user.id);
    ctx.log(`withdrawal ${result.id} (${mode}) requested by ${req.user.numeric_id}`);
    ok(res, 'Withdrawal request placed successfully.', {
      id: result.id,
      status: 'P',
      main_wallet: toUnits(main_wallet),
      win_wallet: toUnits(win_wallet),
    });
  };
  app.post('/payout_request', session, (req, res) => withdraw(req, res, PAYOUT_TYPES[field(req, 'payout_type')]));
  app.post('/withdrawal_request', session, (req, res) => withdraw(req, res, PAYMENT_TYPES[field(req, 'payment_type')]));

  app.post('/last-payout-details', session, (req, res) => {
    const mode = PAYOUT_TYPES[field(req, 'payout_type')];
    if (!mode) return refuse(res, 'Invalid payout type');
    const last = ctx.withdrawals.lastDetails(req.user.id, mode);
    if (!last) return refuse(res, 'No previous payout details found');
    if (mode === 'imps') return ok(res, 'Last payout details', { bankAccount: last.account_no, ifsc: last.ifsc });
    if (mode === 'upi') return ok(res, 'Last payout details', { vpa: last.vpa });
    return ok(res, 'Last payout details', { phone_no: last.phone_no });
  });
}

module.exports = { mountWalletRoutes };
