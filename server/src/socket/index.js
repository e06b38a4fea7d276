'use strict';

// Socket.IO half of the dev server: the lobby events and the server-authoritative match.
function attachSocket(io, ctx) {
  io.on('connection', (socket) => {
    socket.on('error', (err) => ctx.log(`socket ${socket.id} error: ${err.message}`));
  });
  return {};
}

module.exports = { attachSocket };
