'use strict';
// Confirms a Facebook identity from an access token. This server has no Facebook app, so only
// the test tokens minted by the --dev hook are known; without --dev no identity is ever confirmed.
const { randomHex } = require('./secrets');

class FacebookIdentity {
  constructor({ dev = false } = {}) {
    this.dev = dev;
    this.testTokens = new Map();
  }

  // The Facebook user id behind an access token, or null.
  verify(accessToken) {
    if (!this.dev || typeof accessToken !== 'string') return null;
    return this.testTokens.get(accessToken) ?? null;
  }

  issueTestToken(facebookId) {
    if (!this.dev) throw new Error('test tokens exist only in dev mode');
    const token = randomHex(24);
    this.testTokens.set(token, facebookId);
    return token;
  }
}

module.exports = { FacebookIdentity };
