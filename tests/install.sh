#!/usr/bin/env bash
# Stages an install of the release build with DESTDIR and checks what lands where: the
# programs, the manual pages (groff, no warnings), the desktop entry (desktop-file-validate),
# the AppStream metainfo (appstreamcli), the icons and the screensaver daemon's settings file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
test_name="install test"
source tests/support/shell.sh

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" ||
    fail "cmake --install: $(cat "$work/install.log")"
usr=$stage/usr
id=org.kaleidoscopepatterns.generator
expected=(
    bin/kaleidoscope-generator bin/kaleidoscope-viewer bin/kaleidoscope-render
    share/man/man6/kaleidoscope-generator.6 share/man/man6/kaleidoscope-viewer.6
    share/man/man6/kaleidoscope-render.6
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/64x64/apps/$id.png
    share/icons/hicolor/128x128/apps/$id.png
    share/icons/hicolor/256x256/apps/$id.png
    share/xscreensaver/config/kaleidoscope-generator.xml
)
for file in "${expected[@]}"; do
    [[ -f $usr/$file ]] || fail "not installed: /usr/$file"
done
unexpected=$(cd "$usr" && find . -type f | sed 's|^\./||' | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[[ -z $unexpected ]] || fail "installed but not expected: $unexpected"
version=$(project_version)
for program in generator viewer render; do
    command=kaleidoscope-$program
    [[ -x $usr/bin/$command ]] || fail "$command is not executable"
    [[ $("$usr/bin/$command" --version) == "$command $version" ]] ||
        fail "$command --version says '$("$usr/bin/$command" --version)', not '$command $version'"
    grep -q "\"kaleidoscope $version\"" "$usr/share/man/man6/$command.6" ||
        fail "the manual page of $command does not name version $version"
done
"$usr/bin/kaleidoscope-render" --seed 3 --png "$work/check.png" >"$work/line" ||
    fail "the installed render fails"
grep -q '^kaleidoscope-render --kind ' "$work/line" || fail "the line to draw it again names $(cut -d' ' -f1 "$work/line")"

for page in "$usr"/share/man/man6/*.6; do
    warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on $page: $warnings"
    [[ -z $warnings ]] || fail "groff warns about $(basename "$page"): $warnings"
done
# Every option of render has its place in its manual page.
for option in $("$usr/bin/kaleidoscope-render" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -qF -- "${option//-/\\-}" "$usr/share/man/man6/kaleidoscope-render.6" ||
        fail "kaleidoscope-render.6 does not mention $option"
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
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo names no release $version"
grep -q '<project_license>MIT' "$usr/share/metainfo/$id.metainfo.xml" || fail "no project licence"

python3 - "$usr/share/xscreensaver/config/kaleidoscope-generator.xml" <<'PY' || fail "screensaver settings file"
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "screensaver" and root.get("name") == "kaleidoscope-generator", \
    "names another program"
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
