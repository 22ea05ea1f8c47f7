#!/usr/bin/env bash
# Makes the application icons (PNG, and the Windows icon) from a pattern that render draws
# (seed 3, the README's example): the square middle of the 4:3 picture, scaled down. The icons
# are committed beside this script;
# run it again (after a release build) to remake them.
#   data/icons/make_icons.sh [path/to/render]
set -euo pipefail
cd "$(dirname "$0")"
render=${1:-../../build/release/render/render}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$render" --seed 3 --png "$work/pattern.png" >/dev/null
for size in 64 128 256; do
    # 1200x1200 of the 1600x1200 picture is a square on the screen as well.
    convert "$work/pattern.png" -gravity center -crop 1200x1200+0+0 +repage -filter box \
        -resize "${size}x${size}" -strip "PNG24:generator-$size.png"
done
# The Windows programs' icon holds the sizes Explorer and the Start menu ask for.
convert generator-256.png -define icon:auto-resize=256,64,48,32,16 generator.ico
