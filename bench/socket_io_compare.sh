#!/usr/bin/env bash
# Side by side against one local socket.io 4.8 server: this client (bench_socket_io_client)
# and the official Node socket.io-client 4.8, each doing sequential emit-with-ack round trips
# (p50/p99) and taking a burst of make_diceroll events written as pre-encoded frames. A bare
# `ws` client that only frames by hand (bench/socket_io_raw_client.js) shows the floor the
# server leaves; it is not in the ratios.
#   bench/socket_io_compare.sh [build_dir] [round_trips] [burst_events] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
trips=${2:-10000}
burst=${3:-100000}
runs=${4:-3}
bin="$build/bench/bench_socket_io_client"
[ -x "$bin" ] || { echo "build $bin first (cmake --build $build --target bench_socket_io_client)"; exit 1; }

log=$(mktemp)
node tests/net/fixtures/socket_io_server.js >"$log" &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do
    grep -q "listening on" "$log" && break
    sleep 0.1
done
port=$(sed -n 's/listening on \([0-9]*\)/\1/p' "$log")
url="ws://127.0.0.1:$port/socket.io/?EIO=4&transport=websocket"

results=$(mktemp)
for run in $(seq "$runs"); do
    "$bin" "$url" "$trips" "$burst" | grep '^{' | sed "s/^{/{\"run\":$run,/" >>"$results"
    node bench/socket_io_node_client.js "$url" "$trips" "$burst" | sed "s/^{/{\"run\":$run,/" >>"$results"
    node bench/socket_io_raw_client.js "$url" "$trips" "$burst" | sed "s/^{/{\"run\":$run,/" >>"$results"
done
node -e '
const lines = require("fs").readFileSync(process.argv[1], "utf8").trim().split("\n").map(JSON.parse);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const pick = (client, key) => median(lines.filter((l) => l.client === client).map((l) => l[key]));
for (const l of lines) console.log(`run ${l.run} ${l.client.padEnd(4)} p50 ${l.p50_us} us  p99 ${l.p99_us} us  ${l.events_per_s} events/s`);
const row = (key) => [pick("cpp", key), pick("node", key)];
const [cp50, np50] = row("p50_us"), [cp99, np99] = row("p99_us"), [cev, nev] = row("events_per_s");
console.log(`median  cpp p50 ${cp50} us p99 ${cp99} us ${cev} events/s | node p50 ${np50} us p99 ${np99} us ${nev} events/s | raw p50 ${pick("raw", "p50_us")} us ${pick("raw", "events_per_s")} events/s`);
console.log(`ratios  p50 cpp/node ${(cp50 / np50).toFixed(2)} (target <= 0.70), throughput cpp/node ${(cev / nev).toFixed(2)} (target >= 2.00)`);
' "$results"
rm -f "$results"
