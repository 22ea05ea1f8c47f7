#!/usr/bin/env bash
# Installs the Debian package (tools/debian-package.sh makes it) on a clean Debian made with
# mmdebstrap from the package registry this machine uses, as a user would: apt-get install
# ./....deb brings its dependencies; the package's own tests (debian/tests) run on it as
# autopkgtest runs them; then the package is purged and nothing of it may be left; piuparts
# then runs its own install and purge test on the same clean system. The clean system is kept
# as a tarball in ~/.cache/kaleidoscope-patterns/, made again when older than a week.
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

cache=${XDG_CACHE_HOME:-$HOME/.cache}/kaleidoscope-patterns
sources=/etc/apt/sources.list.d/debian.sources
[[ -f $sources ]] || sources=/etc/apt/sources.list
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
base=$cache/$suite-apt-$(sha256sum "$sources" | cut -c1-12).tar.gz
mkdir -p "$cache"
if [[ ! -f $base || -n $(find "$base" -mtime +6) ]]; then
    since=$SECONDS
    rm -f "$cache/$suite"-apt-*.tar.gz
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
    umount -l "$system/dev/pts" 2>/dev/null || true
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

# The package's own tests, each in a folder of its own as autopkgtest gives it, with a terminal
# of the system's own for tmux.
since=$SECONDS
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$system/dev/pts"
ln -sf pts/ptmx "$system/dev/ptmx"
cp -r debian/tests "$system/tmp/tests"
package_test() {
    inside sh -c "export AUTOPKGTEST_TMP=\$(mktemp -d) && cd /tmp && $1 && rm -rf \$AUTOPKGTEST_TMP" \
        >"$work/test.log" 2>&1 || fail "the package's test $2: $(cat "$work/test.log")"
}
package_test "$(sed -n 's/^Test-Command: //p' debian/tests/control)" versions
for name in $(sed -n 's/^Tests: //p' debian/tests/control); do
    package_test "/tmp/tests/$name" "$name"
done
umount -l "$system/dev/pts"
rm -rf "$system/tmp/tests"
note "the package's tests passed in $((SECONDS - since)) s: versions $(sed -n 's/^Tests: //p' debian/tests/control | paste -sd ' ')"

since=$SECONDS
inside env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q --autoremove kaleidoscope-patterns \
    >"$work/purge.log" 2>&1 || fail "apt-get purge: $(tail -20 "$work/purge.log")"
files_now >"$work/after"
left=$(comm -13 "$work/before" "$work/after")
[[ -z $left ]] || fail "left behind after the purge: $left"
note "purged with its dependencies in $((SECONDS - since)) s, nothing left"

command -v piuparts >/dev/null || fail "piuparts is not installed (./dev deps installs it)"
since=$SECONDS
mirror=$(sed -n 's/^URIs: *//p' "$sources" | head -1)
piuparts --basetgz="$base" --distribution="$suite" --mirror="${mirror:-http://deb.debian.org/debian} main" \
    --no-upgrade-test "$deb" >"$work/piuparts.log" 2>&1 || fail "piuparts: $(grep -E 'ERROR|FAIL' "$work/piuparts.log" | head -20)"
note "piuparts: installed and purged in $((SECONDS - since)) s"
