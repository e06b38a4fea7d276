'use strict';
// One-time passwords for confirming a mobile number ('verify') and for a password reset ('reset').
// Only a keyed hash (HMAC-SHA-256 under the server's OTP secret) is stored: six digits are too
// few to hide behind a plain hash. With --dev the plain code is also kept in memory for the test hook.
const crypto = require('node:crypto');
const { randomDigits, sameText } = require('./secrets');

const OTP_DIGITS = 6;
const OTP_LIFETIME_MS = 10 * 60 * 1000;
const MAX_ATTEMPTS = 5;
const SEND_WINDOW_MS = 60 * 60 * 1000;
const MAX_SENDS_PER_WINDOW = 10;
const MIN_SECRET_BYTES = 16;

class OtpStore {
  constructor(db, { secret, now = Date.now, dev = false, log = () => {} } = {}) {
    this.secret = checkedSecret(secret);
    this.now = now;
    this.dev = dev;
    this.log = log;
    this.devCodes = new Map();
    this.sql = {
      get: db.prepare('SELECT * FROM otps WHERE mobile_no = ? AND purpose = ?'),
      put: db.prepare(
        `INSERT INTO otps (mobile_no, purpose, code_hash, expires_at, attempts, window_start, sends_in_window)
         VALUES (@mobile, @purpose, @hash, @expires, 0, @windowStart, @sends)
         ON CONFLICT (mobile_no, purpose) DO UPDATE SET code_hash = @hash, expires_at = @expires, attempts = 0,
           window_start = @windowStart, sends_in_window = @sends`,
      ),
      attempt: db.prepare('UPDATE otps SET attempts = attempts + 1 WHERE mobile_no = ? AND purpose = ?'),
      spend: db.prepare("UPDATE otps SET code_hash = '', expires_at = 0 WHERE mobile_no = ? AND purpose = ?"),
    };
  }

  // Issues a fresh code (the previous one stops working). { ok, message }.
  issue(mobile, purpose) {
    const now = this.now();
    const row = this.sql.get.get(mobile, purpose);
    let windowStart = now;
    let sends = 1;
    if (row && now - row.window_start < SEND_WINDOW_MS) {
      if (row.sends_in_window >= MAX_SENDS_PER_WINDOW) {
        return { ok: false, message: 'Too many OTP requests, please try again later' };
      }
      windowStart = row.window_start;
      sends = row.sends_in_window + 1;
    }
    const code = randomDigits(OTP_DIGITS);
    this.sql.put.run({ mobile, purpose, hash: this.#hash(mobile, purpose, code), expires: now + OTP_LIFETIME_MS, windowStart, sends });
    if (this.dev) {
      this.devCodes.set(mobile, code);
      this.log(`dev otp for ${mobile} (${purpose}): ${code}`);
    }
    return { ok: true, message: `OTP sent to your mobile number ${maskMobile(mobile)}` };
  }

  // Checks a code; a right code is spent at once. { ok, message }.
  verify(mobile, purpose, code) {
    const row = this.sql.get.get(mobile, purpose);
    if (!row || !row.code_hash || row.expires_at <= this.now()) {
      return { ok: false, message: 'OTP expired, please request a new OTP' };
    }
    if (row.attempts >= MAX_ATTEMPTS) return { ok: false, message: 'Too many wrong attempts, please request a new OTP' };
    if (typeof code !== 'string' || !sameText(this.#hash(mobile, purpose, code.trim()), row.code_hash)) {
      this.sql.attempt.run(mobile, purpose);
      return { ok: false, message: 'Invalid OTP' };
    }
    this.sql.spend.run(mobile, purpose);
    if (this.devCodes.get(mobile) === code.trim()) this.devCodes.delete(mobile);
    return { ok: true, message: 'OTP verified' };
  }

  // Test hook (dev only): the last code issued for a mobile number.
  devCode(mobile) {
    return this.devCodes.get(mobile) ?? null;
  }

  #hash(mobile, purpose, code) {
    return crypto.createHmac('sha256', this.secret).update(`${purpose}:${mobile}:${code}`).digest('hex');
  }
}

// The secret itself never goes into a message.
function checkedSecret(secret) {
  if (!Buffer.isBuffer(secret) || secret.length < MIN_SECRET_BYTES) {
    throw new RangeError(`the OTP secret must be at least ${MIN_SECRET_BYTES} bytes`);
  }
  return secret;
}

function maskMobile(mobile) {
  return mobile.length > 4 ? `${'X'.repeat(mobile.length - 4)}${mobile.slice(-4)}` : mobile;
}

module.exports = { OtpStore, OTP_LIFETIME_MS, MAX_ATTEMPTS, MAX_SENDS_PER_WINDOW, MIN_SECRET_BYTES, checkedSecret, maskMobile };
