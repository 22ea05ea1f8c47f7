# Runs a command of the installed package in a terminal of tmux's (a pseudo-terminal, as over
# SSH) and waits for its picture: half-block characters. Then Esc, and the command must end
# with exit code 0. Sourced by the tests, which give the command as arguments.
#   in_terminal COMMAND...
set -eu
work=${AUTOPKGTEST_TMP:-$(mktemp -d)}
socket=$work/tmux.socket
tmx() { tmux -S "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server 2>/dev/null || true' EXIT

# Waits up to $1 tenths of a second for the command that follows to succeed.
await() {
    tenths=$1
    shift
    until "$@"; do
        tenths=$((tenths - 1))
        [ "$tenths" -gt 0 ] || return 1
        sleep 0.1
    done
}
drawn() { tmx capture-pane -p -t session | grep -q '▀'; }
ended() { [ -s "$work/exit-code" ]; }

in_terminal() {
    rm -f "$work/exit-code"
    printf '%s\n' "cd '$work' && env TERM=xterm-256color COLORTERM=truecolor DISPLAY_BACKEND=terminal $*; echo \$? >'$work/exit-code'; exec sleep 600" >"$work/run.sh"
    tmx new-session -d -x 100 -y 30 -s session "sh '$work/run.sh'"
    if ! await 600 drawn; then
        echo "$1 drew nothing in the terminal:" >&2
        tmx capture-pane -p -t session >&2
        exit 1
    fi
    tmx send-keys -t session Escape
    await 300 ended || { echo "$1 did not end on Esc" >&2; exit 1; }
    code=$(cat "$work/exit-code")
    [ "$code" = 0 ] || { echo "$1 ended with exit code $code" >&2; exit 1; }
    echo "$1 drew in the terminal and ended on Esc"
}
