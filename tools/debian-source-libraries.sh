# Static libraries built from Debian's source packages for a machine other than this one (the
# web's emcc, Windows' mingw-w64). Sourced by the build scripts, which name the target once and
# then each library in one line:
#
#   source tools/debian-source-libraries.sh
#   sources_target build/web-deps emscripten           # prefix, then emscripten or a toolchain
#   source_library zlib autotools --static             # package[/suite], how to build, options
#
# A package without a suite is taken at the newest version that the archives serve; with one
# (libpng1.6/bookworm), at that suite's. The fetched sources are kept in build/debian-sources,
# which both targets share. Each library leaves a stamp in the prefix naming what it was built
# from and how; a later call with the same stamp does nothing.
#
# How to build:
#   cmake [options]      CMake with the target's toolchain, Release, static
#   autotools [options]  ./configure --prefix (and --host) under the target's compilers
#   files name headers   the C files that follow compiled into lib<name>.a, the headers (one
#                        word, spaces between) copied into include/: for sources with neither

sources_rules="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
sources_cache="$(cd "$(dirname "$sources_rules")/.." && pwd)/build/debian-sources"

# The prefix the libraries are installed into, and the compilers: "emscripten", or a CMake
# toolchain file whose C compiler is a GNU cross compiler (x86_64-w64-mingw32-gcc-posix).
sources_target() {
    sources_prefix=$(realpath -m "$1")
    sources_toolchain=$2
    sources_wrap=()
    sources_host=
    mkdir -p "$sources_prefix/lib" "$sources_prefix/include" "$sources_prefix/stamps" "$sources_cache"
    if [[ $sources_toolchain == emscripten ]]; then
        sources_toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
        sources_wrap=(emconfigure)
        sources_host=wasm32-unknown-emscripten
        sources_cc=emcc
        sources_ar=emar
        # emcc's linker needs Debian's acorn where the node on the PATH is another.
        export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    else
        local probe
        probe=$(mktemp --suffix=.cmake "$sources_prefix/compiler.XXXXXX")
        printf 'include(%s)\nmessage("${CMAKE_C_COMPILER}")\n' "$sources_toolchain" >"$probe"
        sources_cc=$(cmake -P "$probe" 2>&1)
        rm -f "$probe"
        sources_host=$("$sources_cc" -dumpmachine)
        sources_ar=$sources_host-ar
    fi
}

# package[/suite], then cmake, autotools or files and their options.
source_library() {
    local wanted=$1 package=${1%%/*}
    local stamp
    stamp="$(printf '%q ' "$@") $(cat "$sources_rules" "$sources_toolchain" | sha256sum | cut -c1-16)"
    stamp+=" $(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tr '\n' ' ')"
    if [[ -f $sources_prefix/stamps/$package && "$(cat "$sources_prefix/stamps/$package")" == "$stamp" ]]; then
        return 0
    fi
    echo "Building $package for $(basename "$sources_prefix")"
    local dsc work
    dsc=$(fetch_source "$wanted")
    work=$(mktemp -d "$sources_prefix/build-$package.XXXXXX")
    sources_log=$work/log
    quietly dpkg-source -x "$dsc" "$work/source"
    shift
    local how=$1
    shift
    "build_with_$how" "$work/source" "$work/build" "$@"
    rm -rf "$work"
    echo "$stamp" >"$sources_prefix/stamps/$package"
}

# package[/suite], a file at the top of its upstream source, and where to copy it.
source_licence() {
    [[ -f $3 ]] && return 0
    local dsc tarball
    dsc=$(fetch_source "$1")
    tarball=$(sed -n '/^Files:/,/^[^ ]/s/^ .* \([^ ]*\.orig\.tar\.[a-z0-9]*\)$/\1/p' "$dsc")
    tar -xOf "$(dirname "$dsc")/$tarball" --wildcards --no-wildcards-match-slash "*/$2" >"$3"
}

# Runs a step with its output kept in the log, shown only when the step fails.
quietly() {
    if ! "$@" >>"$sources_log" 2>&1; then
        tail -n 40 "$sources_log" >&2
        echo "failed: $*" >&2
        return 1
    fi
}

# The source's .dsc in the cache, fetched unless it is there already. Without a suite, the
# newest version that can be fetched: a security update's source may be listed before its
# archive can be reached.
fetch_source() {
    local wanted=$1 package=${1%%/*} version dsc
    local folder="$sources_cache/$package"
    mkdir -p "$folder"
    if [[ $wanted == */* ]]; then
        dsc=$folder/$(apt-get source --print-uris -qq "$wanted" | awk '$2 ~ /\.dsc$/ { print $2 }')
        if [[ -f $dsc ]] || (cd "$folder" && apt-get source -qq --download-only "$wanted" >/dev/null 2>&1); then
            echo "$dsc"
            return 0
        fi
    else
        for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
            dsc="$folder/${package}_${version#*:}.dsc"
            if [[ -f $dsc ]] ||
                (cd "$folder" && apt-get source -qq --download-only "$package=$version" >/dev/null 2>&1); then
                echo "$dsc"
                return 0
            fi
        done
    fi
    echo "cannot fetch the source of $wanted" >&2
    return 1
}

build_with_cmake() {
    local src=$1 build=$2
    shift 2
    local generator=()
    if command -v ninja >/dev/null; then generator=(-G Ninja); fi
    quietly cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE="$sources_toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sources_prefix" \
        -DBUILD_SHARED_LIBS=OFF -Wno-dev "$@"
    quietly cmake --build "$build" -j"$(nproc)"
    quietly cmake --install "$build"
}

build_with_autotools() {
    local src=$1
    shift 2
    # A hand-written configure (zlib's) takes the compiler from CC alone.
    local host=()
    if grep -q 'Generated by GNU Autoconf' "$src/configure"; then host=(--host="$sources_host"); fi
    cd "$src"
    CC=$sources_cc AR=$sources_ar CPPFLAGS="-I$sources_prefix/include" LDFLAGS="-L$sources_prefix/lib" \
        quietly "${sources_wrap[@]}" ./configure --prefix="$sources_prefix" "${host[@]}" "$@"
    quietly make -j"$(nproc)" install
    cd - >/dev/null
}

# Options before the name are the compiler's.
build_with_files() {
    local src=$1 flags=()
    shift 2
    while [[ $1 == -* ]]; do
        flags+=("$1")
        shift
    done
    local name=$1 headers=$2
    shift 2
    cd "$src"
    local objects=() c
    for c in "$@"; do
        quietly "$sources_cc" "${flags[@]}" -I"$sources_prefix/include" -c "$c" -o "${c%.c}.o"
        objects+=("${c%.c}.o")
    done
    rm -f "$sources_prefix/lib/lib$name.a"
    quietly "$sources_ar" rcs "$sources_prefix/lib/lib$name.a" "${objects[@]}"
    cp $headers "$sources_prefix/include/"
    cd - >/dev/null
}
