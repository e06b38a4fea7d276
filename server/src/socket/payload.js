'use strict';

// Checks of incoming payloads. The client sends one flat JSON object whose values are all
// JSON strings; each field is read by its kind and anything else is refused.

const ROOM_FEES = [20, 50, 100, 150, 200, 300, 500, 1000, 1500, 2000, 3000];

const KINDS = {
  token: (v) => (v.length >= 1 && v.length <= 512 ? v : undefined),
  // A typed room code may carry spaces around it.
  room: (v) => (/^\s*\d{1,9}\s*$/.test(v) ? v.trim() : undefined),
  seat: (v) => (/^[0-3]$/.test(v) ? Number(v) : undefined),
  tokenIndex: (v) => (/^[0-3]$/.test(v) ? Number(v) : undefined),
  die: (v) => (/^[1-6]$/.test(v) ? Number(v) : undefined),
  colour: (v) => (/^[0-3]$/.test(v) ? Number(v) : undefined),
  players: (v) => (/^[234]$/.test(v) ? Number(v) : undefined),
  fee: (v) => (/^\d{1,5}$/.test(v) && ROOM_FEES.includes(Number(v)) ? Number(v) : undefined),
  emoji: (v) => (/^\d{1,3}$/.test(v) ? Number(v) : undefined),
  count: (v) => (/^\d{1,10}$/.test(v) ? Number(v) : undefined),
  text: (v) => (v.length <= 100 ? v : undefined),
  dieList: (v) => {
    let list;
    try {
      list = JSON.parse(v);
    } catch {
      return undefined;
    }
    if (!Array.isArray(list) || list.length > 3) return undefined;
    return list.every((d) => Number.isInteger(d) && d >= 1 && d <= 6) ? list : undefined;
  },
};

class PayloadError extends Error {
  constructor(message, field = null) {
    super(message);
    this.field = field;
  }
}

function isPlainObject(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Reads `fields` ({ name: kind }) from a payload; throws PayloadError naming the first bad one.
function read(payload, fields) {
  if (payload === undefined && Object.keys(fields).length === 0) return {};
  if (!isPlainObject(payload)) throw new PayloadError('payload is not an object');
  const result = {};
  for (const [name, kind] of Object.entries(fields)) {
    const raw = payload[name];
    if (typeof raw !== 'string') throw new PayloadError(`${name} is not a string`, name);
    const value = KINDS[kind](raw);
    if (value === undefined) throw new PayloadError(`${name} is not a valid ${kind}`, name);
    result[name] = value;
  }
  return result;
}

module.exports = { ROOM_FEES, PayloadError, read };
