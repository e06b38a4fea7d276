'use strict';
// Withdrawal requests: checked as an operator would, then held against the winnings balance as
// pending until the operator pays or rejects them (a rejection gives the amount back).
const valid = require('../accounts/validation');
const { parseUnits, PAISE_PER_UNIT } = require('./money');

const MIN_WITHDRAWAL_PAISE = 50 * PAISE_PER_UNIT;
const MAX_WITHDRAWAL_PAISE = 10_000 * PAISE_PER_UNIT;
const MODES = ['wallet', 'imps', 'upi', 'phonepe', 'google_pay'];

class Withdrawals {
  constructor(db, ledger) {
    this.db = db;
    this.ledger = ledger;
    this.sql = {
      add: db.prepare(
        `INSERT INTO withdrawals (user_id, mode, amount, phone_no, account_no, ifsc, vpa, status, ledger_entry_id, created_at)
         VALUES (@userId, @mode, @amount, @phone_no, @account_no, @ifsc, @vpa, 'P', @entryId, @at)`,
      ),
      get: db.prepare('SELECT * FROM withdrawals WHERE id = ?'),
      settle: db.prepare('UPDATE withdrawals SET status = ?, settled_at = ? WHERE id = ?'),
      last: db.prepare('SELECT * FROM withdrawals WHERE user_id = ? AND mode = ? ORDER BY id DESC LIMIT 1'),
    };
    this.requestTx = db.transaction((userId, mode, amount, details) => {
      const { win_wallet } = ledger.balances(userId);
      if (win_wallet < amount) return { ok: false, message: 'Insufficient winning balance' };
      const entryId = ledger.addEntry(userId, 'withdrawal', 'O', { win: -amount, status: 'P' });
      const id = this.sql.add.run({ userId, mode, amount, ...details, entryId, at: ledger.now() }).lastInsertRowid;
      return { ok: true, id: Number(id) };
    });
    this.settleTx = db.transaction((id, status) => {
      const w = this.sql.get.get(id);
      if (!w) return { ok: false, message: 'Unknown withdrawal' };
      if (w.status !== 'P') return { ok: false, message: 'Withdrawal is already settled' };
      this.sql.settle.run(status, ledger.now(), id);
      if (status === 'S') {
        ledger.setEntryStatus(w.ledger_entry_id, 'S');
      } else {
        ledger.setEntryStatus(w.ledger_entry_id, 'F');
        ledger.addEntry(w.user_id, 'withdrawal_refund', 'R', { win: w.amount, ref: `withdrawal ${id}` });
      }
      return { ok: true };
    });
  }

  // user: the account row; mode: one of MODES; fields: the form as sent.
  request(user, mode, fields) {
    if (!MODES.includes(mode)) return { ok: false, message: 'Invalid payout type' };
    if (!user.otp_verified) return { ok: false, message: 'Please verify your mobile number first' };
    if (!valid.fullName(user.full_name)) return { ok: false, message: 'Please update your full name before a withdrawal' };
    if (!valid.isAddressComplete(user)) return { ok: false, message: 'Please update your address before a withdrawal' };
    const amount = parseUnits(fields.amount ?? '', { wholeUnitsOnly: true });
    if (amount === null) return { ok: false, message: 'Please enter a valid amount' };
    if (amount < MIN_WITHDRAWAL_PAISE || amount > MAX_WITHDRAWAL_PAISE) {
      return {
        ok: false,
        message: `Withdrawal amount must be between ${MIN_WITHDRAWAL_PAISE / PAISE_PER_UNIT} and ${MAX_WITHDRAWAL_PAISE / PAISE_PER_UNIT}`,
      };
    }
    const details = destination(mode, fields);
    if (details.error) return { ok: false, message: details.error };
    return this.requestTx(user.id, mode, amount, details.value);
  }

  settle(id, status) {
    if (!['S', 'R', 'F'].includes(status)) throw new RangeError(`bad withdrawal status ${status}`);
    return this.settleTx(id, status);
  }

  lastDetails(userId, mode) {
    return this.sql.last.get(userId, mode) ?? null;
  }
}

function destination(mode, fields) {
  const empty = { phone_no: '', account_no: '', ifsc: '', vpa: '' };
  switch (mode) {
    case 'wallet': {
      const phone = valid.mobileNo(fields.phone_no);
      return phone ? { value: { ...empty, phone_no: phone } } : { error: 'Please enter a valid mobile number' };
    }
    case 'imps': {
      const account = valid.accountNo(fields.account_no);
      if (!account) return { error: 'Please enter a valid account number' };
      const code = valid.ifsc(fields.ifsc_code);
      if (!code) return { error: 'Please enter a valid IFSC code' };
      return { value: { ...empty, account_no: account, ifsc: code } };
    }
    case 'upi': {
      const address = valid.vpa(fields.vpa);
      return address ? { value: { ...empty, vpa: address } } : { error: 'Please enter a valid UPI ID' };
    }
    default: {
      const hasMobile = typeof fields.mobile_no === 'string' && fields.mobile_no.trim() !== '';
      const hasUpi = typeof fields.upi_id === 'string' && fields.upi_id.trim() !== '';
      if (!hasMobile && !hasUpi) return { error: 'Either Mobile No or UPI ID Required' };
      const phone = hasMobile ? valid.mobileNo(fields.mobile_no) : '';
      if (phone === null) return { error: 'Please enter a valid mobile number' };
      const address = hasUpi ? valid.vpa(fields.upi_id) : '';
      if (address === null) return { error: 'Please enter a valid UPI ID' };
      return { value: { ...empty, phone_no: phone, vpa: address } };
    }
  }
}

module.exports = { Withdrawals, MIN_WITHDRAWAL_PAISE, MAX_WITHDRAWAL_PAISE, MODES };
