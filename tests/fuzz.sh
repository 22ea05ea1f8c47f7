#!/usr/bin/env bash
# Builds the libFuzzer targets with the `fuzz` preset (clang) and runs each of them for a
# bounded time (FUZZ_SECONDS, 20 by default). Any crash, hang, sanitizer report or failed
# check makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
targets=(fuzz_number_conversion fuzz_real_conversion fuzz_line_editor fuzz_picture_pair
         fuzz_terminal_keys fuzz_render_options)
# The longest input of each target: a few hundred bytes, or for the picture pair a whole
# saved pair (a palette file of 777 bytes and a pixel file of 64007) and a little more.
declare -A longest=([fuzz_picture_pair]=66000)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for target in "${targets[@]}"; do
    echo "== $target (${seconds} s)"
    corpus="$work/$target"
    mkdir -p "$corpus"
    if [[ -d fuzz/seeds/$target ]]; then
        cp fuzz/seeds/"$target"/* "$corpus"/
    fi
    # A target that writes files makes its folder in TMPDIR, here inside the run's own.
    TMPDIR="$work" ./build/fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=5 \
        -rss_limit_mb=2048 -max_len="${longest[$target]:-400}" -print_final_stats=1 \
        -artifact_prefix="$work/" "$corpus" 2>"$work/log" || {
        tail -n 60 "$work/log"
        echo "$target failed; the input that failed is kept in build/fuzz/"
        cp "$work"/crash-* "$work"/timeout-* "$work"/oom-* build/fuzz/ 2>/dev/null || true
        exit 1
    }
    grep -E "stat::number_of_executed_units|Done" "$work/log" | head -n 2
done
