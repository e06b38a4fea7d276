'use strict';
// Random values handed to players (session tokens, codes) and the hashes kept of them instead.
const crypto = require('node:crypto');

const REFERRAL_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';

function randomHex(bytes) {
  return crypto.randomBytes(bytes).toString('hex');
}

function sha256(text) {
  return crypto.createHash('sha256').update(text).digest('hex');
}

function randomDigits(count) {
  let out = '';
  for (let i = 0; i < count; i++) out += String(crypto.randomInt(10));
  return out;
}

function referralCode(length = 8) {
  let out = '';
  for (let i = 0; i < length; i++) out += REFERRAL_ALPHABET[crypto.randomInt(REFERRAL_ALPHABET.length)];
  return out;
}

function sameText(a, b) {
  const x = Buffer.from(String(a));
  const y = Buffer.from(String(b));
  return x.length === y.length && crypto.timingSafeEqual(x, y);
}

module.exports = { randomHex, sha256, randomDigits, referralCode, sameText };
