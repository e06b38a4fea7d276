#!/usr/bin/env bash
# Peak resident memory of the game at the menu beside a bare SDL2 window (one window, one
# renderer, one font), measured in the same run with the same video driver: SDL's dummy driver,
# then a real X11 window under Xvfb when xvfb-run is there. Target: at most 30 MB above the bare
# window. Sound goes to SDL's disk driver writing to /dev/null, so the mixer and its clips count.
#
#   bench/desktop_memory.sh [BUILD_DIR]      (default build/release, else build)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--driver" ]; then
    driver=$2 build=$3
else
    build=${1:-}
    [ -n "$build" ] || { [ -x build/release/bench/bench_desktop_memory ] && build=build/release || build=build; }
fi
bench=$build/bench/bench_desktop_memory
ludo=$build/src/ludo
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target bench_desktop_memory ludo)" >&2; exit 1; }

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

# Prints "peak_kb exit_code" of one command.
measure() {
    "$bench" spawn -- "$@" 2>/dev/null | awk '/^peak_rss_kb/ { kb = $2; code = $4 } END { print kb, code }'
}

mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }

row() {
    local label=$1 kb=$2 bare=$3
    awk -v l="$label" -v kb="$kb" -v bare="$bare" 'BEGIN {
        d = (kb - bare) / 1024
        printf "  %-34s %7.1f MB  %+6.1f MB  %s\n", l, kb / 1024, d, (d <= 30 ? "within 30 MB" : "OVER 30 MB") }'
}

run_driver() {
    local d=$1 tmp
    tmp=$(mktemp -d)
    printf 'wait 6\nquit\n' > "$tmp/menu.script"
    read -r bare _ < <(SDL_VIDEODRIVER=$d measure "$bench" bare)
    read -r runtime _ < <(SDL_VIDEODRIVER=$d measure "$bench" runtime)
    echo "video driver $d"
    printf "  %-34s %7.1f MB\n" "bare SDL2 window" "$(mb "$bare")"
    row "DesktopRuntime, menu-sized tree" "$runtime" "$bare"
    if [ -x "$ludo" ]; then
        read -r game code < <(SDL_VIDEODRIVER=$d measure "$ludo" --video-driver "$d" \
            --data-dir "$tmp/data" --script "$tmp/menu.script")
        if [ "$code" = 0 ]; then
            row "ludo at the menu" "$game" "$bare"
        else
            echo "  ludo                               did not run in a window (exit $code)"
        fi
    fi
    rm -rf "$tmp"
}

if [ -n "${driver:-}" ]; then
    run_driver "$driver"
    exit
fi
run_driver dummy
if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --driver x11 "$build"
else
    echo "video driver x11: skipped (no xvfb-run)"
fi
