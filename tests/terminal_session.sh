#!/usr/bin/env bash
# Runs the generator and the viewer in tmux with no display, as a user on an SSH session
# would: sends keys, reads the pane, and checks the pictures, the text screens, the exit
# codes and that the terminal is given back as it was; then the generator under a shell's
# job control, stopped, continued and ended in every order.
#
# Uses the programs in build/release (or in $TERMINAL_SESSION_BUILD); a program that is
# not there fails the test.
set -uo pipefail
cd "$(dirname "$0")/.."
test_name="terminal session"
source tests/support/shell.sh
build=${TERMINAL_SESSION_BUILD:-build/release}
generator=$PWD/$build/generator/generator
viewer=$PWD/$build/viewer/viewer

command -v tmux >/dev/null || fail "tmux is not installed (./dev deps installs it)"
need_programs "$generator" "$viewer"

work=$(mktemp -d)
socket=$work/tmux.socket
tmx() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
    tmx kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

current="" # the part being run, for messages
pane() { tmx capture-pane -p -t session "$@" 2>/dev/null; }

failure_details() {
    echo "while: $current"
    echo "---- pane ----"
    pane
    echo "--------------"
}

# Starts `program args...` in a new tmux session (100x30) in $work with no display;
# when the program ends, its exit code and the terminal settings are kept in files.
start() {
    local colorterm=$1
    shift
    tmx kill-server 2>/dev/null
    # A server of its own for every run: a new session must not meet the last one's server
    # while it is still going away.
    starts=$((${starts:-0} + 1))
    socket=$work/tmux.$starts.socket
    rm -f "$work/exit-code" "$work/settings-before" "$work/settings-after"
    {
        echo 'cd "$1"; shift'
        echo 'stty -g > settings-before'
        echo "env -u DISPLAY -u WAYLAND_DISPLAY DISPLAY_BACKEND=auto COLORTERM=$colorterm \"\$@\""
        echo 'code=$?'
        echo 'stty -g > settings-after'
        echo 'echo $code > exit-code'
        echo 'exec sleep 600'
    } >"$work/run.sh"
    local quoted
    printf -v quoted '%q ' "$@"
    tmx new-session -d -x 100 -y 30 -s session "bash $work/run.sh $work $quoted" ||
        fail "tmux could not start"
}

# The pid of the program the session runs.
program_pid() {
    local shell
    shell=$(tmx display -p -t session '#{pane_pid}')
    ps -o pid= --ppid "$shell" | awk '$1 != "" { print $1; exit }'
}

# Waits up to $2 seconds for `$1` (a shell test) to hold.
wait_for() { await "$2" eval "$1" || fail "no $3 within $2 s"; }

# How many colours the half-block cells show (black not counted).
colours_shown() {
    pane -e | grep -o $'\e\\[[34]8;[25];[0-9;]*m' | grep -v -e ';2;0;0;0m' -e ';5;16m' |
        sed 's/^.\[[34]8;//' | sort -u | wc -l
}
shows_picture() { (($(colours_shown) >= 4)) && pane | grep -q $'\u2580'; }
shows_text() { pane | grep -qF -- "$1"; }
# The rightmost column (1-based) of a picture cell: a half block, or a blank in a colour
# other than black (the border).
picture_right_edge() {
    pane -e | perl -CS -ne '
        my ($column, $background) = (0, "");
        while (/\G(?:\e\[([0-9;]*)m|(.))/gc) {
            if (defined $1) {
                my @p = split /;/, $1;
                for (my $i = 0; $i < @p; $i++) {
                    if ($p[$i] == 38 || $p[$i] == 48) {
                        my $value = $p[$i + 1] == 2 ? join(",", @p[$i + 2 .. $i + 4]) : $p[$i + 2];
                        $background = $value if $p[$i] == 48;
                        $i += $p[$i + 1] == 2 ? 4 : 2;
                    } elsif ($p[$i] == 0 || $p[$i] == 49) {
                        $background = "";
                    }
                }
            } else {
                $column++;
                my $coloured = $background ne "" && $background ne "0,0,0" && $background ne "16";
                $edge = $column if ($2 ne " " || $coloured) && $column > $edge;
            }
        }
        END { print $edge + 0 }'
}

ended_with() {
    local expected=$1
    wait_for '[[ -f $work/exit-code ]]' 20 "end of the program"
    local code
    code=$(cat "$work/exit-code")
    [[ $code == "$expected" ]] || fail "exit code $code, expected $expected"
    cmp -s "$work/settings-before" "$work/settings-after" ||
        fail "the terminal settings were not restored"
    [[ $(tmx display -p -t session '#{alternate_on}') == 0 ]] || fail "still on the alternate screen"
    [[ $(tmx display -p -t session '#{cursor_flag}') == 1 ]] || fail "the cursor is still hidden"
}

# A pair made by hand where the generator cannot save one: a palette ramp and diagonal
# stripes, behind the 7-byte headers.
make_pair() {
    perl -e '
        my $header = "\xFD\x00\x00\x00\x00\x00\x00";
        open my $plt, ">", "$ARGV[0].plt" or die;
        binmode $plt;
        print $plt $header, (map { chr($_ % 64), chr(($_ * 3) % 64), chr(63 - $_ % 64) } 0 .. 255), "\x1A\x1A";
        open my $bld, ">", "$ARGV[0].bld" or die;
        binmode $bld;
        print $bld $header, map { my $y = $_; map { chr(($_ + $y) % 256) } 0 .. 319 } 0 .. 199;
    ' "$work/$1"
}

# Whether a saved pair shows at least 8 colours other than black, each on 200 pixels or
# more.
colourful_pair() {
    perl -e '
        local $/;
        open my $plt, "<", "$ARGV[0].plt" or exit 1;
        open my $bld, "<", "$ARGV[0].bld" or exit 1;
        binmode $plt;
        binmode $bld;
        my @palette = unpack "x7 C768", <$plt>;
        my %pixels;
        $pixels{$_}++ for unpack "x7 C64000", <$bld>;
        my %colours;
        while (my ($entry, $count) = each %pixels) {
            my $rgb = join ",", map { $_ // 0 } @palette[3 * $entry .. 3 * $entry + 2];
            $colours{$rgb} += $count unless $rgb eq "0,0,0";
        }
        exit((grep { $_ >= 200 } values %colours) >= 8 ? 0 : 1);
    ' "$work/$1"
}

# ---- no display and no terminal: one clear line and a failing exit code ----
current="no display, no terminal"
message=$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY DISPLAY_BACKEND=auto "$generator" </dev/null 2>&1 >/dev/null)
code=$?
((code != 0)) || fail "exit code 0 without a display or a terminal"
[[ $(printf '%s\n' "$message" | wc -l) == 1 && -n $message ]] ||
    fail "expected one line on standard error, got: $message"

# ---- the generator ----
current="generator, 24-bit colour"
start truecolor "$generator"
wait_for shows_picture 30 "pattern in coloured cells"
pane -e | grep -q $'\e\\[[34]8;2;' || fail "no 24-bit colours in the pane"
width=$(picture_right_edge)
((width <= 90)) || fail "picture cells up to column $width, in the border right of column 90"

current="generator, help"
tmx send-keys -t session h
wait_for 'shows_text "HELP!!!!!!!"' 120 "help screen after H"
shows_text '<esc>:  Exit program' || fail "the help text is incomplete"
tmx send-keys -t session x
wait_for shows_picture 20 "picture back after the help screen"

current="generator, save"
tmx send-keys -t session s
wait_for '[[ -s $work/tivoln0.bld && -s $work/tivoln0.plt ]]' 120 "saved pair after S"

current="generator, Esc"
tmx send-keys -t session Escape
ended_with 0
shows_text 'ieware release' || fail "no exit banner"
shows_text "$(printf '%71s' '' | tr ' ' '*')" || fail "the exit banner has no line of asterisks"

current="generator, 256 colours and Ctrl+C"
start "" "$generator"
wait_for shows_picture 30 "pattern in coloured cells"
pane -e | grep -q $'\e\\[[34]8;2;' && fail "24-bit colours on a terminal without them"
tmx send-keys -t session C-c
ended_with 130

current="generator, SIGTERM"
start truecolor "$generator"
wait_for shows_picture 30 "pattern in coloured cells"
kill -TERM "$(program_pid)"
ended_with 143

current="generator, crash"
start truecolor "$generator"
wait_for shows_picture 30 "pattern in coloured cells"
kill -SEGV "$(program_pid)"
ended_with 139

# Every other signal that ends the program gives the terminal back as well; SIGPIPE (a
# closed output) does not end it.
for signal in USR1 USR2 XCPU; do
    current="generator, SIG$signal"
    start truecolor "$generator"
    wait_for shows_picture 30 "pattern in coloured cells"
    kill -"$signal" "$(program_pid)"
    ended_with $((128 + $(kill -l "$signal")))
done
current="generator, SIGALRM and SIGPIPE"
start truecolor "$generator"
wait_for shows_picture 30 "pattern in coloured cells"
kill -ALRM "$(program_pid)"
kill -PIPE "$(program_pid)"
# Still going: it answers a key (the help screen), then ends on Esc as usual.
tmx send-keys -t session h
wait_for 'shows_text "HELP!!!!!!!" || [[ -f $work/exit-code ]]' 120 "help screen after H"
[[ -f $work/exit-code ]] && fail "the program ended on SIGALRM or SIGPIPE"
tmx send-keys -t session x
wait_for shows_picture 20 "picture back after the help screen"
tmx send-keys -t session Escape
ended_with 0

current="generator, TERM=dumb"
start truecolor env TERM=dumb "$generator"
ended_with 1
[[ $(pane -J | grep -c .) == 1 ]] || fail "expected one line, got: $(pane)"
shows_text "TERM=dumb" || fail "the line does not name TERM=dumb"
pane -e | grep -q $'\e' && fail "escape sequences sent to a dumb terminal"
note "generator: pictures, keys and every way out passed"

# ---- job control: stop, bg, fg, continue, SIGTERM and SIGHUP in every order ----
# An interactive shell in the pane, as a user has one: the generator started in the foreground,
# then stopped (kill -TSTP), continued in the background or the foreground, and ended. Each way
# resumes drawing or ends it at once, and the terminal is given back as it was.
type_line() {
    tmx send-keys -t session -l "$1"
    tmx send-keys -t session Enter
}
job_state() { awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null; }
# Each wait of the program's loop (a few milliseconds while it draws) is one of these.
waits_done() { awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$pid/status" 2>/dev/null; }
stopped() { [[ $(job_state) == T ]]; }
given_back() {
    [[ $(tmx display -p -t session '#{alternate_on}') == 0 &&
        $(tmx display -p -t session '#{cursor_flag}') == 1 ]]
}

start_in_shell() {
    tmx kill-server 2>/dev/null
    starts=$((${starts:-0} + 1))
    socket=$work/tmux.$starts.socket
    rm -f "$work/status" "$work/settings-before" "$work/settings-after"
    tmx new-session -d -x 100 -y 30 -s session -c "$work" \
        "env -u DISPLAY -u WAYLAND_DISPLAY DISPLAY_BACKEND=auto COLORTERM=truecolor PS1='$ ' bash --norc --noprofile -i" ||
        fail "tmux could not start"
    wait_for 'pane | grep -q "^\\\$"' 10 "shell prompt"
    type_line 'stty -g > settings-before'
    wait_for '[[ -s $work/settings-before ]]' 10 "the terminal's settings"
    type_line "$generator"
    wait_for shows_picture 30 "pattern in coloured cells"
    pid=$(program_pid)
    [[ -n $pid ]] || fail "no program running in the shell"
    place=foreground
}

# The steps of an order.
stop_job() {
    kill -TSTP "$pid"
    wait_for stopped 10 "stop after SIGTSTP"
    wait_for given_back 10 "terminal given back while stopped"
    place=stopped
}
# Running in the background: it goes on drawing and never stops again on the terminal.
runs_behind() {
    wait_for '! stopped' 10 "run after $1"
    local start
    start=$(waits_done)
    wait_for "(( \$(waits_done) >= $start + 50 )) || stopped" 30 "work in the background after $1"
    stopped && fail "stopped again in the background after $1"
    given_back || fail "took the terminal from the shell in the background after $1"
    place=background
}
bg_job() {
    type_line bg
    runs_behind bg
}
cont_job() {
    kill -CONT "$pid"
    runs_behind SIGCONT
}
fg_job() {
    type_line fg
    if [[ $place != ended ]]; then
        wait_for shows_picture 30 "the picture drawn again after fg"
        place=foreground
    fi
}
# A signal while stopped waits for the continue that follows it.
pending_signal() {
    kill -"$1" "$pid"
    stopped || fail "SIG$1 did not wait while stopped"
    ends_with=$((128 + $(kill -l "$1")))
    place=pending
}
# The end within a second of the step that ends it.
ended_within_a_second() {
    await 1 gone "$pid" || fail "still running a second after $1"
}
signal_job() {
    local was=$place
    kill -"$1" "$pid"
    ended_within_a_second "SIG$1"
    ends_with=$((128 + $(kill -l "$1")))
    place=ended
    [[ $was == foreground ]] && ended_in=foreground || ended_in=background
}
kill_job() { # the shell's kill %1: SIGTERM, and SIGCONT when the job is stopped
    type_line 'kill %1'
    ended_within_a_second "kill %1"
    ends_with=143
    place=ended
    ended_in=background
}
esc_job() {
    tmx send-keys -t session Escape
    await 10 gone "$pid" || fail "still running 10 s after Esc"
    ends_with=0
    place=ended
    ended_in=foreground
}
pending_ends() { # the continue that a pending signal waited for
    if [[ $1 == fg ]]; then
        type_line fg
        ended_in=foreground
    else
        kill -CONT "$pid"
        ended_in=background
    fi
    ended_within_a_second "$1 after the signal"
    place=ended
}

# What the shell saw: the exit code, and the terminal's settings as they were.
job_ended() {
    if [[ $ended_in == foreground ]]; then
        type_line 'echo $? > status'
    else
        type_line "wait $pid; echo \$? > status"
    fi
    wait_for '[[ -s $work/status ]]' 10 "the exit code"
    [[ $(cat "$work/status") == "$ends_with" ]] ||
        fail "exit code $(cat "$work/status"), expected $ends_with"
    type_line 'stty -g > settings-after'
    wait_for '[[ -s $work/settings-after ]]' 10 "the terminal's settings after the end"
    cmp -s "$work/settings-before" "$work/settings-after" ||
        fail "the terminal settings were not restored"
    given_back || fail "the terminal is still the program's"
}

orders=(
    "stop fg esc"
    "stop bg fg esc"
    "stop cont fg esc"
    "stop bg kill"
    "stop kill"
    "stop bg fg TERM"
    "stop bg TERM"
    "stop bg HUP"
    "stop TERM-pending fg"
    "stop HUP-pending cont"
    "stop bg fg stop fg esc"
)
for order in "${orders[@]}"; do
    current="job control: $order"
    start_in_shell
    for step in $order; do
        case $step in
        stop) stop_job ;;
        bg) bg_job ;;
        fg) fg_job ;;
        cont) cont_job ;;
        esc) esc_job ;;
        kill) kill_job ;;
        TERM | HUP) signal_job "$step" ;;
        TERM-pending | HUP-pending)
            pending_signal "${step%-pending}"
            read -r -a rest <<<"${order#*"$step" }"
            pending_ends "${rest[0]}"
            break
            ;;
        esac
    done
    job_ended
done
note "job control: every order of stop, bg, fg, continue and ending passed"

# ---- the viewer ----
# A picture without black shows where the picture area ends.
make_pair stripes

current="viewer, picture from the command line"
start truecolor "$viewer" stripes
wait_for shows_picture 20 "saved picture in coloured cells"
width=$(picture_right_edge)
((width == 90)) || fail "picture ends at column $width, expected 90 (80 wide, centred)"

current="viewer, terminal resized"
tmx resize-window -t session -x 120 -y 40
wait_for 'width=$(picture_right_edge); ((width == 113))' 10 \
    "picture at the new size (107 wide from column 7)"

current="viewer, prompt"
tmx send-keys -t session x
wait_for 'shows_text "input file?"' 20 "prompt after a key"

current="viewer, picture from the prompt"
# The pair the generator saved above, unless its pattern happens to be (nearly) black in
# its palette, as a few patterns are: then the cells could not tell it from no picture.
name=stripes
if [[ -s $work/tivoln0.plt && -s $work/tivoln0.bld ]] && colourful_pair tivoln0; then
    name=tivoln0
elif [[ -s $work/tivoln0.bld ]]; then
    note "the saved pattern is nearly black in its palette; the prompt opens the stripes"
fi
tmx send-keys -t session "$name" Enter
wait_for shows_picture 20 "picture $name in coloured cells"
tmx send-keys -t session Escape
ended_with 0
note "viewer: pictures, resize, prompt and Esc passed"
note "passed"
