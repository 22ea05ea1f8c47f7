#!/usr/bin/env bash
# Installs the Debian package (tools/debian-package.sh makes it) on a clean Debian made with
# mmdebstrap from the package registry this machine uses, as a user would: apt-get install
# ./....deb brings its dependencies; kaleidoscope-render draws a PNG, kaleidoscope-generator
# answers --version and runs in the terminal under tmux until Esc; then the package is purged
# and nothing of it may be left; piuparts then runs its own install and purge test on the same
# clean system. The clean system is kept as a tarball in the build folder.
#   tests/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
test_name="package install"
source tests/support/shell.sh

if ((EUID != 0)); then
    note "skipped: a clean system in a chroot needs the superuser (run as root, as CI does)"
    exit 0
fi
command -v mmdebstrap >/dev/null || fail "mmdebstrap is not installed (./dev deps installs it)"
deb=$(ls build/package/kaleidoscope-patterns_*.deb 2>/dev/null | head -1)
[[ -n $deb ]] || fail "no package in build/package (tools/debian-package.sh makes it)"

cache=build/package-chroot
sources=/etc/apt/sources.list.d/debian.sources
[[ -f $sources ]] || sources=/etc/apt/sources.list
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
base=$cache/$suite-$(sha256sum "$sources" | cut -c1-12).tar.gz
mkdir -p "$cache"
if [[ ! -f $base ]]; then
    since=$SECONDS
    rm -rf "$cache"/*.tar "$cache"/*.tar.gz
    # mmdebstrap writes a compressed tarball for a name that ends in .tar.gz, as piuparts
    # takes it.
    mmdebstrap --quiet --variant=apt --include=tmux,file "$suite" "$cache/unfinished.tar.gz" \
        "$sources" || fail "mmdebstrap could not make a clean $suite"
    mv "$cache/unfinished.tar.gz" "$base"
    note "a clean $suite made in $((SECONDS - since)) s"
fi

work=$(mktemp -d "$PWD/build/package-check.XXXXXX")
system=$work/system
cleanup() {
    tmux -S "$work/tmux.socket" kill-server 2>/dev/null || true
    umount -l "$system/proc" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$system"
tar -C "$system" -xf "$base"
mount -t proc proc "$system/proc"
cp /etc/resolv.conf "$system/etc/resolv.conf" 2>/dev/null || true
inside() { chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
# What the clean system holds, but for apt's and dpkg's own records and logs, the run-time
# folder, and the backups of the account databases that a dependency's system user leaves
# (its user stays, as Debian keeps the users of purged packages).
files_now() {
    (cd "$system" && find . -xdev \( -path ./proc -o -path ./var/lib/apt -o -path ./var/cache \
        -o -path ./var/lib/dpkg -o -path ./var/log -o -path ./tmp -o -path ./root -o -path ./run \) \
        -prune -o -print | grep -vx -e './etc/passwd-' -e './etc/group-' -e './etc/shadow-' \
        -e './etc/gshadow-' | sort)
}

since=$SECONDS
inside apt-get update -qq >"$work/apt.log" 2>&1 || fail "apt-get update: $(tail -5 "$work/apt.log")"
files_now >"$work/before"
cp "$deb" "$system/tmp/"
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" \
    >"$work/install.log" 2>&1 || fail "apt-get install: $(tail -20 "$work/install.log")"
note "installed with its dependencies in $((SECONDS - since)) s"

since=$SECONDS
inside sh -c 'cd /root && kaleidoscope-render --seed 3 --png x.png' >"$work/line" ||
    fail "kaleidoscope-render failed"
grep -q '^kaleidoscope-render --kind julia ' "$work/line" ||
    fail "kaleidoscope-render printed another line: $(cat "$work/line")"
[[ $(inside file -b /root/x.png) == "PNG image data, 1600 x 1200, 8-bit colormap, non-interlaced" ]] ||
    fail "x.png is not the picture: $(inside file -b /root/x.png)"
build/release/render/render --seed 3 --png "$work/expected.png" >/dev/null ||
    fail "the release build's render failed"
cmp -s "$system/root/x.png" "$work/expected.png" || fail "x.png differs from the build's picture"
[[ $(inside kaleidoscope-generator --version) == "kaleidoscope-generator $(dpkg-deb -f "$deb" Version)" ]] ||
    fail "kaleidoscope-generator --version: $(inside kaleidoscope-generator --version)"

# The generator in the terminal, as on an SSH session: a pattern in half blocks, then Esc.
tmx() { tmux -S "$work/tmux.socket" -f /dev/null "$@"; }
echo 'chroot "$1" env -i PATH=/usr/bin:/bin HOME=/root TERM=xterm-256color COLORTERM=truecolor kaleidoscope-generator; echo $? >"$2"; exec sleep 600' >"$work/run.sh"
tmx new-session -d -x 100 -y 30 -s session "bash $work/run.sh $system $work/exit-code"
pane() { tmx capture-pane -p -t session 2>/dev/null; }
failure_details() { echo "---- pane ----"; pane; }
await 60 eval 'pane | grep -q $'"'"'\u2580'"'"'' || fail "the generator drew nothing in the terminal"
tmx send-keys -t session Escape
await 30 test -s "$work/exit-code" || fail "the generator did not end on Esc"
[[ $(cat "$work/exit-code") == 0 ]] || fail "the generator ended with $(cat "$work/exit-code")"
note "render, --version and the generator in a terminal in $((SECONDS - since)) s"

since=$SECONDS
inside rm -f /root/x.png
inside env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q --autoremove kaleidoscope-patterns \
    >"$work/purge.log" 2>&1 || fail "apt-get purge: $(tail -20 "$work/purge.log")"
files_now >"$work/after"
left=$(comm -13 "$work/before" "$work/after")
[[ -z $left ]] || fail "left behind after the purge: $left"
note "purged with its dependencies in $((SECONDS - since)) s, nothing left"

command -v piuparts >/dev/null || fail "piuparts is not installed (./dev deps installs it)"
since=$SECONDS
mirror=$(sed -n 's/^URIs: *//p' "$sources" | head -1)
piuparts --basetgz="$PWD/$base" --distribution="$suite" --mirror="${mirror:-http://deb.debian.org/debian} main" \
    --no-upgrade-test "$deb" >"$work/piuparts.log" 2>&1 || fail "piuparts: $(grep -E 'ERROR|FAIL' "$work/piuparts.log" | head -20)"
note "piuparts: installed and purged in $((SECONDS - since)) s"
