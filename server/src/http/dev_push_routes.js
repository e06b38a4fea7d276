'use strict';
// Push notices for tests and local play (--dev only). The desktop client has no push service of
// its own: a notice goes as a "push_notification" event to every Socket.IO session the account
// registered with `join`, shaped like a push service's payload (body, additional data, buttons).
// An account whose push_status is off gets nothing, as with a real push service.
const valid = require('../accounts/validation');
const { fieldOrQuery } = require('./fields');
const { ok, refuse } = require('./envelope');

const MAX_BODY = 500;

function mountDevPushRoutes(app, ctx) {
  // Fields: the account (`mobile_no`), `message`; optional `method` and `room` (the additional
  // data of a room notice) and `buttons` (comma-separated action ids, at most 3, e.g. allow,deny).
  app.post('/dev/push', async (req, res) => {
    const mobile = valid.mobileNo(fieldOrQuery(req, 'mobile_no') ?? '');
    const user = mobile ? ctx.accounts.byMobile(mobile) : null;
    if (!user) return res.status(404).json({ status: 0, message: 'Unknown account', data: {} });
    if (!ctx.lobby || !ctx.lobby.io) return refuse(res, 'the socket server is not running');
    const message = fieldOrQuery(req, 'message') ?? '';
    if (!message || message.length > MAX_BODY) return refuse(res, `message must be 1 to ${MAX_BODY} characters`);
    const buttonsText = fieldOrQuery(req, 'buttons') ?? '';
    if (!/^([a-z]{1,16}(,[a-z]{1,16}){0,2})?$/.test(buttonsText)) return refuse(res, 'buttons must be up to 3 lower-case action ids');
    const additional = {};
    for (const key of ['method', 'room']) {
      const value = fieldOrQuery(req, key);
      if (value !== undefined) additional[key] = value.slice(0, 64);
    }
    if (!user.push_status) return ok(res, 'Notifications are off for this account', { delivered: 0 });
    const notice = {
      body: message,
      display_type: 'notification',
      additional_data: additional,
      buttons: buttonsText ? buttonsText.split(',').map((id) => ({ id, text: id[0].toUpperCase() + id.slice(1) })) : [],
    };
    const sockets = await ctx.lobby.io.fetchSockets();
    let delivered = 0;
    for (const socket of sockets) {
      if (socket.data.registered && socket.data.user && socket.data.user.id === user.id) {
        socket.emit('push_notification', notice);
        delivered++;
      }
    }
    ok(res, delivered ? 'Notice sent' : 'The account has no signed-in session', { delivered });
  });
}

module.exports = { mountDevPushRoutes };
