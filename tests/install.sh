#!/usr/bin/env bash
# Stages an install of the release build with DESTDIR and checks what lands where: the
# programs, the manual pages (groff, no warnings), the desktop entry (desktop-file-validate),
# the AppStream metainfo (appstreamcli), the icons and the screensaver daemon's settings file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "install test: FAIL: $*" >&2
    exit 1
}

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" ||
    fail "cmake --install: $(cat "$work/install.log")"
usr=$stage/usr
id=org.kaleidoscopepatterns.generator
expected=(
    bin/generator bin/viewer bin/render
    share/man/man6/generator.6 share/man/man6/viewer.6 share/man/man6/render.6
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/64x64/apps/$id.png
    share/icons/hicolor/128x128/apps/$id.png
    share/icons/hicolor/256x256/apps/$id.png
    share/xscreensaver/config/generator.xml
)
for file in "${expected[@]}"; do
    [[ -f $usr/$file ]] || fail "not installed: /usr/$file"
done
unexpected=$(cd "$usr" && find . -type f | sed 's|^\./||' | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[[ -z $unexpected ]] || fail "installed but not expected: $unexpected"
for program in generator viewer render; do
    [[ -x $usr/bin/$program ]] || fail "$program is not executable"
done
"$usr/bin/render" --seed 3 --png "$work/check.png" >/dev/null || fail "the installed render fails"

for page in "$usr"/share/man/man6/*.6; do
    warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on $page: $warnings"
    [[ -z $warnings ]] || fail "groff warns about $(basename "$page"): $warnings"
done
# Every option of render has its place in its manual page.
for option in $("$usr/bin/render" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -qF -- "${option//-/\\-}" "$usr/share/man/man6/render.6" ||
        fail "render.6 does not mention $option"
done

desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop entry"
grep -qx 'Categories=Graphics;.*' "$usr/share/applications/$id.desktop" ||
    fail "the desktop entry is not in Graphics"
icon=$(sed -n 's/^Icon=//p' "$usr/share/applications/$id.desktop")
[[ -f $usr/share/icons/hicolor/256x256/apps/$icon.png ]] || fail "no icon named $icon"
for size in 64 128 256; do
    [[ $(identify -format '%wx%h' "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png") == "${size}x${size}" ]] ||
        fail "the ${size}x${size} icon has another size"
done
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"

python3 - "$usr/share/xscreensaver/config/generator.xml" <<'PY' || fail "screensaver settings file"
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "screensaver" and root.get("name") == "generator", "names another program"
assert root.get("_label"), "no label"
assert root.findtext("_description", "").strip(), "no description"
command = root.find("command")
assert command is not None and command.get("arg") == "--root", "the command lacks --root"
ids = {element.get("id") for element in root.iter() if element.get("id")}
for wanted in ("iterations", "kind", "palette"):
    assert wanted in ids, f"no {wanted} setting"
palettes = [o.get("arg-set") for o in root.find("select[@id='palette']")]
assert palettes[0] is None and palettes[1:] == [f"P{n}" for n in range(94)], "palettes 0..93"
PY
echo "install test: staged install checked"
