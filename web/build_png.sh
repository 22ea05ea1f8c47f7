#!/usr/bin/env bash
# Builds zlib and libpng for the web with emcc from Debian's source packages, so that the
# page makes its PNG pictures with the same code as render. The result is cached in the
# folder given (lib/ and include/); a second run finds it and does nothing.
set -euo pipefail
out=$(realpath -m "$1")
if [[ -f $out/lib/libpng.a && -f $out/lib/libz.a && -f $out/include/png.h ]]; then
    exit 0
fi
rm -rf "$out"
mkdir -p "$out/src" "$out/lib" "$out/include"
cd "$out/src"
# The newest version that the archives serve: a security update's source may be listed
# before its archive can be reached.
fetch() {
    local version
    for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV | uniq); do
        if apt-get source -qq "$1=$version" >/dev/null 2>&1; then
            return 0
        fi
    done
    echo "cannot fetch the source of $1" >&2
    return 1
}
fetch zlib
fetch libpng1.6
flags=(-O2 -fPIC)

zlib=$(find . -maxdepth 1 -type d -name 'zlib-*' | head -n1)
(
    cd "$zlib"
    objects=()
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
        inftrees trees uncompr zutil; do
        emcc "${flags[@]}" -DHAVE_UNISTD_H -c "$c.c" -o "$c.o"
        objects+=("$c.o")
    done
    emar rcs "$out/lib/libz.a" "${objects[@]}"
    cp zlib.h zconf.h "$out/include/"
)

png=$(find . -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)
(
    cd "$png"
    cp scripts/pnglibconf.h.prebuilt pnglibconf.h
    objects=()
    for c in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
        pngwio pngwrite pngwtran pngwutil; do
        emcc "${flags[@]}" -I"$out/include" -DPNG_ARM_NEON_OPT=0 -DPNG_INTEL_SSE_OPT=0 \
            -c "$c.c" -o "$c.o"
        objects+=("$c.o")
    done
    emar rcs "$out/lib/libpng.a" "${objects[@]}"
    cp png.h pngconf.h pnglibconf.h "$out/include/"
)
rm -rf "$out/src"
