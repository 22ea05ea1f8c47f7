#!/usr/bin/env bash
# Builds the Debian package in a clean chroot of a Debian release, as Debian's build daemons
# do: a system of the buildd variant made with mmdebstrap from the package registry this
# machine uses, the Build-Depends alone installed with apt-get build-dep, dpkg-buildpackage
# run as an ordinary user (nobody) with no network. Fails on the build's failure and on any
# compiler, linker or CMake warning in its log.
#   --nocheck   builds with the nocheck profile: compiled and linked, without the tests
#   --check     then holds the result to that release's lintian (--pedantic -I: no error,
#               no warning), blhc and hardening-check, and runs the package's autopkgtest
#               tests on it, installed in the same system (autopkgtest's null virt server)
# The systems are kept as tarballs in ~/.cache/kaleidoscope-patterns/, made again when older
# than a week; the log and the packages are left in build/debian-SUITE/.
#   tools/debian-chroot-build.sh SUITE [--nocheck] [--check]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
suite=${1:?a suite: trixie, sid, ...}
shift
nocheck=no check=no
for option; do
    case $option in
    --nocheck) nocheck=yes ;;
    --check) check=yes ;;
    *) echo "no option $option" >&2 && exit 2 ;;
    esac
done
test_name="$suite package"
source tests/support/shell.sh
source tools/debian-source-tree.sh

if ((EUID != 0)); then
    note "skipped: a chroot needs the superuser (run as root, as CI does)"
    exit 0
fi
command -v mmdebstrap >/dev/null || fail "mmdebstrap is not installed (./dev deps installs it)"

cache=${XDG_CACHE_HOME:-$HOME/.cache}/kaleidoscope-patterns
out=$root/build/debian-$suite
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
mirror=${mirror:-http://deb.debian.org/debian}
profiles=""
options="parallel=$(nproc)"
if [[ $nocheck == yes ]]; then
    profiles=nocheck
    options+=" nocheck"
fi
mkdir -p "$cache/archives-$suite" "$out"
rm -rf "$out"/*

# A release's archive may be older than its Release file's validity (a snapshot mirror).
apt_options=(--aptopt='Acquire::Check-Valid-Until "false"')

# The tarball of a buildd system of the suite, made again when older than a week.
buildd_tarball() {
    local tarball=$cache/$suite-buildd.tar since=$SECONDS
    if [[ ! -f $tarball || -n $(find "$tarball" -mtime +6) ]]; then
        rm -f "$cache/$suite"-*.tar
        # mmdebstrap writes a tarball for a name that ends in .tar.
        mmdebstrap --quiet --variant=buildd "${apt_options[@]}" "$suite" "$cache/unfinished-$suite.tar" \
            "deb $mirror $suite main" || fail "mmdebstrap could not make a $suite system"
        mv "$cache/unfinished-$suite.tar" "$tarball"
        note "a clean $suite made in $((SECONDS - since)) s" >&2
    fi
    echo "$tarball"
}

# The system, unpacked into the build folder; its /proc and the kept packages mounted.
system=$out/system
mounts=()
mount_into() {
    mount "$@"
    mounts+=("${@: -1}")
}
close_system() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
    mounts=()
}
trap close_system EXIT
open_system() {
    mkdir -p "$system"
    tar -C "$system" -xf "$1"
    mount_into -t proc proc "$system/proc"
    mount_into --bind "$cache/archives-$suite" "$system/var/cache/apt/archives"
    cp /etc/resolv.conf "$system/etc/resolv.conf"
}
inside() { chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

# The sources, and the Build-Depends installed: kept as a second tarball while the package's
# build dependencies (debian/control) and the suite's system stay the same.
base=$(buildd_tarball)
prepared=$cache/$suite-prepared-$(cat debian/control "$base" | sha256sum | cut -c1-12)-${profiles:-check}.tar
if [[ -f $prepared ]]; then
    open_system "$prepared"
else
    since=$SECONDS
    rm -f "$cache/$suite"-prepared-*-"${profiles:-check}".tar
    open_system "$base"
    mkdir -p "$system/build/control/debian"
    cp debian/control "$system/build/control/debian/"
    inside apt-get -o 'Acquire::Check-Valid-Until=false' update -qq >"$out/build-dep.log" 2>&1 ||
        fail "apt-get update: $(tail -5 "$out/build-dep.log")"
    inside env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q ${profiles:+-P "$profiles"} \
        /build/control >>"$out/build-dep.log" 2>&1 ||
        fail "apt-get build-dep: $(tail -20 "$out/build-dep.log")"
    rm -rf "$system/build/control"
    note "apt-get build-dep in $((SECONDS - since)) s"
    tar -C "$system" --exclude=./proc/* --exclude=./var/cache/apt/archives/* -cf "$cache/unfinished-$suite.tar" .
    mv "$cache/unfinished-$suite.tar" "$prepared"
fi

name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
copy_source_tree "$system/build/$name-$version"
chown -R nobody:nogroup "$system/build"
since=$SECONDS
unshare --net chroot --userspec=nobody:nogroup "$system" env -i PATH=/usr/bin:/bin HOME=/build \
    LANG=C.UTF-8 DEB_BUILD_OPTIONS="$options" DEB_BUILD_PROFILES="$profiles" \
    sh -c "cd /build/$name-$version && dpkg-buildpackage -us -uc" >"$out/build.log" 2>&1 ||
    fail "dpkg-buildpackage failed: $(tail -40 "$out/build.log")"
compiler=$(grep -m1 -o 'The CXX compiler identification is .*' "$out/build.log" | cut -d' ' -f6-)
# CMake's warnings with a place in the project's files; not debhelper's variables that the
# project has no use for.
warnings=$(grep -E '^[^ ]+:[0-9]+:([0-9]+:)? warning:|ld: warning:|^CMake (Deprecation )?Warning( \(dev\))? at ' \
    "$out/build.log" || true)
[[ -z $warnings ]] || fail "warnings in the build: $warnings"
tests=$(grep -m1 -o '[0-9]*% tests passed, [0-9]* tests failed out of [0-9]*' "$out/build.log" || echo "no tests")
note "built in $((SECONDS - since)) s with $compiler: 0 warnings, $tests"
cp "$system/build/"*.deb "$system/build/"*.changes "$out/"

[[ $check == yes ]] || exit 0

since=$SECONDS
mount_into -t devpts -o newinstance,ptmxmode=0666 devpts "$system/dev/pts"
ln -sf pts/ptmx "$system/dev/ptmx"
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends lintian blhc \
    devscripts autopkgtest >"$out/check-tools.log" 2>&1 ||
    fail "the checking tools: $(tail -20 "$out/check-tools.log")"
note "lintian, blhc, devscripts and autopkgtest installed in $((SECONDS - since)) s"

since=$SECONDS
changes=$(cd "$system/build" && ls ./*.changes)
inside setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/build \
    sh -c "cd /build && lintian --pedantic -I --fail-on error,warning $changes" >"$out/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$out/lintian.log")"
cp "$out/build.log" "$system/build/build.log"
inside blhc /build/build.log >"$out/blhc.log" 2>&1 ||
    fail "blhc: $(cat "$out/blhc.log")"
mkdir -p "$system/build/contents"
deb=$(cd "$system/build" && ls "${name}"_*.deb)
inside dpkg-deb -x "/build/$deb" /build/contents
for program in generator viewer render; do
    # The C start files of the release carry no control-flow note, so no program linked
    # with them shows one; branch protection is arm64's alone.
    inside hardening-check --nocfprotection --nobranchprotection \
        "/build/contents/usr/bin/kaleidoscope-$program" >"$out/hardening.log" 2>&1 ||
        fail "hardening-check: $(cat "$out/hardening.log")"
done
note "lintian: $(grep -c . "$out/lintian.log" || true) tags, blhc and hardening-check clean, in $((SECONDS - since)) s"
sed 's/^/    /' "$out/lintian.log"

since=$SECONDS
inside autopkgtest --quiet "/build/$deb" "/build/$name-$version" -- null >"$out/autopkgtest.log" 2>&1 ||
    fail "autopkgtest: $(tail -40 "$out/autopkgtest.log")"
note "autopkgtest in $((SECONDS - since)) s: $(grep -E ' (PASS|FAIL|SKIP)' "$out/autopkgtest.log" | tr -s ' ' | paste -sd ';')"
