#!/usr/bin/env bash
# The generator as a screensaver, under a virtual X server: in a window that this test makes
# and whose button events it holds, then under the real screensaver daemon, run as an
# unprivileged user. Needs Xvfb, ImageMagick, python3, xscreensaver and setpriv.
set -euo pipefail
cd "$(dirname "$0")/.."
test_name="screensaver test"
source tests/support/shell.sh
build=${BUILD_DIR:-build/release}
generator=$PWD/$build/generator/generator
helper=$PWD/$build/tests/screensaver_test_window
check="python3 $PWD/tests/screensaver/picture_check.py"

need_programs "$generator" "$helper"

work=$(mktemp -d)
chmod 755 "$work" # the daemon's user reaches the program copied in here
finish() {
    stop_started
    rm -rf "$work"
}
trap finish EXIT
milliseconds() { echo $(($(date +%s%N) / 1000000)); }

start_xvfb "$work" 1024x768
note "Xvfb on $DISPLAY"

coproc WINDOWS { exec "$helper"; }
started+=($WINDOWS_PID)
ask() {
    echo "$*" >&"${WINDOWS[1]}"
    read -r -t 30 reply <&"${WINDOWS[0]}" || fail "the test window helper did not answer \"$*\""
}

# Screenshots of the window until the check passes with at least $3 colours, for $2 seconds.
# Every screenshot must pass the layout and symmetry checks.
shows_picture() {
    local window=$1 seconds=$2 least=$3 verdict
    local limit=$(($(date +%s%N) + seconds * 1000000000))
    while :; do
        import -window "$window" "$work/shot.png"
        verdict=$($check "$work/shot.png" 2>&1) || fail "$window: $verdict"
        (($(cut -d' ' -f2 <<<"$verdict") >= least)) && return 0
        (($(date +%s%N) < limit)) || fail "$window: only $verdict"
        sleep 0.2
    done
}
# Whether the window shows a picture laid out for its size: a resize has been followed. The
# window is black at first (the X server clears it), and a picture drawn for the old size
# fails the check.
laid_out_for() {
    local verdict
    import -window "$1" "$work/resized.png"
    verdict=$($check "$work/resized.png" 2>/dev/null) && (($(cut -d' ' -f2 <<<"$verdict") >= 2))
}

# ---- a window id that names no window is told as such ----
status=0
"$generator" --window-id 0x1ffffff >"$work/generator.out" 2>&1 || status=$?
((status == 1)) && grep -q "no window 0x1ffffff" "$work/generator.out" ||
    fail "a missing window gave status $status: $(cat "$work/generator.out")"

# ---- in a test window: picture, no window of its own, resize, SIGTERM ----
ask create 640 480
window=$reply
"$generator" --window-id "$window" P8 I40 >"$work/generator.out" 2>&1 &
pid=$!
started+=($pid)
ask drawn "$window" 15
[[ $reply == yes ]] || fail "nothing drawn in the window: $(cat "$work/generator.out")"
shows_picture "$window" 15 8
note "draws a symmetric picture in many colours"
ask mapped
[[ $reply == "mapped:" ]] || fail "the generator mapped a window of its own: $reply"
exists "$pid" || fail "the generator stopped though it holds no button events"
for size in "535 300" "400 600" "800 450"; do
    ask resize "$window" $size
    await 10 laid_out_for "$window" || fail "the picture did not follow the resize to $size"
    shows_picture "$window" 10 2
done
note "follows resizes, letterboxed at 535x300, 400x600 and 800x450"
sent=$(milliseconds)
kill -TERM "$pid"
await 3 gone "$pid" || fail "still running 3 s after SIGTERM"
took=$(($(milliseconds) - sent))
((took < 1000)) || fail "SIGTERM took $took ms to end it"
status=0
wait "$pid" || status=$?
((status == 143)) || fail "ended by SIGTERM with status $status"
note "SIGTERM ended it in $took ms"

# ---- --root finds the daemon's window in XSCREENSAVER_WINDOW, the window's end ends it ----
ask create 320 240
window=$reply
XSCREENSAVER_WINDOW=$window "$generator" -root --root >/dev/null 2>&1 &
pid=$!
started+=($pid)
ask drawn "$window" 15
[[ $reply == yes ]] || fail "--root drew nothing in the window of XSCREENSAVER_WINDOW"
ask destroy "$window"
await 2 gone "$pid" || fail "still running after its window was destroyed"
note "--root draws in XSCREENSAVER_WINDOW; destroying the window ends it"

# ---- the window destroyed as SIGTERM arrives, 20 times: nothing may be left behind ----
left=()
for run in $(seq 1 20); do
    ask create 320 240
    window=$reply
    "$generator" -window-id "$window" >/dev/null 2>&1 &
    pid=$!
    started+=($pid)
    ask drawn "$window" 15
    [[ $reply == yes ]] || fail "run $run: nothing drawn"
    # The destroy request and the signal leave together; the helper's answer is read after.
    if ((run % 2)); then
        echo "destroy $window" >&"${WINDOWS[1]}"
        kill -TERM "$pid"
    else
        kill -TERM "$pid"
        echo "destroy $window" >&"${WINDOWS[1]}"
    fi
    read -r -t 30 reply <&"${WINDOWS[0]}" || fail "run $run: the helper did not answer"
    await 2 gone "$pid" || left+=("$pid")
done
((${#left[@]} == 0)) || fail "${#left[@]} of 20 processes still running: ${left[*]}"
note "20 runs of destroying the window while sending SIGTERM: none left behind"

# ---- under the real daemon, as an unprivileged user ----
if ! command -v xscreensaver >/dev/null || ! command -v setpriv >/dev/null; then
    fail "xscreensaver and setpriv are needed"
fi
home=$work/home
mkdir -p "$home"
install -m 755 "$generator" "$work/generator"
cat >"$home/.xscreensaver" <<END
mode: one
selected: 0
lock: False
fade: False
unfade: False
splash: False
timeout: 0:30:00
programs: $work/generator --root \\n
END
chown -R nobody:nogroup "$home"
as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -i DISPLAY="$DISPLAY" \
        HOME="$home" PATH=/usr/bin:/bin "$@"
}
as_nobody xscreensaver -no-splash >"$work/daemon.log" 2>&1 &
started+=($!)
await 20 as_nobody xscreensaver-command -time >/dev/null 2>&1 ||
    fail "the daemon did not start: $(cat "$work/daemon.log")"
running_from_work() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        [[ $(readlink "$exe" 2>/dev/null) == "$work/generator" ]] && return 0
    done
    return 1
}
stopped_from_work() { ! running_from_work; }
as_nobody xscreensaver-command -activate >/dev/null
await 20 running_from_work || fail "the daemon did not start the generator: $(cat "$work/daemon.log")"
shows_picture root 20 8
note "under the daemon: draws after -activate"
as_nobody xscreensaver-command -deactivate >/dev/null
await 5 stopped_from_work || fail "the generator was still running 5 s after -deactivate"
note "under the daemon: gone after -deactivate"
note "all passed"
