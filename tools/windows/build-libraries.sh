#!/usr/bin/env bash
# Builds SDL2, libpng, giflib, libwebp, Highway and GoogleTest for 64-bit Windows, as static libraries, from
# Debian's source packages, into build/windows-libs/prefix. A finished library is kept: a
# second run with the same sources and rules does nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
prefix="$root/build/windows-libs/prefix"
source "$root/tools/debian-source-libraries.sh"
sources_target "$prefix" "$root/tools/windows/toolchain.cmake"

# The main suite's versions: the security suite's newest source is not always on the
# mirror.
zlib=(-DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include)
source_library libpng1.6/bookworm cmake -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF "${zlib[@]}"
source_library highway/bookworm cmake -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF \
    -DHWY_ENABLE_CONTRIB=OFF -DBUILD_TESTING=OFF
# render's animations: giflib has no build system of its own beyond a Makefile for Unix.
source_library giflib/bookworm files gif gif_lib.h dgif_lib.c egif_lib.c gifalloc.c gif_err.c \
    gif_hash.c openbsd-reallocarray.c
source_library libwebp/bookworm cmake -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
    -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
    -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_LIBWEBPMUX=ON
source_library googletest/bookworm cmake -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
# Only what the window needs: video, events, timers and threads.
source_library libsdl2/bookworm cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL2_DISABLE_SDL2MAIN=OFF -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
    -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF

# The licences of what the programs link in, for the zip.
mkdir -p "$prefix/licences"
source_licence libsdl2/bookworm LICENSE.txt "$prefix/licences/SDL2.txt"
source_licence libpng1.6/bookworm LICENSE "$prefix/licences/libpng.txt"
source_licence highway/bookworm LICENSE "$prefix/licences/Highway.txt"
source_licence giflib/bookworm COPYING "$prefix/licences/giflib.txt"
source_licence libwebp/bookworm COPYING "$prefix/licences/libwebp.txt"
source_licence libwebp/bookworm PATENTS "$prefix/licences/libwebp-PATENTS.txt"
cp /usr/share/doc/libz-mingw-w64/copyright "$prefix/licences/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licences/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licences/gcc-runtime.txt"
