#!/usr/bin/env bash
# Builds SDL2, libpng, Highway and GoogleTest for 64-bit Windows, as static libraries, from
# Debian's source packages, into build/windows-libs/prefix. A finished build is kept:
# the stamp names the source versions and this script, and a second run with the same
# stamp does nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/build/windows-libs"
prefix="$out/prefix"
toolchain="$root/tools/windows/toolchain.cmake"
jobs="$(nproc)"

# The main suite's versions: the security suite's newest source is not always on the
# mirror.
sources=(libsdl2/bookworm libpng1.6/bookworm highway/bookworm googletest/bookworm)

stamp="$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"
for s in "${sources[@]}"; do
    stamp+=" $(apt-cache showsrc "${s%/*}" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)"
done
if [[ -f $prefix/stamp && "$(cat "$prefix/stamp")" == "$stamp" ]]; then
    echo "Windows libraries: reusing $prefix"
    exit 0
fi

rm -rf "$out"
mkdir -p "$out/src" "$prefix"
cd "$out/src"
apt-get source -qq "${sources[@]}" >/dev/null 2>&1 || apt-get source "${sources[@]}"

common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -Wno-dev)
build() { # source folder, then its options
    local src="$1"
    shift
    cmake -S "$src" -B "$out/build-$(basename "$src")" "${common[@]}" "$@" >/dev/null
    cmake --build "$out/build-$(basename "$src")" -j"$jobs" >/dev/null
    cmake --install "$out/build-$(basename "$src")" >/dev/null
}

zlib=(-DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include)
echo "Windows libraries: libpng"
build "$(echo libpng1.6-*/)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    "${zlib[@]}"
echo "Windows libraries: Highway"
build "$(echo highway-*/)" -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF \
    -DBUILD_TESTING=OFF
echo "Windows libraries: GoogleTest"
build "$(echo googletest-*/)" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
# Only what the window needs: video, events, timers and threads.
echo "Windows libraries: SDL2"
build "$(echo libsdl2-*/)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF \
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF

# The licences of what the programs link in, for the zip.
mkdir -p "$prefix/licences"
cp libsdl2-*/LICENSE.txt "$prefix/licences/SDL2.txt"
cp libpng1.6-*/LICENSE "$prefix/licences/libpng.txt"
cp highway-*/LICENSE "$prefix/licences/Highway.txt"
cp /usr/share/doc/libz-mingw-w64/copyright "$prefix/licences/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licences/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licences/gcc-runtime.txt"

rm -rf "$out/src" "$out"/build-*
echo "$stamp" >"$prefix/stamp"
