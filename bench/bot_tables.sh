#!/usr/bin/env bash
# Bots at many tables against the dev server: BOTS headless clients (scripts/bots: each its own
# data folder and account, signed in through the menu, PLAY FOR MONEY, --autoplay) fill
# BOTS/4 public four-seat tables and play ROUNDS matches each. Prints the matches completed, the
# errors (bots that did not end cleanly, server errors and refused events) and the peak resident
# memory of each bot process (from /usr/bin/time).
#   bench/bot_tables.sh [BOTS=64] [ROUNDS=1] [TURN_SECONDS=5]
# Loopback only; the server and every bot are stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bots=${1:-64}
rounds=${2:-1}
turn=${3:-5}
ludo=build/release/src/ludo
[ -x "$ludo" ] || { echo "build first: scripts/build release" >&2; exit 2; }

work=$(mktemp -d)
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

node server/main.js --port 0 --host 127.0.0.1 --dev --turn-seconds "$turn" --wait-seconds 600 \
    >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
url=""
for _ in $(seq 1 100); do
    url=$(grep -oE 'http://[0-9.:]+' "$work/server.out" | head -1) || true
    [ -n "$url" ] && break
    sleep 0.1
done
[ -n "$url" ] || { echo "the dev server did not start" >&2; exit 1; }
socket="${url/http/ws}/socket.io/?EIO=4&transport=websocket"

# Each bot runs under /usr/bin/time, which writes its peak resident set into its folder.
cat >"$work/timed-ludo" <<EOF
#!/usr/bin/env bash
dir=""
prev=""
for a in "\$@"; do [ "\$prev" = --data-dir ] && dir=\$a; prev=\$a; done
exec /usr/bin/time -f %M -o "\$dir/maxrss-kb" "$PWD/$ludo" "\$@"
EOF
chmod +x "$work/timed-ludo"

echo "load before: $(uptime)"
start=$(date +%s)
status=0
scripts/bots --api-url "$url/" --socket-url "$socket" --count "$bots" --seats 4 --stake 20 \
    --rounds "$rounds" --dir "$work/bots" --ludo "$work/timed-ludo" || status=$?
elapsed=$(($(date +%s) - start))
echo "load after:  $(uptime)"

matches=$(grep -c 'match .* ended' "$work/server.log" || true)
started=$(grep -c 'match .* started' "$work/server.log" || true)
server_errors=$(grep -c '^error in\|error in ' "$work/server.log" || true)
refused=$(grep -c '^refused ' "$work/server.log" || true)
timeouts=$(grep -c 'timed out' "$work/server.log" || true)
bad_bots=0
for f in "$work"/bots/bot-*/exit-code; do
    [ "$(cat "$f")" = 0 ] || bad_bots=$((bad_bots + 1))
done
sort -n "$work"/bots/bot-*/maxrss-kb >"$work/rss"
count=$(wc -l <"$work/rss")
rss_min=$(head -1 "$work/rss")
rss_max=$(tail -1 "$work/rss")
rss_median=$(sed -n "$(((count + 1) / 2))p" "$work/rss")
echo "bots $bots, rounds $rounds, turn ${turn}s: ${elapsed}s"
echo "matches started $started, completed $matches (of $((bots / 4 * rounds)))"
echo "errors: bots not ending cleanly $bad_bots, server errors $server_errors, refused events $refused"
echo "turns lost to the clock: $timeouts"
echo "peak RSS per bot process (MB): min $((rss_min / 1024)), median $((rss_median / 1024)), max $((rss_max / 1024)) over $count"
exit "$status"
