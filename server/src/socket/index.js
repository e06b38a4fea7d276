'use strict';

// Socket.IO half of the dev server: the lobby events and the server-authoritative match.
// The lobby is left on ctx.lobby so that tests and benchmarks can set its clock and timings.

const { Lobby } = require('./lobby');

function attachSocket(io, ctx) {
  const lobby = new Lobby(ctx);
  lobby.attach(io);
  ctx.lobby = lobby;
  const previousClose = ctx.onClose;
  ctx.onClose = async () => {
    lobby.close();
    if (previousClose) await previousClose();
  };
  return lobby;
}

module.exports = { attachSocket };
