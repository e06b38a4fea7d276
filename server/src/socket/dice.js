'use strict';

// Random sources for dice, first seats and room codes: the cryptographic generator for play,
// or a seeded generator (sfc32) so that a test or a benchmark can replay the same dice.

const crypto = require('node:crypto');

class CryptoRandom {
  int(n) {
    return crypto.randomInt(0, n);
  }

  die() {
    return this.int(6) + 1;
  }
}

function hashSeed(text) {
  // FNV-1a over the text, then splitmix32 steps to spread it over four state words.
  let h = 0x811c9dc5;
  for (const ch of String(text)) {
    h ^= ch.codePointAt(0);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  const words = [];
  for (let i = 0; i < 4; i++) {
    h = (h + 0x9e3779b9) >>> 0;
    let z = h;
    z = Math.imul(z ^ (z >>> 16), 0x85ebca6b) >>> 0;
    z = Math.imul(z ^ (z >>> 13), 0xc2b2ae35) >>> 0;
    words.push((z ^ (z >>> 16)) >>> 0);
  }
  return words;
}

class SeededRandom {
  constructor(seed, stream = '') {
    [this.a, this.b, this.c, this.d] = hashSeed(`${seed}/${stream}`);
    for (let i = 0; i < 12; i++) this.next();
  }

  next() {
    const t = (((this.a + this.b) >>> 0) + this.d) >>> 0;
    this.d = (this.d + 1) >>> 0;
    this.a = this.b ^ (this.b >>> 9);
    this.b = (this.c + (this.c << 3)) >>> 0;
    this.c = ((this.c << 21) | (this.c >>> 11)) >>> 0;
    this.c = (this.c + t) >>> 0;
    return t;
  }

  // Uniform in 0..n-1 without modulo bias.
  int(n) {
    const limit = 0x100000000 - (0x100000000 % n);
    for (;;) {
      const value = this.next();
      if (value < limit) return value % n;
    }
  }

  die() {
    return this.int(6) + 1;
  }
}

// One source per purpose (a table's dice, the room codes), so that tables running side by
// side do not change each other's dice when a seed is set.
function randomSource(seed, stream) {
  return seed === undefined || seed === null ? new CryptoRandom() : new SeededRandom(seed, stream);
}

module.exports = { CryptoRandom, SeededRandom, randomSource };
