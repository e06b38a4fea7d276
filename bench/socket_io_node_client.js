'use strict';
// The official socket.io-client 4.8's side of bench/socket_io_compare.sh; the same two runs
// as bench_socket_io_client (a burst per chunk size). Prints one JSON line.
//   node bench/socket_io_node_client.js URL [round_trips] [burst_events] [chunks, default 256,1]
const path = require('path');
const { io } = require(path.join(__dirname, '..', 'server', 'node_modules', 'socket.io-client'));

const [url, tripsArg, burstArg, chunksArg] = process.argv.slice(2);
const trips = Number(tripsArg || 10000);
const burst = Number(burstArg || 100000);
const chunks = (chunksArg || '256,1').split(',').map(Number);
const origin = new URL(url);

const socket = io(`${origin.protocol}//${origin.host}`, { transports: ['websocket'], reconnection: false });

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

socket.on('connect', async () => {
  const payload = { room: '970123', pending_dices: '[6,3]' };
  const rtt = [];
  for (let i = 0; i < trips + 200; i++) {
    const start = process.hrtime.bigint();
    await new Promise((resolve) => socket.emit('echo_ack', payload, resolve));
    if (i >= 200) rtt.push(Number(process.hrtime.bigint() - start) / 1000);
  }
  const rates = {};
  let check = 0;
  for (const chunk of chunks) {
    await new Promise((resolve) => {
      let received = 0;
      const start = process.hrtime.bigint();
      const onEvent = (data) => {
        received++;
        check += data.position;
        if (received === burst) {
          rates[chunk] = Math.round(burst / (Number(process.hrtime.bigint() - start) / 1e9));
          socket.off('make_diceroll', onEvent);
          resolve();
        }
      };
      socket.on('make_diceroll', onEvent);
      socket.emit('burst', { n: burst, chunk });
    });
  }
  console.log(JSON.stringify({
    client: 'node',
    p50_us: +percentile(rtt, 0.5).toFixed(1),
    p99_us: +percentile(rtt, 0.99).toFixed(1),
    events_per_s: rates,
    check,
  }));
  socket.close();
  process.exit(0);
});
socket.on('connect_error', (err) => {
  console.error('connect_error', err.message);
  process.exit(1);
});
