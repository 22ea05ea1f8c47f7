#!/usr/bin/env bash
# render's animated GIF and WebP files against the best general encoders on the same frames:
# each GIF again through `gifsicle -O3` (which reads the frames and writes them anew as small
# as it can), each WebP's frames, as pictures, through `img2webp -lossless` with the same
# durations. Then the time and peak memory of the large colour turns and of a large still PNG,
# on every core and on one. A second render (an older build) given as BEFORE is measured
# beside it.
#   bench/animation_sizes.sh [BEFORE_RENDER]
# Needs gifsicle, img2webp (Debian's webp) and GNU time.
set -euo pipefail
cd "$(dirname "$0")/.."
test_name="animation sizes"
source tests/support/shell.sh
build=build/release
render=$build/render/render
frames=$build/bench/frames_as_pictures
before=${1:-}
need_programs "$render" "$frames" /usr/bin/gifsicle /usr/bin/img2webp /usr/bin/time
[[ -z $before ]] || need_programs "$before"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size_of() { stat -c %s "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# The WebP's frames through img2webp, as lossless pictures with the file's durations.
peer_webp() {
    local file=$1 out=$2 folder=$work/frames
    rm -rf "$folder" && mkdir "$folder"
    "$frames" "$file" "$folder"
    local arguments=(-loop 0 -lossless) f=0 duration
    while read -r duration; do
        arguments+=(-d "$duration" "$(printf '%s/frame%04d.ppm' "$folder" "$f")")
        f=$((f + 1))
    done <"$folder/durations"
    img2webp "${arguments[@]}" -o "$out" >/dev/null 2>&1
}

printf '%-34s %12s %12s %12s %7s\n' "work" "before" "render" "peer" "ratio"
for kind in cycle drawing; do
    for scale in 1 4; do
        [[ $kind == drawing && $scale != 1 ]] && continue # a drawing is made at the screen's size
        for seed in 1 3 8; do
            words=(--seed "$seed" --animate "$kind")
            [[ $scale == 1 ]] || words+=(--scale "$scale")
            "$render" "${words[@]}" --gif "$work/a.gif" --webp "$work/a.webp" >/dev/null 2>&1
            gifsicle -O3 "$work/a.gif" -o "$work/peer.gif"
            peer_webp "$work/a.webp" "$work/peer.webp"
            for format in gif webp; do
                old=-
                if [[ -n $before ]]; then
                    "$before" "${words[@]}" "--$format" "$work/b.$format" >/dev/null 2>&1
                    old=$(size_of "$work/b.$format")
                fi
                new=$(size_of "$work/a.$format")
                peer=$(size_of "$work/peer.$format")
                printf '%-34s %12s %12s %12s %7s\n' "$kind $format seed $seed scale $scale" \
                    "$old" "$new" "$peer" "$(ratio "$new" "$peer")"
            done
        done
    done
done

# Seconds (wall, then CPU) and peak memory of one run; `taskset -c 0` keeps it on one core.
measure() {
    /usr/bin/time -f '%e s wall, %U+%S s CPU, %M KB peak' "$@" >/dev/null 2>"$work/time" ||
        fail "$* failed: $(cat "$work/time")"
    tail -n 1 "$work/time"
}

echo
for words in "--size 1920x1200 --gif" "--size 1920x1200 --webp" "--scale 4 --gif" \
    "--scale 16 --gif" "--size 7680x4320 --png"; do
    ext=${words##*--}
    read -ra split <<<"$words"
    for cores in all one; do
        pin=()
        [[ $cores == one ]] && pin=(taskset -c 0)
        echo "seed 3 $words, $cores core(s): $(measure "${pin[@]}" "$render" --seed 3 "${split[@]}" "$work/a.$ext")"
    done
    if [[ -n $before ]]; then
        echo "seed 3 $words, before: $(measure "$before" --seed 3 "${split[@]}" "$work/b.$ext")"
    fi
done
