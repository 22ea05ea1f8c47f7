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
