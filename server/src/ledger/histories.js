'use strict';
// The four histories a signed-in player can list, oldest entry first (the client shows them newest first).
const { toUnits } = require('./money');

const HISTORY_LIMIT = 200;

class Histories {
  constructor(db) {
    this.sql = {
      transactions: db.prepare(
        `SELECT * FROM (
           SELECT 'L' || id AS id, txn_type, status, main_delta, win_delta, created_at, id AS seq, 0 AS src
             FROM ledger_entries WHERE user_id = @user
           UNION ALL
           SELECT 'F' || id, 'P', 'F', amount, 0, created_at, id, 1
             FROM payments WHERE user_id = @user AND outcome != 'sucess'
         ) ORDER BY created_at DESC, src DESC, seq DESC LIMIT ${HISTORY_LIMIT}`,
      ),
      games: db.prepare(
        `SELECT m.match_id, m.room, m.fee, p.prize, p.rank, m.ended_at FROM match_players p
         JOIN matches m ON m.match_id = p.match_id
         WHERE p.user_id = ? AND m.state = 'finished' ORDER BY m.ended_at DESC, m.rowid DESC LIMIT ${HISTORY_LIMIT}`,
      ),
      referrals: db.prepare(
        `SELECT u.username, u.numeric_id,
                (SELECT COALESCE(SUM(h.amount), 0) FROM house_entries h
                  WHERE h.kind = 'referral' AND h.referrer_id = @user AND h.referred_id = u.id) AS earned
           FROM users u WHERE u.referred_by = @user ORDER BY u.created_at, u.rowid LIMIT ${HISTORY_LIMIT}`,
      ),
      withdrawals: db.prepare(
        `SELECT id, mode, amount, status, created_at FROM withdrawals WHERE user_id = ?
         ORDER BY id DESC LIMIT ${HISTORY_LIMIT}`,
      ),
    };
  }

  transactions(userId) {
    return this.sql.transactions
      .all({ user: userId })
      .reverse()
      .map((r) => ({
        id: r.id,
        txn_type: r.txn_type,
        status: r.status,
        txn_amount: toUnits(r.main_delta + r.win_delta),
        txn_main_amount: toUnits(r.main_delta),
        txn_win_amount: toUnits(r.win_delta),
        created_at: r.created_at,
      }));
  }

  games(userId) {
    return this.sql.games
      .all(userId)
      .reverse()
      .map((r) => ({
        match_id: r.match_id,
        room: r.room,
        fees: toUnits(r.fee),
        pl: toUnits((r.prize ?? 0) - r.fee),
        rank: r.rank ?? 0,
        created_at: r.ended_at,
      }));
  }

  referrals(userId) {
    return this.sql.referrals.all({ user: userId }).map((r) => ({
      name: r.username,
      numeric_id: r.numeric_id,
      amount: toUnits(r.earned),
    }));
  }

  withdrawals(userId) {
    return this.sql.withdrawals
      .all(userId)
      .reverse()
      .map((r) => ({ id: r.id, mode: r.mode, amount: toUnits(r.amount), status: r.status, created_at: r.created_at }));
  }
}

module.exports = { Histories, HISTORY_LIMIT };
