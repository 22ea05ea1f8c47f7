#!/usr/bin/env bash
# The Windows build under Wine: the test suites, then the whole programs on a virtual
# display. render.exe must write what the Linux render writes, byte for byte. The installer
# installs, runs and removes the programs.
#   tests/windows/wine_checks.sh [LINUX_RENDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
test_name="wine checks"
source "$root/tests/support/shell.sh"
build="$root/build/windows"
linux_render="$(realpath "${1:-$root/build/release/render/render}")"
work="$build/wine-checks"
# The programs carry their installed names.
generator_exe=$build/kaleidoscope-generator.exe
viewer_exe=$build/kaleidoscope-viewer.exe
render_exe=$build/kaleidoscope-render.exe
need_programs "$linux_render" "$generator_exe" "$viewer_exe" "$render_exe"
rm -rf "$work"
mkdir -p "$work"

# A fresh Wine prefix inside the build tree; err+module names any DLL that cannot be found.
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=err+module
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer dialogs
# Wine's 64-bit loader itself: the wine wrapper asks for the 32-bit Wine on every start.
export WINELOADER=/usr/lib/wine/wine64
wine() { "$WINELOADER" "$@"; }
rm -rf "$WINEPREFIX"
since=$SECONDS
WINEDEBUG=-all wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot: $(tail -3 "$work/wineboot.log")"
note "Wine prefix ready in $((SECONDS - since)) s"

cleanup() {
    tmux -L "wine-checks-$$" kill-server 2>/dev/null || true
    WINEDEBUG=-all wineserver -k 2>/dev/null || true
    stop_started
}
trap cleanup EXIT
start_xvfb "$work" 1280x1024

note "test suites"
# A suite whose Wine client loses its server (recvmsg: connection reset) runs once more.
ctest --preset windows --test-dir "$build" --repeat until-pass:2 ||
    fail "the test suites under Wine"

note "render.exe against the Linux render"
cases=(
    "--seed 1 --png a.png"
    "--seed 2 --kind mandel --out pair2 --png b.png"
    "--seed 3 --palette 6 --out pair3"
    "--seed 4 --palette 50 --png c.png --png-size raw"
    "--seed 5 --kind mandel --palette 93 --iterations 60 --png d.png"
    "--seed 6 --layout quadrant --step 3 --filter 0 --out pair6 --png e.png"
    "--seed 7 --scale 2 --png f.png"
    "--seed 8 --kind mandel --size 800x500 --png g.png"
    "--seed 9 --gif h.gif --webp h.webp"
    "--seed 1 --animate drawing --gif i.gif --webp i.webp --animation-size raw"
    "--seed 8 --scale 2 --backward --gif j.gif --webp j.webp --png j.png --png-size raw"
)
for i in "${!cases[@]}"; do
    read -ra words <<<"${cases[$i]}"
    mkdir -p "$work/render/linux$i" "$work/render/windows$i"
    (cd "$work/render/linux$i" && "$linux_render" "${words[@]}" >line)
    (cd "$work/render/windows$i" && timeout 120 "$WINELOADER" "$render_exe" "${words[@]}" | tr -d '\r' >line) ||
        fail "render.exe ${cases[$i]} ended with $?"
    diff -r "$work/render/linux$i" "$work/render/windows$i" >/dev/null ||
        fail "render.exe ${cases[$i]} wrote other files than render: $(diff -rq "$work/render/linux$i" "$work/render/windows$i")"
done
(cd "$work/render/windows1" && timeout 120 "$WINELOADER" "$render_exe" --from pair2 --png again.png >/dev/null) ||
    fail "render.exe --from"
cmp -s "$work/render/windows1/again.png" "$work/render/linux1/b.png" ||
    fail "render.exe --from pair2 did not give the picture of the pair"

note "a full disk is told as one, as on Linux"
if [[ $(id -u) == 0 ]]; then
    full="$work/full-disk"
    mkdir -p "$full"
    mount -t tmpfs -o size=64k tmpfs "$full" || fail "could not mount a small tmpfs"
    set +e
    # Wine's own notes on standard error stay out of what render said.
    said=$(cd "$full" && WINEDEBUG=-all timeout 120 "$WINELOADER" "$render_exe" --seed 3 --scale 4 --png x.png 2>&1 >/dev/null | tr -d '\r')
    set -e
    left=$(ls -A "$full")
    umount "$full"
    [[ $said == "render: cannot write x.png: no room left on the disk" ]] ||
        fail "render.exe on a full disk said: $said"
    [[ -z $left ]] || fail "render.exe left on the full disk: $left"
else
    note "skipped: a small file system to fill needs the superuser (mount)"
fi

note "the installer installs, upgrades and removes the programs"
msi=$(ls "$build"/kaleidoscope-*-x64.msi 2>/dev/null | head -1)
[[ -n $msi ]] || fail "no installer in $build"
version=$(project_version)
# A newer version of the same installer, to see it replace this one (Windows Installer
# compares only the first three numbers).
newer=${version%.*}.$((${version##*.} + 1))
sed "s/Version=\"$version\"/Version=\"$newer\"/" "$build/generated/installer.wxs" >"$work/newer.wxs"
(cd "$build/msi" && wixl --arch x64 -o "$work/newer.msi" "$work/newer.wxs") ||
    fail "wixl could not make a newer installer"
(
    # A prefix of its own, so that nothing else installed there is counted.
    export WINEPREFIX="$work/install-prefix"
    WINEDEBUG=-all wineboot -i >"$work/install-wineboot.log" 2>&1 || fail "wineboot for the installer"
    programs="$WINEPREFIX/drive_c/Program Files/Kaleidoscope Patterns"
    # Wine keeps the Start menu of a machine-wide install in the user's profile.
    menus() { find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Kaleidoscope Patterns' 2>/dev/null; }
    uninstall_entries() {
        WINEDEBUG=-all wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
            tr -d '\r' | grep -c 'DisplayName.*Kaleidoscope Patterns' || true
    }
    WINEDEBUG=-all wine msiexec /i "$msi" /qn || fail "msiexec /i ended with $?"
    for file in kaleidoscope-generator.exe kaleidoscope-viewer.exe kaleidoscope-render.exe \
        README.md licences/LICENSE licences/Terminus-Font-OFL-1.1.txt licences/libwebp-PATENTS.txt; do
        [[ -f $programs/$file ]] || fail "the installer put no $file in Program Files"
    done
    menu=$(menus | head -1)
    [[ -f "$menu/Kaleidoscope Patterns.lnk" && -f "$menu/Kaleidoscope Patterns Viewer.lnk" ]] ||
        fail "no Start menu entries: $(ls "$menu" 2>&1)"
    [[ $(uninstall_entries) == 1 ]] || fail "no uninstall entry"
    answer=$(WINEDEBUG=-all wine "$programs/kaleidoscope-render.exe" --version | tr -d '\r')
    [[ $answer == "kaleidoscope-render $version" ]] || fail "the installed render says '$answer'"
    WINEDEBUG=-all wine msiexec /i "$work/newer.msi" /qn || fail "msiexec /i of a newer version"
    [[ $(uninstall_entries) == 1 ]] || fail "the newer version did not replace the older one"
    WINEDEBUG=-all wine msiexec /x "$work/newer.msi" /qn || fail "msiexec /x ended with $?"
    [[ ! -e $programs && -z $(menus) ]] ||
        fail "left in Program Files or the Start menu: $(find "$programs" "$(menus)" 2>/dev/null)"
    [[ $(uninstall_entries) == 0 ]] || fail "the uninstall entry stays"
    WINEDEBUG=-all wineserver -k 2>/dev/null || true
)

# The id of a visible window of that name, if there is one.
visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 | grep .; }
# Waits up to `seconds` for a visible window of that name and prints its id.
find_window() { await "$2" visible_window "$1"; }

# Waits up to `seconds` for the process to end and sets `code` to its exit code.
wait_for_end() {
    await "$2" gone "$1" || return 1
    code=0
    wait "$1" || code=$?
}

# Colours in a picture or a window, and the pixels that differ from its mirror images.
colours() { identify -format '%k' "$1"; }
colours_of_window() {
    import -window "$1" "$work/window.png" 2>/dev/null && colours "$work/window.png" || echo 0
}
# Whether the window shows at least 4 colours: the generator has calibrated and is drawing.
drawing() { (($(colours_of_window "$1") >= 4)); }
mirror_difference() {
    local flipped="$work/mirror.png"
    convert "$1" "$2" "$flipped"
    compare -metric AE "$1" "$flipped" null: 2>&1 || true
}

note "the terminal backend answers in one line"
mkdir -p "$work/terminal"
code=0
DISPLAY_BACKEND=terminal WINEDEBUG=-all timeout 60 "$WINELOADER" "$generator_exe" \
    >"$work/terminal/out" 2>"$work/terminal/err" || code=$?
[[ $code == 1 && $(wc -l <"$work/terminal/err") == 1 ]] && grep -q "not available on Windows" "$work/terminal/err" ||
    fail "DISPLAY_BACKEND=terminal gave exit code $code and: $(cat "$work/terminal/err")"

note "generator.exe draws a pattern, saves it, ends on Esc"
mkdir -p "$work/generator"
cd "$work/generator"
wine "$generator_exe" >banner 2>errors &
generator=$!
since=$SECONDS
window=$(find_window "Kaleidoscope Patterns" 120) || fail "generator.exe opened no window: $(cat errors)"
note "window after $((SECONDS - since)) s"
# Keys count once the pattern shows.
await 120 drawing "$window" || fail "generator.exe drew no pattern within 120 s"
# S saves the picture once the pattern being drawn is complete: the files are the sign.
xdotool key --window "$window" s 2>/dev/null
await 300 test -f tivoln0.plt || fail "generator.exe saved no picture within 300 s"
# A whole pattern: from the save to the save after the next pattern.
xdotool key --window "$window" s 2>/dev/null
since=$EPOCHREALTIME
await 300 test -f tivoln1.plt || fail "generator.exe saved no second picture within 300 s"
note "a pattern at the default pace took $(awk "BEGIN { print $EPOCHREALTIME - $since }") s"
for pair in tivoln0 tivoln1; do
    "$linux_render" --from "$pair" --png "$pair.png" --png-size raw >/dev/null
done
cp tivoln0.png picture.png
xdotool key --window "$window" Escape 2>/dev/null
wait_for_end "$generator" 60 || fail "generator.exe did not end on Esc"
[[ $code == 0 ]] || fail "generator.exe ended with $code on Esc: $(cat errors)"
[[ -s banner ]] || fail "generator.exe wrote no exit banner"
for pair in tivoln0 tivoln1; do
    for mirror in -flop -flip; do
        difference=$(mirror_difference "$pair.png" "$mirror")
        [[ $difference == 0 ]] || fail "$pair is not symmetric ($mirror: $difference pixels differ)"
    done
done
# A few patterns come out in a handful of colours: one of the two must show many.
(($(colours tivoln0.png) >= 8 || $(colours tivoln1.png) >= 8)) ||
    fail "the saved patterns have $(colours tivoln0.png) and $(colours tivoln1.png) colours"

note "Ctrl+C in the console that started generator.exe ends it with exit code 130"
# Wine gives a program a console only on a terminal: tmux provides one.
mkdir -p "$work/interrupt"
cd "$work/interrupt"
tmux -L "wine-checks-$$" new-session -d -x 100 -y 30 \
    "env DISPLAY=$DISPLAY '$WINELOADER' '$generator_exe' >out 2>err; echo \$? >code"
window=$(find_window "Kaleidoscope Patterns" 120) || fail "generator.exe opened no window in the terminal"
await 120 drawing "$window" || fail "generator.exe in the terminal drew no pattern within 120 s"
tmux -L "wine-checks-$$" send-keys C-c
await 60 test -s code || true # the exit code is checked below
tmux -L "wine-checks-$$" kill-server 2>/dev/null || true
[[ $(cat code 2>/dev/null) == 130 ]] || fail "Ctrl+C ended generator.exe with '$(cat code 2>/dev/null)': $(cat err)"
cd "$work/generator"

note "viewer.exe shows the saved pair"
wine "$viewer_exe" tivoln0 >viewer-banner 2>viewer-errors &
viewer=$!
window=$(find_window "Kaleidoscope Viewer" 120) || fail "viewer.exe opened no window: $(cat viewer-errors)"
# The window's picture, brought back to 320x200, against the pair's own pixels.
difference=64000
shows_the_pair() {
    import -window "$window" shown.png
    convert shown.png -filter point -resize '320x200!' shown-small.png
    difference=$(compare -metric AE -fuzz 2% shown-small.png picture.png null: 2>&1) || true
    ((difference < 640))
}
await 60 shows_the_pair || fail "viewer.exe showed another picture ($difference of 64000 pixels differ)"
xdotool key --window "$window" Escape 2>/dev/null
wait_for_end "$viewer" 60 || fail "viewer.exe did not end on Esc"
[[ $code == 0 ]] || fail "viewer.exe ended with $code on Esc: $(cat viewer-errors)"
note "all passed"
