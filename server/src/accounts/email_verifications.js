'use strict';
// Links that confirm an e-mail address. Only a hash of each link's code is stored.
const { randomHex, sha256 } = require('./secrets');

const LINK_LIFETIME_MS = 24 * 60 * 60 * 1000;

class EmailVerifications {
  constructor(db, { now = Date.now } = {}) {
    this.now = now;
    this.sql = {
      add: db.prepare('INSERT INTO email_verifications (code_hash, user_id, email, expires_at) VALUES (?, ?, ?, ?)'),
      get: db.prepare('SELECT * FROM email_verifications WHERE code_hash = ?'),
      remove: db.prepare('DELETE FROM email_verifications WHERE code_hash = ?'),
      purge: db.prepare('DELETE FROM email_verifications WHERE expires_at <= ?'),
    };
  }

  // A fresh code for the user's current address; the link carries it.
  issue(userId, email) {
    this.sql.purge.run(this.now());
    const code = randomHex(20);
    this.sql.add.run(sha256(code), userId, email, this.now() + LINK_LIFETIME_MS);
    return code;
  }

  // { userId, email } for a live code (the code is spent), else null.
  redeem(code) {
    if (typeof code !== 'string' || !/^[0-9a-f]{40}$/.test(code)) return null;
    const hash = sha256(code);
    const row = this.sql.get.get(hash);
    if (!row) return null;
    this.sql.remove.run(hash);
    return row.expires_at > this.now() ? { userId: row.user_id, email: row.email } : null;
  }
}

module.exports = { EmailVerifications, LINK_LIFETIME_MS };
