#!/usr/bin/env bash
# Side by side against one local socket.io 4.8 server: this client (bench_socket_io_client),
# the official Node socket.io-client 4.8 and a bare `ws` client that frames by hand
# (bench/socket_io_raw_client.js, the floor the server leaves). Each does sequential
# emit-with-ack round trips (p50/p99), then takes a burst of make_diceroll events in each burst
# mode: pre-batched (256 pre-encoded frames per server write) and one frame per event (each
# event its own frame and write). Every run has all three clients, in turn (the order rotates);
# the summary gives the medians over the runs and the ratios against the goals.
#   bench/socket_io_compare.sh [build_dir] [round_trips] [burst_events] [runs]
# Pinning (the machine is shared): SERVER_CPUS and CLIENT_CPUS are taskset lists, e.g.
#   SERVER_CPUS=12 CLIENT_CPUS=13,14 bench/socket_io_compare.sh build/release 10000 100000 5
# BASE_BIN=path adds another build of bench_socket_io_client ("base", e.g. main's) to each run;
# SPIN=1 adds this client with its network loop kept on its own thread, polling 1 ms after
# traffic ("spin", the earlier way); NOPOLL=1 adds this client without the waiting logic
# thread's short poll ("nopoll").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
trips=${2:-10000}
burst=${3:-100000}
runs=${4:-3}
chunks=256,1
bin="$build/bench/bench_socket_io_client"
[ -x "$bin" ] || { echo "build $bin first (cmake --build $build --target bench_socket_io_client)"; exit 1; }
server_pin=()
client_pin=()
[ -z "${SERVER_CPUS:-}" ] || server_pin=(taskset -c "$SERVER_CPUS")
[ -z "${CLIENT_CPUS:-}" ] || client_pin=(taskset -c "$CLIENT_CPUS")

echo "$(date -u +%FT%TZ) $(uptime)"
log=$(mktemp)
"${server_pin[@]}" node tests/net/fixtures/socket_io_server.js >"$log" 2>&1 &
server=$!
results=$(mktemp)
trap 'kill $server 2>/dev/null; rm -f "$log" "$results"' EXIT
for _ in $(seq 100); do
    grep -q "listening on" "$log" && break
    sleep 0.1
done
port=$(sed -n 's/listening on \([0-9]*\)/\1/p' "$log")
url="ws://127.0.0.1:$port/socket.io/?EIO=4&transport=websocket"

one() {
    case $1 in
        cpp) "${client_pin[@]}" "$bin" "$url" "$trips" "$burst" "$chunks" | grep '^{' ;;
        spin | nopoll) "${client_pin[@]}" "$bin" "$url" "$trips" "$burst" "$chunks" "$1" | grep '^{' ;;
        base) "${client_pin[@]}" "$BASE_BIN" "$url" "$trips" "$burst" "$chunks" | grep '^{' | sed 's/"cpp"/"base"/' ;;
        node) "${client_pin[@]}" node bench/socket_io_node_client.js "$url" "$trips" "$burst" "$chunks" ;;
        raw) "${client_pin[@]}" node bench/socket_io_raw_client.js "$url" "$trips" "$burst" "$chunks" ;;
    esac
}
clients=(cpp node raw)
[ -z "${BASE_BIN:-}" ] || clients+=(base)
[ -z "${SPIN:-}" ] || clients+=(spin)
[ -z "${NOPOLL:-}" ] || clients+=(nopoll)
n=${#clients[@]}
for run in $(seq "$runs"); do
    for k in $(seq 0 $((n - 1))); do
        client=${clients[$(((run + k - 1) % n))]}
        one "$client" | sed "s/^{/{\"run\":$run,/" >>"$results"
    done
done
echo "$(date -u +%FT%TZ) $(uptime)"
node -e '
const lines = require("fs").readFileSync(process.argv[1], "utf8").trim().split("\n").map(JSON.parse);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const of = (client) => lines.filter((l) => l.client === client);
const pick = (client, get) => median(of(client).map(get));
const rate = (chunk) => (l) => l.events_per_s[chunk];
const k = (n) => `${Math.round(n / 1000)}k`;
for (const l of lines) {
  console.log(`run ${l.run} ${l.client.padEnd(4)} p50 ${String(l.p50_us).padStart(6)} us  p99 ${String(l.p99_us).padStart(6)} us  ` +
    `batched ${k(l.events_per_s["256"]).padStart(5)}/s  frame per event ${k(l.events_per_s["1"]).padStart(5)}/s` +
    (l.near_1ms_pct === undefined ? "" : `  0.9-1.3 ms ${l.near_1ms_pct}%`));
}
const m = {};
for (const c of ["cpp", "node", "raw", "base", "spin", "nopoll"]) {
  if (!of(c).length) continue;
  m[c] = { p50: pick(c, (l) => l.p50_us), p99: pick(c, (l) => l.p99_us), batched: pick(c, rate("256")), frame: pick(c, rate("1")) };
  console.log(`median ${c.padEnd(4)} p50 ${m[c].p50} us  p99 ${m[c].p99} us  batched ${k(m[c].batched)}/s  frame per event ${k(m[c].frame)}/s`);
}
const r = (a, b) => (a / b).toFixed(2);
console.log(`ratios  p50 cpp/node ${r(m.cpp.p50, m.node.p50)} (goal <= 0.90), p50 cpp/raw ${r(m.cpp.p50, m.raw.p50)} (goal <= 1.30), ` +
  `p99 cpp/node ${r(m.cpp.p99, m.node.p99)} (goal <= 1.00)`);
console.log(`ratios  frame per event cpp/node ${r(m.cpp.frame, m.node.frame)} (goal >= 1.50), batched cpp/node ${r(m.cpp.batched, m.node.batched)}; ` +
  `floor (raw) frame per event ${k(m.raw.frame)}/s, batched ${k(m.raw.batched)}/s`);
if (m.nopoll) console.log(`ratios  nopoll/node p50 ${r(m.nopoll.p50, m.node.p50)}, p99 ${r(m.nopoll.p99, m.node.p99)}, frame per event ${r(m.nopoll.frame, m.node.frame)}, batched ${r(m.nopoll.batched, m.node.batched)}`);
if (m.spin) console.log(`ratios  spin/node p50 ${r(m.spin.p50, m.node.p50)}, p99 ${r(m.spin.p99, m.node.p99)}, frame per event ${r(m.spin.frame, m.node.frame)}, batched ${r(m.spin.batched, m.node.batched)}`);
if (m.base) console.log(`ratios  base/node p50 ${r(m.base.p50, m.node.p50)}, p99 ${r(m.base.p99, m.node.p99)}, frame per event ${r(m.base.frame, m.node.frame)}, batched ${r(m.base.batched, m.node.batched)}`);
' "$results"
