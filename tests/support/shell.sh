# What the whole-program checks share: messages, failing, waiting, the processes they start
# and a virtual X server. Sourced after setting `test_name`, which starts every message.
# A script may define `failure_details` to add what it knows (a terminal pane, a log) to a
# failure.

note() { echo "$test_name: $*"; }

fail() {
    {
        echo "$test_name: FAIL: $*"
        if declare -F failure_details >/dev/null; then failure_details; fi
    } >&2
    exit 1
}

# The project's version, as project() in the top CMakeLists.txt names it.
project_version() {
    sed -n 's/^project(kaleidoscope VERSION \([0-9.]*\).*/\1/p' \
        "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt"
}

# Every program present, or a failure naming the first one missing: a check that finds
# nothing to run has tested nothing.
need_programs() {
    local program
    for program in "$@"; do
        [[ -x $program ]] || fail "$program is not built"
    done
}

# Waits up to $1 seconds until the command that follows succeeds; fails (status 1) after.
await() {
    local limit=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        (($(date +%s%N) < limit)) || return 1
        sleep 0.1
    done
}
exists() { kill -0 "$1" 2>/dev/null; }
gone() { ! exists "$1"; }

# The processes started in the background, ended by stop_started: last started first, with
# SIGTERM and a few seconds' grace, so that the X server removes its lock file and socket.
started=()
stop_started() {
    local i pid
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        pid=${started[i]}
        kill -TERM "$pid" 2>/dev/null || true
        await 5 gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
    done
    started=()
}

# A virtual X server on a display number that it picks itself, of the size given (WxH),
# writing its log into the folder given; sets DISPLAY and xvfb (its process).
start_xvfb() {
    local folder=$1 size=$2
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
    xvfb=$!
    started+=("$xvfb")
    await 20 test -s "$folder/display" || fail "Xvfb did not start: $(cat "$folder/xvfb.log")"
    export DISPLAY=:$(head -1 "$folder/display")
}
