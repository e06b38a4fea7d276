'use strict';
// A finished match written straight into the books (--dev only), for tests of the money screens
// that need a win without playing one: fees taken, prizes by the prize table, the commission and
// any referral shares, exactly as a played match ends.
const crypto = require('node:crypto');
const valid = require('../accounts/validation');
const { fieldOrQuery } = require('./fields');
const { ok, refuse } = require('./envelope');
const { parseUnits, toUnits } = require('../ledger/money');

function mountDevMatchRoutes(app, ctx) {
  const account = (text) => {
    const mobile = valid.mobileNo(text ?? '');
    return mobile ? ctx.accounts.byMobile(mobile) : null;
  };

  // Fields: `winner` and `loser` (mobile numbers), `fee` (whole units). The winner takes first
  // place and the two-seat prize.
  app.post('/dev/match_result', (req, res) => {
    const winner = account(fieldOrQuery(req, 'winner'));
    const loser = account(fieldOrQuery(req, 'loser'));
    if (!winner || !loser || winner.id === loser.id) {
      return res.status(404).json({ status: 0, message: 'Unknown or identical players', data: {} });
    }
    const feePaise = parseUnits(fieldOrQuery(req, 'fee') ?? '', { wholeUnitsOnly: true });
    if (feePaise === null) return refuse(res, 'fee must be whole units');
    const matchId = crypto.randomBytes(8).toString('hex');
    const room = String(crypto.randomInt(100000, 1000000));
    const started = ctx.ledger.startMatch({ matchId, room, feePaise, noOfPlayers: 2, userIds: [winner.id, loser.id] });
    if (!started.ok) return refuse(res, 'A player cannot pay the entry fee');
    const [first, second] = ctx.ledger.prizes(2, feePaise);
    ctx.ledger.finishMatch({
      matchId,
      results: [
        { userId: winner.id, rank: 1, prizePaise: first },
        { userId: loser.id, rank: 2, prizePaise: second },
      ],
    });
    ok(res, 'Match recorded', { match_id: matchId, room, prize: toUnits(first) });
  });
}

module.exports = { mountDevMatchRoutes };
