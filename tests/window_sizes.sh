#!/usr/bin/env bash
# Windows of any size, under a virtual X server: first the size each program's window opens at
# on screens of 1024x768, 1920x1080 and 3840x2160, with the title, class and icon the desktop
# sees; then the generator's and the viewer's own windows and a screensaver window made
# 10000x10000 and 32767x32767 (as large as X allows). Each program keeps running, draws on at
# most 8192 pixels a side, stays within a bounded memory, and ends as it should (Esc with 0,
# its window's end with 0). Needs Xvfb, xdotool and xprop.
set -euo pipefail
cd "$(dirname "$0")/.."
test_name="window sizes test"
source tests/support/shell.sh
build=${BUILD_DIR:-build/release}
generator=$PWD/$build/generator/generator
viewer=$PWD/$build/viewer/viewer
render=$PWD/$build/render/render
helper=$PWD/$build/tests/screensaver_test_window
largest=8192
# The pictures of the largest drawn window: about 620 MB for a window of its own, up to 1.1 GB
# with the software renderer of the screensaver window; the sizes beyond it add nothing.
most_memory_kb=$((1536 * 1024))

need_programs "$generator" "$viewer" "$render" "$helper"

work=$(mktemp -d)
finish() {
    stop_started
    rm -rf "$work"
}
trap finish EXIT
memory_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# "WIDTHxHEIGHT" of a window.
size_of() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
within_largest() {
    local size=$1
    ((${size%x*} <= largest && ${size#*x} <= largest))
}

# The program with process id $1, whose window (or the window it draws in) is $2, after a
# resize to $3: still running, drawing on at most $largest a side, within bounded memory.
check_after_resize() {
    local pid=$1 window=$2 size=$3 drawn memory
    sleep 2 # time for the window's events and a few pictures at the new size
    exists "$pid" || fail "$4 ended at $size: $(cat "$work/errors")"
    drawn=$(size_of "$window")
    within_largest "$drawn" || fail "$4 draws on $drawn at $size"
    memory=$(memory_kb "$pid")
    ((memory < most_memory_kb)) || fail "$4 holds $memory KB at $size"
    note "$4 at $size: drawn on $drawn, $((memory / 1024)) MB"
}

unset WAYLAND_DISPLAY
"$render" --seed 3 --out "$work/picture" >/dev/null

# ---- the windows as the desktop sees them, on screens of three sizes ----
# Each opens at the multiple of 320x240 nearest two thirds of the screen's height, titled with
# the name the menu shows, with the class of its desktop entry and its icon.
# "program title class" for each program.
desktop_names=(
    "generator|Kaleidoscope Patterns|org.kaleidoscopepatterns.generator"
    "viewer|Kaleidoscope Viewer|org.kaleidoscopepatterns.viewer"
)
for screen in 1024x768:640x480 1920x1080:960x720 3840x2160:1920x1440; do
    start_xvfb "$work" "${screen%%:*}"
    for names in "${desktop_names[@]}"; do
        IFS='|' read -r name title class <<<"$names"
        words=(D0)
        [[ $name == viewer ]] && words=("$work/picture.bld")
        "$PWD/$build/$name/$name" "${words[@]}" >/dev/null 2>"$work/errors" &
        pid=$!
        started+=($pid)
        window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
        opened=$(size_of "$window")
        [[ $opened == "${screen#*:}" ]] ||
            fail "$name opens at $opened on a ${screen%%:*} screen, not ${screen#*:}"
        properties=$(xprop -id "$window" WM_CLASS _NET_WM_NAME _NET_WM_ICON)
        grep -qxF "WM_CLASS(STRING) = \"$class\", \"$class\"" <<<"$properties" ||
            fail "$name's class: $(grep WM_CLASS <<<"$properties")"
        grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"$title\"" <<<"$properties" ||
            fail "$name's title: $(grep _NET_WM_NAME <<<"$properties")"
        grep -q '^_NET_WM_ICON(CARDINAL) = .*Icon (64 x 64)' <<<"$properties" ||
            fail "$name's window has no 64x64 icon"
        kill -TERM "$pid"
        await 10 gone "$pid" || fail "$name still running 10 s after SIGTERM"
        wait "$pid" || true
    done
    note "${screen%%:*}: the windows open at ${screen#*:}, named, classed and with their icon"
    stop_started
done

start_xvfb "$work" 1024x768

# ---- the programs' own windows, ended with Esc ----
for program in "generator D0" "viewer $work/picture"; do
    name=${program%% *}
    # shellcheck disable=SC2086 # the program and its words
    "$PWD/$build/$name/"$program >/dev/null 2>"$work/errors" &
    pid=$!
    started+=($pid)
    window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
    for size in "10000 10000" "32767 32767" "32767 200"; do
        xdotool windowsize "$window" $size
        check_after_resize "$pid" "$window" "${size/ /x}" "$name"
    done
    xdotool windowfocus --sync "$window" key Escape
    await 10 gone "$pid" || fail "$name still running 10 s after Esc"
    status=0
    wait "$pid" || status=$?
    ((status == 0)) || fail "$name ended by Esc with status $status: $(cat "$work/errors")"
    [[ ! -s $work/errors ]] || fail "$name wrote: $(cat "$work/errors")"
done

# ---- a screensaver window, ended by its end ----
coproc WINDOWS { exec "$helper"; }
started+=($WINDOWS_PID)
ask() {
    echo "$*" >&"${WINDOWS[1]}"
    read -r -t 30 reply <&"${WINDOWS[0]}" || fail "the test window helper did not answer \"$*\""
}
ask create 640 480
window=$reply
"$generator" --window-id "$window" >/dev/null 2>"$work/errors" &
pid=$!
started+=($pid)
ask drawn "$window" 15
[[ $reply == yes ]] || fail "nothing drawn in the screensaver window: $(cat "$work/errors")"
for size in "10000 10000" "32767 32767"; do
    ask resize "$window" $size
    child=$(xwininfo -children -id "$window" | awk '/child(ren)?:$/ { getline; print $1 }')
    [[ -n $child ]] || fail "the generator draws in no window of its own inside $window"
    check_after_resize "$pid" "$child" "${size/ /x}" "the screensaver"
done
ask resize "$window" 800 600
ask drawn "$window" 15
[[ $reply == yes ]] || fail "nothing drawn once the screensaver window is 800x600 again"
ask destroy "$window"
await 5 gone "$pid" || fail "the screensaver still running 5 s after its window was destroyed"
status=0
wait "$pid" || status=$?
((status == 0)) || fail "the screensaver ended with status $status: $(cat "$work/errors")"
note "all passed"
