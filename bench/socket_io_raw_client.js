'use strict';
// The floor the server leaves: a minimal client on the bare `ws` package that speaks just
// enough Engine.IO/Socket.IO by hand (no parser, no JSON decoding of the burst). Same runs
// and output as bench/socket_io_node_client.js.
//   node bench/socket_io_raw_client.js URL [round_trips] [burst_events] [chunks, default 256,1]
const path = require('path');
const WebSocket = require(path.join(__dirname, '..', 'server', 'node_modules', 'ws'));

const [url, tripsArg, burstArg, chunksArg] = process.argv.slice(2);
const trips = Number(tripsArg || 10000);
const burst = Number(burstArg || 100000);
const chunks = (chunksArg || '256,1').split(',').map(Number);
const rates = {};
let chunkIndex = 0;
const ws = new WebSocket(url, { perMessageDeflate: false });

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

const payload = JSON.stringify({ room: '970123', pending_dices: '[6,3]' });
const rtt = [];
let id = 0;
let sentAt = 0n;
let received = 0;
let burstStart = 0n;

function startBurst() {
  received = 0;
  burstStart = process.hrtime.bigint();
  ws.send(`42["burst",${burst},${chunks[chunkIndex]}]`);
}

function sendNext() {
  sentAt = process.hrtime.bigint();
  ws.send(`42${id}["echo_ack",${payload}]`);
}

ws.on('message', (data, isBinary) => {
  if (isBinary) return;
  const text = data.toString();
  if (text === '2') return ws.send('3');
  if (text[0] === '0') return ws.send('40');
  if (text.startsWith('40')) return sendNext();
  if (text.startsWith('43')) {
    if (id >= 200) rtt.push(Number(process.hrtime.bigint() - sentAt) / 1000);
    id++;
    if (id < trips + 200) return sendNext();
    return startBurst();
  }
  if (text.startsWith('42["make_diceroll"')) {
    received++;
    if (received === burst) {
      const seconds = Number(process.hrtime.bigint() - burstStart) / 1e9;
      rates[chunks[chunkIndex]] = Math.round(burst / seconds);
      if (++chunkIndex < chunks.length) return startBurst();
      console.log(JSON.stringify({
        client: 'raw',
        p50_us: +percentile(rtt, 0.5).toFixed(1),
        p99_us: +percentile(rtt, 0.99).toFixed(1),
        events_per_s: rates,
        check: 0,
      }));
      ws.close();
      process.exit(0);
    }
  }
});
ws.on('error', (err) => {
  console.error('error', err.message);
  process.exit(1);
});
