'use strict';
// Amounts are whole paise inside the server and decimal units (rupees) on the wire.
const PAISE_PER_UNIT = 100;

// Reads an amount typed by a player ("50", "12.5"); null when it is not a plain non-negative decimal.
function parseUnits(text, { wholeUnitsOnly = false, maxUnits = 10_000_000 } = {}) {
  if (typeof text !== 'string') return null;
  const trimmed = text.trim();
  const pattern = wholeUnitsOnly ? /^\d{1,9}$/ : /^\d{1,9}(\.\d{1,2})?$/;
  if (!pattern.test(trimmed)) return null;
  const [whole, fraction = ''] = trimmed.split('.');
  const paise = Number(whole) * PAISE_PER_UNIT + Number(fraction.padEnd(2, '0') || 0);
  if (paise > maxUnits * PAISE_PER_UNIT) return null;
  return paise;
}

// Paise as the decimal number the client parses: 1250 -> 12.5, 2500 -> 25.
function toUnits(paise) {
  return paise / PAISE_PER_UNIT;
}

module.exports = { PAISE_PER_UNIT, parseUnits, toUnits };
