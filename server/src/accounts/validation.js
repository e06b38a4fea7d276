'use strict';
// Shapes of the values players type. Every check returns the normalised value, or null when invalid.

function text(value, { max = 200 } = {}) {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed.length <= max ? trimmed : null;
}

// Ten-digit Indian mobile numbers; a leading +91 or 0 is accepted and dropped.
function mobileNo(value) {
  const t = text(value, { max: 20 });
  if (t === null) return null;
  const digits = t.replace(/^(\+91|0)(?=\d{10}$)/, '');
  return /^\d{10}$/.test(digits) ? digits : null;
}

function email(value) {
  const t = text(value, { max: 254 });
  if (t === null || !/^[^\s@"<>()[\],;:\\]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$/.test(t)) return null;
  return t;
}

// User names shown at the table: 3 to 20 letters, digits, '_' or '.'.
function username(value) {
  const t = text(value, { max: 20 });
  return t !== null && /^[A-Za-z0-9_.]{3,20}$/.test(t) ? t : null;
}

// A full name as a payout needs it: letters with spaces, dots, apostrophes or hyphens, at least two letters.
function fullName(value) {
  const t = text(value, { max: 60 });
  if (t === null) return null;
  const collapsed = t.replace(/\s+/g, ' ');
  return /^\p{L}[\p{L} .'-]*$/u.test(collapsed) && (collapsed.match(/\p{L}/gu) || []).length >= 2 ? collapsed : null;
}

function password(value) {
  return typeof value === 'string' && value.length >= 6 && value.length <= 64 ? value : null;
}

function pincode(value) {
  const t = text(value, { max: 10 });
  return t !== null && /^[1-9]\d{5}$/.test(t) ? t : null;
}

const ADDRESS_FIELDS = Object.freeze(['address1', 'address2', 'city', 'state', 'pincode']);

// A postal address; line 2 may be empty, the rest is required.
function address(fields) {
  const address1 = text(fields.address1, { max: 100 });
  if (!address1 || address1.length < 3) return { error: 'Please enter your address' };
  const address2 = text(fields.address2 ?? '', { max: 100 });
  if (address2 === null) return { error: 'Address line 2 is too long' };
  const city = text(fields.city ?? '', { max: 60 });
  if (!city || !/^\p{L}[\p{L} .'-]*$/u.test(city)) return { error: 'Please enter a valid city' };
  const state = text(fields.state ?? '', { max: 60 });
  if (!state || !/^\p{L}[\p{L} .'-]*$/u.test(state)) return { error: 'Please enter a valid state' };
  const pin = pincode(fields.pincode ?? '');
  if (!pin) return { error: 'Please enter a valid 6 digit pincode' };
  return { value: { address1, address2, city, state, pincode: pin } };
}

function isAddressComplete(user) {
  return !address(user).error;
}

function vpa(value) {
  const t = text(value, { max: 100 });
  return t !== null && /^[A-Za-z0-9._-]{2,64}@[A-Za-z][A-Za-z0-9]{1,63}$/.test(t) ? t : null;
}

function ifsc(value) {
  const t = text(value, { max: 11 });
  if (t === null) return null;
  const upper = t.toUpperCase();
  return /^[A-Z]{4}0[A-Z0-9]{6}$/.test(upper) ? upper : null;
}

function accountNo(value) {
  const t = text(value, { max: 18 });
  return t !== null && /^\d{9,18}$/.test(t) ? t : null;
}

// Push status arrives as the text True or False in any letter case.
function boolText(value) {
  if (typeof value !== 'string') return null;
  const lower = value.trim().toLowerCase();
  if (lower === 'true' || lower === '1') return true;
  if (lower === 'false' || lower === '0') return false;
  return null;
}

module.exports = {
  text,
  mobileNo,
  email,
  username,
  fullName,
  password,
  pincode,
  ADDRESS_FIELDS,
  address,
  isAddressComplete,
  vpa,
  ifsc,
  accountNo,
  boolText,
};
