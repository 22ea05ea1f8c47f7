#!/usr/bin/env bash
# The generator's CPU use as a screensaver (--window-id, default pace), against the yardstick
# of a bare program that shows a 320x200 picture 33 times a second in a window of the same
# size. Both run in turn under Xvfb; CPU time (user + system, all threads) is read from /proc
# over the same span after a warm-up.
#   bench/screensaver_cpu.sh [SECONDS] [WxH ...]
set -euo pipefail
cd "$(dirname "$0")/.."
test_name="screensaver CPU"
source tests/support/shell.sh
seconds=${1:-20}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(535x300 640x480 1024x768)
build=build/release
generator=$build/generator/generator
baseline=$build/bench/window_picture_baseline
helper=$build/tests/screensaver_test_window
need_programs "$generator" "$baseline" "$helper"

work=$(mktemp -d)
finish() {
    stop_started
    rm -rf "$work"
}
trap finish EXIT
start_xvfb "$work" 1024x768
coproc WINDOWS { exec "$helper"; }
started+=($WINDOWS_PID)

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hertz=$(getconf CLK_TCK)

# CPU use of a program in percent of one core, and of the X server meanwhile.
measure() {
    local pid
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 3 # past start-up and the generator's one-tick speed calibration
    local own=$(ticks "$pid") server=$(ticks "$xvfb")
    sleep "$seconds"
    own=$(($(ticks "$pid") - own))
    server=$(($(ticks "$xvfb") - server))
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$((own * 1000 / (hertz * seconds))) $((server * 1000 / (hertz * seconds)))"
}
permille() { printf '%d.%d%%' $(($1 / 10)) $(($1 % 10)); }

printf '%-9s %-12s %-12s %-7s %s\n' size baseline generator ratio "X server (baseline / generator)"
for size in "${sizes[@]}"; do
    echo "create ${size%x*} ${size#*x}" >&"${WINDOWS[1]}"
    read -r window <&"${WINDOWS[0]}"
    read -r base base_server < <(measure "$baseline" "$window")
    read -r gen gen_server < <(measure "$generator" --window-id "$window")
    ratio=$((gen * 100 / (base > 0 ? base : 1)))
    printf '%-9s %-12s %-12s %d.%02d    %s / %s\n' "$size" "$(permille "$base")" \
        "$(permille "$gen")" $((ratio / 100)) $((ratio % 100)) "$(permille "$base_server")" \
        "$(permille "$gen_server")"
    echo "destroy $window" >&"${WINDOWS[1]}"
    read -r _ <&"${WINDOWS[0]}"
done
