#!/usr/bin/env bash
# Stages an install of the release build with DESTDIR and checks what lands where: the
# programs, the manual pages (groff, no warnings), the desktop entries (desktop-file-validate),
# the AppStream metainfo (appstreamcli), the icons, the saved pictures' MIME type (by name and
# by header) and thumbnailer (its command run on a saved pair) and the screensaver daemon's
# settings file.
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
viewer_id=org.kaleidoscopepatterns.viewer
expected=(
    bin/kaleidoscope-generator bin/kaleidoscope-viewer bin/kaleidoscope-render
    share/man/man6/kaleidoscope-generator.6 share/man/man6/kaleidoscope-viewer.6
    share/man/man6/kaleidoscope-render.6
    share/applications/$id.desktop
    share/applications/$viewer_id.desktop
    share/mime/packages/kaleidoscope-patterns.xml
    share/thumbnailers/kaleidoscope-patterns.thumbnailer
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/64x64/apps/$id.png
    share/icons/hicolor/128x128/apps/$id.png
    share/icons/hicolor/256x256/apps/$id.png
    share/xscreensaver/config/kaleidoscope-generator.xml
    share/doc/kaleidoscope-patterns/README.md share/doc/kaleidoscope-patterns/docs/example.png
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

for entry in $id $viewer_id; do
    desktop-file-validate "$usr/share/applications/$entry.desktop" || fail "desktop entry $entry"
    # The window's class is the entry's name: docks put the window under the entry's icon.
    grep -qx "StartupWMClass=$entry" "$usr/share/applications/$entry.desktop" ||
        fail "$entry.desktop names another window class"
    # Started from the menu, the pictures go to the pictures folder.
    grep -q '^Exec=kaleidoscope-[a-z]* --in-pictures' "$usr/share/applications/$entry.desktop" ||
        fail "$entry.desktop does not start its program in the pictures folder"
done
grep -qx 'MimeType=image/x-kaleidoscope-picture;' "$usr/share/applications/$viewer_id.desktop" ||
    fail "the viewer's entry does not open saved pictures"
for program in generator viewer; do
    "$usr/bin/kaleidoscope-$program" --help >"$work/help" || fail "kaleidoscope-$program --help fails"
    grep -q "^Usage: kaleidoscope-$program " "$work/help" || fail "kaleidoscope-$program --help: $(head -1 "$work/help")"
    grep -q "man kaleidoscope-$program\$" "$work/help" || fail "kaleidoscope-$program --help names no manual"
done

# A saved pair is a picture to the file manager: its type, found by name and by its header,
# and its thumbnail, made by the thumbnailer's own command with the installed render.
mkdir "$work/saved"
"$usr/bin/kaleidoscope-render" --seed 3 --out "$work/saved/tivoln0" >/dev/null ||
    fail "the installed render cannot save a pair"
cp "$work/saved/tivoln0.bld" "$work/saved/no-extension"
mkdir -p "$work/data/mime/packages"
cp "$usr/share/mime/packages/kaleidoscope-patterns.xml" "$work/data/mime/packages/"
update-mime-database "$work/data/mime" 2>"$work/mime.log" ||
    fail "update-mime-database refuses the MIME type: $(cat "$work/mime.log")"
for file in tivoln0.bld no-extension; do
    type=$(XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/data gio info -a standard::content-type \
        "$work/saved/$file" | sed -n 's/^ *standard::content-type: //p')
    [[ $type == image/x-kaleidoscope-picture ]] || fail "$file is of type '$type'"
done
thumbnailer=$usr/share/thumbnailers/kaleidoscope-patterns.thumbnailer
grep -qx 'MimeType=image/x-kaleidoscope-picture;' "$thumbnailer" || fail "the thumbnailer's type"
exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
read -r -a thumbnail_command <<<"$exec_line"
for i in "${!thumbnail_command[@]}"; do
    case ${thumbnail_command[i]} in
    %i) thumbnail_command[i]=$work/saved/tivoln0.bld ;;
    %o) thumbnail_command[i]=$work/thumbnail.png ;;
    %s) thumbnail_command[i]=256 ;;
    esac
done
PATH=$usr/bin:$PATH "${thumbnail_command[@]}" >"$work/thumbnailer.out" 2>&1 ||
    fail "the thumbnailer's command ($exec_line) fails: $(cat "$work/thumbnailer.out")"
[[ $(identify -format '%wx%h' "$work/thumbnail.png") == 256x192 ]] ||
    fail "the thumbnail is $(identify -format '%wx%h' "$work/thumbnail.png"), not 256x192"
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
