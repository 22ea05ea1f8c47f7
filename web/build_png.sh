#!/usr/bin/env bash
# Builds zlib, libpng and giflib for the web with emcc from Debian's source packages, so that
# the page makes its PNG and GIF pictures with the same code as render. The result is kept in
# the folder given (lib/ and include/); a second run finds it and does nothing.
set -euo pipefail
source "$(dirname "$0")/../tools/debian-source-libraries.sh"
sources_target "$1" emscripten
source_library zlib autotools --static
source_library libpng1.6 autotools --disable-shared --enable-static --disable-hardware-optimizations
source_library giflib/bookworm files gif gif_lib.h dgif_lib.c egif_lib.c gifalloc.c gif_err.c \
    gif_hash.c openbsd-reallocarray.c

# The licences of what the page's module carries inside it, served beside it.
mkdir -p "$1/licences"
source_licence libpng1.6 LICENSE "$1/licences/libpng.txt"
source_licence giflib/bookworm COPYING "$1/licences/giflib.txt"
cp /usr/share/doc/zlib1g/copyright "$1/licences/zlib.txt"
