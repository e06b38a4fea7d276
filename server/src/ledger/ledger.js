'use strict';
// The money ledger. Every balance is the sum of a player's ledger entries; money enters only as
// deposits and leaves only as withdrawals, and in between sits in balances, in stakes of running
// matches or in the house's commission, so checkInvariant() can prove nothing was created or lost.
const { prizes } = require('./prize_table');
const { PAISE_PER_UNIT } = require('./money');

// Paid to the referrer from the house commission of every finished match a referred player took part in.
const REFERRAL_BONUS_PAISE = 1 * PAISE_PER_UNIT;

function assertPaise(value, what) {
  if (!Number.isSafeInteger(value) || value < 0) throw new RangeError(`${what} must be whole non-negative paise, got ${value}`);
}

class Ledger {
  constructor(db, { now = Date.now } = {}) {
    this.db = db;
    this.now = now;
    this.sql = {
      balances: db.prepare(
        'SELECT COALESCE(SUM(main_delta), 0) AS main, COALESCE(SUM(win_delta), 0) AS win FROM ledger_entries WHERE user_id = ?',
      ),
      addEntry: db.prepare(
        `INSERT INTO ledger_entries (user_id, kind, txn_type, status, main_delta, win_delta, ref, created_at)
         VALUES (@userId, @kind, @txnType, @status, @main, @win, @ref, @at)`,
      ),
      setEntryStatus: db.prepare('UPDATE ledger_entries SET status = ? WHERE id = ?'),
      userExists: db.prepare('SELECT 1 FROM users WHERE id = ?'),
      referrerOf: db.prepare('SELECT referred_by FROM users WHERE id = ?'),
      match: db.prepare('SELECT * FROM matches WHERE match_id = ?'),
      addMatch: db.prepare(
        `INSERT INTO matches (match_id, room, fee, no_of_players, state, started_at)
         VALUES (?, ?, ?, ?, 'running', ?)`,
      ),
      endMatch: db.prepare('UPDATE matches SET state = ?, ended_at = ? WHERE match_id = ?'),
      runningMatches: db.prepare("SELECT match_id FROM matches WHERE state = 'running'"),
      addPlayer: db.prepare('INSERT INTO match_players (match_id, user_id, main_paid, win_paid) VALUES (?, ?, ?, ?)'),
      players: db.prepare('SELECT * FROM match_players WHERE match_id = ? ORDER BY rowid'),
      setResult: db.prepare('UPDATE match_players SET rank = ?, prize = ? WHERE match_id = ? AND user_id = ?'),
      addHouse: db.prepare(
        `INSERT INTO house_entries (kind, match_id, referrer_id, referred_id, amount, created_at)
         VALUES (?, ?, ?, ?, ?, ?)`,
      ),
      totalDeposits: db.prepare(
        "SELECT COALESCE(SUM(main_delta + win_delta), 0) AS v FROM ledger_entries WHERE kind IN ('deposit', 'admin_credit')",
      ),
      totalBalances: db.prepare('SELECT COALESCE(SUM(main_delta + win_delta), 0) AS v FROM ledger_entries'),
      negativeBalances: db.prepare(
        `SELECT COUNT(*) AS v FROM (SELECT SUM(main_delta) AS m, SUM(win_delta) AS w FROM ledger_entries
         GROUP BY user_id) WHERE m < 0 OR w < 0`,
      ),
      stakesHeld: db.prepare(
        `SELECT COALESCE(SUM(p.main_paid + p.win_paid), 0) AS v FROM match_players p
         JOIN matches m ON m.match_id = p.match_id WHERE m.state = 'running'`,
      ),
      houseKept: db.prepare(
        "SELECT COALESCE(SUM(CASE kind WHEN 'commission' THEN amount ELSE -amount END), 0) AS v FROM house_entries",
      ),
      withdrawalsOut: db.prepare("SELECT COALESCE(SUM(amount), 0) AS v FROM withdrawals WHERE status IN ('P', 'S')"),
      matchStats: db.prepare(
        `SELECT COUNT(*) AS total_match, COALESCE(SUM(p.rank = 1), 0) AS total_win FROM match_players p
         JOIN matches m ON m.match_id = p.match_id WHERE p.user_id = ? AND m.state = 'finished'`,
      ),
    };
    this.startMatchTx = db.transaction((args) => this.#startMatch(args));
    this.finishMatchTx = db.transaction((args) => this.#finishMatch(args));
    this.abortMatchTx = db.transaction((matchId) => this.#abortMatch(matchId));
  }

  balances(userId) {
    const row = this.sql.balances.get(userId);
    return { main_wallet: row.main, win_wallet: row.win };
  }

  canAfford(userId, feePaise) {
    const { main_wallet, win_wallet } = this.balances(userId);
    return main_wallet + win_wallet >= feePaise;
  }

  prizes(noOfPlayers, feePaise) {
    return prizes(noOfPlayers, feePaise);
  }

  matchStats(userId) {
    return this.sql.matchStats.get(userId);
  }

  addEntry(userId, kind, txnType, { main = 0, win = 0, status = 'S', ref = '' }) {
    return this.sql.addEntry.run({ userId, kind, txnType, status, main, win, ref, at: this.now() }).lastInsertRowid;
  }

  setEntryStatus(entryId, status) {
    this.sql.setEntryStatus.run(status, entryId);
  }

  // A payment page deposit; the only way, besides the operator's own credits, that money enters.
  creditDeposit(userId, paise, note = '') {
    assertPaise(paise, 'deposit');
    if (paise === 0) throw new RangeError('deposit must be positive');
    this.#requireUser(userId);
    return this.addEntry(userId, 'deposit', 'P', { main: paise, ref: String(note) });
  }

  // An operator credit (dev and test hook) into either balance.
  creditAdmin(userId, paise, wallet = 'main', note = '') {
    assertPaise(paise, 'credit');
    if (paise === 0) throw new RangeError('credit must be positive');
    if (wallet !== 'main' && wallet !== 'win') throw new RangeError(`unknown wallet ${wallet}`);
    this.#requireUser(userId);
    return this.addEntry(userId, 'admin_credit', 'A', wallet === 'main' ? { main: paise, ref: note } : { win: paise, ref: note });
  }

  startMatch(args) {
    return this.startMatchTx(args);
  }

  finishMatch(args) {
    return this.finishMatchTx(args);
  }

  abortMatch(matchId) {
    return this.abortMatchTx(String(matchId));
  }

  // Matches left running by an earlier process can never finish: their stakes go back.
  abortAllRunning() {
    const ids = this.sql.runningMatches.all().map((r) => r.match_id);
    for (const id of ids) this.abortMatch(id);
    return ids.length;
  }

  checkInvariant() {
    const deposits = this.sql.totalDeposits.get().v;
    const balances = this.sql.totalBalances.get().v;
    const stakesHeld = this.sql.stakesHeld.get().v;
    const commission = this.sql.houseKept.get().v;
    const withdrawals = this.sql.withdrawalsOut.get().v;
    const negativeBalances = this.sql.negativeBalances.get().v;
    const ok = deposits === balances + stakesHeld + commission + withdrawals && negativeBalances === 0 && commission >= 0;
    return { ok, deposits, balances, stakesHeld, commission, withdrawals, negativeBalances };
  }

  #requireUser(userId) {
    if (!this.sql.userExists.get(userId)) throw new RangeError(`unknown user ${userId}`);
  }

  #startMatch({ matchId, room, feePaise, noOfPlayers, userIds }) {
    assertPaise(feePaise, 'entry fee');
    if (feePaise % PAISE_PER_UNIT !== 0) throw new RangeError('entry fees are whole units');
    prizes(noOfPlayers, feePaise);
    if (!Array.isArray(userIds) || userIds.length !== noOfPlayers || new Set(userIds).size !== userIds.length) {
      throw new RangeError(`a ${noOfPlayers}-seat match needs ${noOfPlayers} distinct players`);
    }
    matchId = String(matchId);
    if (this.sql.match.get(matchId)) return { ok: false, reason: 'match already started' };
    const charges = [];
    for (const userId of userIds) {
      this.#requireUser(userId);
      const { main_wallet, win_wallet } = this.balances(userId);
      if (main_wallet + win_wallet < feePaise) return { ok: false, userId };
      const fromMain = Math.min(main_wallet, feePaise);
      charges.push({ userId, fromMain, fromWin: feePaise - fromMain });
    }
    this.sql.addMatch.run(matchId, String(room ?? ''), feePaise, noOfPlayers, this.now());
    for (const { userId, fromMain, fromWin } of charges) {
      this.sql.addPlayer.run(matchId, userId, fromMain, fromWin);
      if (feePaise > 0) this.addEntry(userId, 'stake', 'G', { main: -fromMain, win: -fromWin, ref: matchId });
    }
    return { ok: true };
  }

  #finishMatch({ matchId, results }) {
    matchId = String(matchId);
    const match = this.sql.match.get(matchId);
    if (!match) throw new RangeError(`unknown match ${matchId}`);
    if (match.state !== 'running') return { ok: true, alreadyEnded: true };
    const players = this.sql.players.all(matchId);
    const staked = new Map(players.map((p) => [p.user_id, p]));
    const pot = players.reduce((sum, p) => sum + p.main_paid + p.win_paid, 0);
    if (!Array.isArray(results)) throw new TypeError('results must be an array');
    const seen = new Set();
    let paidOut = 0;
    for (const { userId, rank, prizePaise } of results) {
      if (!staked.has(userId) || seen.has(userId)) throw new RangeError(`result for a player not at match ${matchId}: ${userId}`);
      if (!Number.isInteger(rank) || rank < 1 || rank > players.length) throw new RangeError(`bad rank ${rank}`);
      assertPaise(prizePaise, 'prize');
      seen.add(userId);
      paidOut += prizePaise;
    }
    if (paidOut > pot) throw new RangeError(`prizes ${paidOut} exceed the pot ${pot} of match ${matchId}`);
    for (const { userId, rank, prizePaise } of results) {
      this.sql.setResult.run(rank, prizePaise, matchId, userId);
      if (prizePaise > 0) this.addEntry(userId, 'prize', 'G', { win: prizePaise, ref: matchId });
    }
    let commission = pot - paidOut;
    const at = this.now();
    this.sql.addHouse.run('commission', matchId, null, null, commission, at);
    if (match.fee > 0) {
      for (const p of players) {
        const referrer = this.sql.referrerOf.get(p.user_id)?.referred_by;
        if (!referrer || commission < REFERRAL_BONUS_PAISE) continue;
        commission -= REFERRAL_BONUS_PAISE;
        this.sql.addHouse.run('referral', matchId, referrer, p.user_id, REFERRAL_BONUS_PAISE, at);
        this.addEntry(referrer, 'referral', 'REF', { win: REFERRAL_BONUS_PAISE, ref: matchId });
      }
    }
    this.sql.endMatch.run('finished', at, matchId);
    return { ok: true, commission: pot - paidOut };
  }

  #abortMatch(matchId) {
    const match = this.sql.match.get(matchId);
    if (!match || match.state !== 'running') return { ok: true, refunded: 0 };
    let refunded = 0;
    for (const p of this.sql.players.all(matchId)) {
      if (p.main_paid + p.win_paid === 0) continue;
      this.addEntry(p.user_id, 'stake_refund', 'R', { main: p.main_paid, win: p.win_paid, ref: matchId });
      refunded += p.main_paid + p.win_paid;
    }
    this.sql.endMatch.run('aborted', this.now(), matchId);
    return { ok: true, refunded };
  }
}

module.exports = { Ledger, REFERRAL_BONUS_PAISE };
