#!/usr/bin/env bash
# Builds the Debian package from the project's debian/ folder as a distribution does: from a
# clean copy of the sources, as an ordinary user (nobody, when started as root), with the
# distribution's build flags, the tests that need no display run by dh_auto_test. Then holds
# the result to lintian (no error, no warning), blhc (the build log) and hardening-check.
# Leaves the .deb, the source package and the .changes in build/package/. --nocheck builds
# with the nocheck profile, without the tests (which ./dev test runs in its own builds, and in
# the Debian 13 package build).
#   tools/debian-package.sh [--nocheck]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
test_name="package"
source tests/support/shell.sh
source tools/debian-source-tree.sh

options="parallel=$(nproc)"
profiles=""
if [[ ${1:-} == --nocheck ]]; then
    options+=" nocheck"
    profiles=nocheck
fi

out=$root/build/package
name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
tree=$out/$name-$version
rm -rf "$out"
mkdir -p "$tree"

copy_source_tree "$tree"

# A distribution builds as an ordinary user; so does this, when started as root.
as_builder=()
if ((EUID == 0)); then
    chown -R nobody:nogroup "$out"
    as_builder=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$out")
fi
since=$SECONDS
(cd "$tree" && "${as_builder[@]}" env DEB_BUILD_OPTIONS="$options" \
    DEB_BUILD_PROFILES="$profiles" dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 ||
    fail "dpkg-buildpackage failed: $(tail -40 "$out/build.log")"
note "built in $((SECONDS - since)) s"

changes=$(ls "$out"/*.changes)
# Debian 12's lintian predates Standards-Version 4.7.2.
"${as_builder[@]}" lintian --pedantic -I --fail-on error,warning \
    --suppress-tags newer-standards-version "$changes" >"$out/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$out/lintian.log")"
note "lintian: $(grep -c . "$out/lintian.log" || true) tags, none an error or a warning"
sed 's/^/    /' "$out/lintian.log"

blhc "$out/build.log" >"$out/blhc.log" 2>&1 || fail "blhc: $(cat "$out/blhc.log")"

mkdir -p "$out/contents"
deb=$(ls "$out/${name}_"*.deb)
dpkg-deb -x "$deb" "$out/contents"
for program in generator viewer render; do
    # Debian 12's C start files carry no control-flow note, so no program linked with them
    # shows one (tmux neither), though ours are compiled with -fcf-protection.
    hardening-check --nocfprotection "$out/contents/usr/bin/kaleidoscope-$program" \
        >"$out/hardening.log" ||
        fail "hardening-check: $(cat "$out/hardening.log")"
done
note "blhc and hardening-check find nothing; $(basename "$deb"): $(du -k "$deb" | cut -f1) KB, installed $(dpkg-deb -f "$deb" Installed-Size) KB"
