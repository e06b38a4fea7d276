'use strict';
// Player accounts and their sessions. Session tokens are random and only their hashes are stored.
const crypto = require('node:crypto');
const { randomHex, sha256, referralCode } = require('./secrets');

const SESSION_IDLE_MS = 30 * 24 * 60 * 60 * 1000;
const SESSION_TOUCH_MS = 60 * 60 * 1000;
const LOCK_AFTER_FAILURES = 10;
const LOCK_MS = 15 * 60 * 1000;
// A password check costs a slow hash; more than this many at once for one account is refused.
const MAX_PASSWORD_CHECKS_IN_FLIGHT = 2;

const UPDATABLE_COLUMNS = new Set([
  'username', 'username_key', 'full_name', 'email', 'email_key', 'email_verified', 'push_status',
  'address1', 'address2', 'city', 'state', 'pincode',
]);

const DEVICE_COLUMNS = {
  device_id: 'device_id',
  platform: 'platform',
  onesignal_id: 'onesignal_id',
  deviceName: 'device_name',
  deviceModel: 'device_model',
  os: 'os',
  processorType: 'processor_type',
};

class Accounts {
  constructor(db, { now = Date.now, pictures, publicUrl = () => '' } = {}) {
    this.db = db;
    this.now = now;
    this.pictures = pictures;
    this.publicUrl = publicUrl;
    this.passwordChecks = new Map();
    this.sql = {
      byId: db.prepare('SELECT * FROM users WHERE id = ?'),
      byMobile: db.prepare('SELECT * FROM users WHERE mobile_no = ?'),
      byNumericId: db.prepare('SELECT * FROM users WHERE numeric_id = ?'),
      byReferral: db.prepare('SELECT * FROM users WHERE referral_code = ?'),
      byFacebook: db.prepare('SELECT * FROM users WHERE facebook_id = ?'),
      usernameTaken: db.prepare('SELECT id FROM users WHERE username_key = ?'),
      emailTaken: db.prepare('SELECT id FROM users WHERE email_key = ?'),
      numericTaken: db.prepare('SELECT 1 FROM users WHERE numeric_id = ?'),
      referralTaken: db.prepare('SELECT 1 FROM users WHERE referral_code = ?'),
      insert: db.prepare(
        `INSERT INTO users (id, numeric_id, mobile_no, username, username_key, full_name, email, email_key,
           password_hash, referral_code, referred_by, device_id, platform, onesignal_id, device_name, device_model,
           os, processor_type, system_memory_size, app_version, created_at)
         VALUES (@id, @numeric_id, @mobile_no, @username, @username_key, @full_name, @email, @email_key,
           @password_hash, @referral_code, @referred_by, @device_id, @platform, @onesignal_id, @device_name,
           @device_model, @os, @processor_type, @system_memory_size, @app_version, @created_at)`,
      ),
      session: db.prepare('SELECT * FROM sessions WHERE token_hash = ?'),
      addSession: db.prepare('INSERT INTO sessions (token_hash, user_id, created_at, last_used_at) VALUES (?, ?, ?, ?)'),
      touchSession: db.prepare('UPDATE sessions SET last_used_at = ? WHERE token_hash = ?'),
      revokeAll: db.prepare('UPDATE sessions SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL'),
      revokeOthers: db.prepare(
        'UPDATE sessions SET revoked_at = ? WHERE user_id = ? AND token_hash != ? AND revoked_at IS NULL',
      ),
      setPassword: db.prepare('UPDATE users SET password_hash = ?, failed_logins = 0, locked_until = 0 WHERE id = ?'),
      setOtpVerified: db.prepare('UPDATE users SET otp_verified = 1 WHERE id = ?'),
      setEmailVerified: db.prepare('UPDATE users SET email_verified = 1 WHERE id = ? AND email = ?'),
      lockedUntil: db.prepare('SELECT locked_until FROM users WHERE id = ?'),
      countFailure: db.prepare(
        `UPDATE users SET failed_logins = failed_logins + 1,
           locked_until = CASE WHEN failed_logins + 1 >= ? THEN ? ELSE locked_until END WHERE id = ?`,
      ),
      loginOk: db.prepare(
        `UPDATE users SET failed_logins = 0, locked_until = 0, last_login_at = @at, device_id = @device_id,
           platform = @platform, onesignal_id = @onesignal_id, device_name = @device_name, device_model = @device_model,
           os = @os, processor_type = @processor_type, system_memory_size = @system_memory_size WHERE id = @id`,
      ),
      setFacebook: db.prepare('UPDATE users SET facebook_id = ? WHERE id = ?'),
    };
  }

  byId(id) {
    return this.sql.byId.get(String(id)) ?? null;
  }

  byMobile(mobile) {
    return this.sql.byMobile.get(String(mobile)) ?? null;
  }

  byNumericId(numericId) {
    return this.sql.byNumericId.get(String(numericId)) ?? null;
  }

  byReferralCode(code) {
    return this.sql.byReferral.get(String(code).toUpperCase()) ?? null;
  }

  byFacebookId(facebookId) {
    return this.sql.byFacebook.get(String(facebookId)) ?? null;
  }

  usernameTaken(username, exceptUserId = null) {
    const row = this.sql.usernameTaken.get(username.toLowerCase());
    return Boolean(row && row.id !== exceptUserId);
  }

  emailTaken(email, exceptUserId = null) {
    const row = this.sql.emailTaken.get(email.toLowerCase());
    return Boolean(row && row.id !== exceptUserId);
  }

  // Creates an account (and stores its picture) in one transaction; returns the new row.
  create({ mobileNo, username, fullName = '', email = '', passwordHash = null, referredBy = null, device = {}, appVersion = 0, picture = null }) {
    const create = this.db.transaction(() => {
      const id = randomHex(12);
      this.sql.insert.run({
        id,
        numeric_id: this.#unique(() => String(crypto.randomInt(10_000_000, 100_000_000)), this.sql.numericTaken),
        mobile_no: mobileNo,
        username,
        username_key: username.toLowerCase(),
        full_name: fullName,
        email,
        email_key: email ? email.toLowerCase() : null,
        password_hash: passwordHash,
        referral_code: this.#unique(() => referralCode(), this.sql.referralTaken),
        referred_by: referredBy,
        ...deviceValues(device),
        app_version: appVersion,
        created_at: this.now(),
      });
      if (picture) this.#setPicture(id, null, picture);
      return this.byId(id);
    });
    return create();
  }

  // Applies profile changes that were already validated, in one transaction.
  update(userId, changes) {
    const apply = this.db.transaction(() => {
      const user = this.byId(userId);
      const columns = { ...changes };
      if ('username' in columns) columns.username_key = columns.username.toLowerCase();
      if ('email' in columns) {
        columns.email_key = columns.email ? columns.email.toLowerCase() : null;
        if (columns.email.toLowerCase() !== user.email.toLowerCase()) columns.email_verified = 0;
      }
      const picture = columns.picture;
      delete columns.picture;
      const names = Object.keys(columns);
      for (const name of names) {
        if (!UPDATABLE_COLUMNS.has(name)) throw new RangeError(`column ${name} cannot be updated`);
      }
      if (names.length > 0) {
        const set = names.map((n) => `${n} = @${n}`).join(', ');
        this.db.prepare(`UPDATE users SET ${set} WHERE id = @id`).run({ ...columns, id: userId });
      }
      if (picture) this.#setPicture(userId, user.picture_id, picture);
      return this.byId(userId);
    });
    return apply();
  }

  pictureUrl(user) {
    return user.picture_id ? `${this.publicUrl()}/profile_pics/${user.picture_id}` : '';
  }

  // Sessions -------------------------------------------------------------------------------------

  issueSession(userId) {
    const token = randomHex(32);
    const now = this.now();
    this.sql.addSession.run(sha256(token), userId, now, now);
    return token;
  }

  // The full account row for a valid token, or null.
  accountByToken(token) {
    if (typeof token !== 'string' || !/^[0-9a-f]{64}$/.test(token)) return null;
    const hash = sha256(token);
    const session = this.sql.session.get(hash);
    const now = this.now();
    if (!session || session.revoked_at !== null || now - session.last_used_at > SESSION_IDLE_MS) return null;
    if (now - session.last_used_at > SESSION_TOUCH_MS) this.sql.touchSession.run(now, hash);
    return this.byId(session.user_id);
  }

  // The player as the socket half sees it.
  userByToken(token) {
    const user = this.accountByToken(token);
    return user ? this.publicUser(user) : null;
  }

  userById(id) {
    const user = this.byId(id);
    return user ? this.publicUser(user) : null;
  }

  publicUser(user) {
    return {
      id: user.id,
      numeric_id: user.numeric_id,
      name: user.username,
      profile_pic: this.pictureUrl(user),
      mobile_no: user.mobile_no,
    };
  }

  revokeSessions(userId, keepToken = null) {
    const now = this.now();
    if (keepToken) return this.sql.revokeOthers.run(now, userId, sha256(keepToken)).changes;
    return this.sql.revokeAll.run(now, userId).changes;
  }

  // Sign-in bookkeeping ----------------------------------------------------------------------------

  // Starts a check of the account's password (sign-in or change). Refused with 'locked' while
  // the account is locked and with 'busy' while MAX_PASSWORD_CHECKS_IN_FLIGHT checks run;
  // otherwise the attempt counts as a failure at once, before the slow hash, so parallel
  // requests cannot try more passwords than the lock allows (a right password clears the count
  // through recordLogin or setPasswordHash). The caller calls end() when the check is over.
  beginPasswordCheck(userId) {
    const now = this.now();
    const row = this.sql.lockedUntil.get(userId);
    if (!row || row.locked_until > now) return { refused: 'locked' };
    const running = this.passwordChecks.get(userId) ?? 0;
    if (running >= MAX_PASSWORD_CHECKS_IN_FLIGHT) return { refused: 'busy' };
    this.sql.countFailure.run(LOCK_AFTER_FAILURES, now + LOCK_MS, userId);
    this.passwordChecks.set(userId, running + 1);
    let ended = false;
    return {
      end: () => {
        if (ended) return;
        ended = true;
        const left = (this.passwordChecks.get(userId) ?? 1) - 1;
        if (left > 0) this.passwordChecks.set(userId, left);
        else this.passwordChecks.delete(userId);
      },
    };
  }

  recordLogin(user, device) {
    this.sql.loginOk.run({ id: user.id, at: this.now(), ...deviceValues({ ...deviceFromRow(user), ...device }) });
  }

  setPasswordHash(userId, hash) {
    this.sql.setPassword.run(hash, userId);
  }

  markOtpVerified(userId) {
    this.sql.setOtpVerified.run(userId);
  }

  markEmailVerified(userId, email) {
    return this.sql.setEmailVerified.run(userId, email).changes > 0;
  }

  linkFacebook(userId, facebookId) {
    this.sql.setFacebook.run(facebookId, userId);
  }

  #setPicture(userId, oldFile, buffer) {
    const file = this.pictures.add(userId, buffer);
    this.db.prepare('UPDATE users SET picture_id = ? WHERE id = ?').run(file, userId);
    if (oldFile) this.pictures.remove(oldFile);
  }

  #unique(make, takenStatement) {
    for (let i = 0; i < 100; i++) {
      const value = make();
      if (!takenStatement.get(value)) return value;
    }
    throw new Error('could not find a free identifier');
  }
}

// Device description fields of the sign-in forms, as stored (texts cut to 200 characters).
function deviceValues(device) {
  const out = {};
  for (const [field, column] of Object.entries(DEVICE_COLUMNS)) {
    const v = device[field];
    out[column] = typeof v === 'string' ? v.slice(0, 200) : '';
  }
  const memory = Number.parseInt(device.systemMemorySize, 10);
  out.system_memory_size = Number.isSafeInteger(memory) && memory >= 0 ? memory : 0;
  return out;
}

function deviceFromRow(user) {
  const out = {};
  for (const [field, column] of Object.entries(DEVICE_COLUMNS)) out[field] = user[column];
  out.systemMemorySize = String(user.system_memory_size);
  return out;
}

module.exports = { Accounts, SESSION_IDLE_MS, LOCK_AFTER_FAILURES, LOCK_MS, MAX_PASSWORD_CHECKS_IN_FLIGHT };
