'use strict';
// Middleware for calls made on behalf of a signed-in player: a valid `token` or status 3.
const { field } = require('./fields');
const { sessionInvalid } = require('./envelope');

function requireSession(ctx) {
  return (req, res, next) => {
    const token = field(req, 'token');
    const user = ctx.accounts.accountByToken(token);
    if (!user) return sessionInvalid(res);
    req.user = user;
    req.token = token;
    next();
  };
}

module.exports = { requireSession };
