#!/usr/bin/env bash
# Builds the C libraries the browser build links, with Debian's emscripten, from Debian's own
# source packages of this suite. Emscripten's ports would download at build time, and Debian's
# package freezes their cache, so they cannot be used.
#
# The sources come through apt with a private list and state folder (no change to the
# machine's apt configuration, no root needed). Everything is installed into one prefix keyed
# by the source versions, ~/.cache/orbelle/web-<key> (ORBELLE_WEB_CACHE moves the parent), and
# reused by every later build. Prints the prefix on its last line.
#
# The libraries build side by side, each as soon as the ones it needs are in (GNU make orders
# them and shares its JOBS job slots with every library's own make), and only their libraries
# and headers: no programs, tests, examples or documentation.
set -euo pipefail

CACHE_ROOT="${ORBELLE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orbelle}"
SUITE="${ORBELLE_WEB_SUITE:-bookworm}"
# Job slots for all the libraries together.
JOBS="${JOBS:-8}"
SOURCES=(libsdl2 libsdl2-image zlib libpng1.6 giflib libwebp libogg libvorbis flac opus libsndfile
  pixman freetype cairo sqlite3 pugixml)

log() { echo "build-web-libs: $*" >&2; }
SELF="$(readlink -f "$0")"

# With a step's name the script builds that one library, for the steps' make below, which
# hands it the prefix and its key.
STEP="${1:-}"
if [ -n "$STEP" ]; then
  PREFIX="${WEB_LIBS_PREFIX:?}" KEY="${WEB_LIBS_KEY:?}"
else
  APT_DIR="$CACHE_ROOT/apt"
  mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
  cat >"$APT_DIR/sources.list" <<EOF
deb-src http://deb.debian.org/debian $SUITE main
deb-src http://deb.debian.org/debian-security $SUITE-security main
EOF
  APT_OPTS=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache" -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=$(id -un)")

  version_of() {
    apt-cache "${APT_OPTS[@]}" showsrc --only-source "$1" 2>/dev/null |
      awk '/^Version:/ { print $2 }' | sort -V | tail -1
  }

  # The source lists are read again only when the versions are unknown or a day old.
  if [ -z "$(find "$APT_DIR/lists" -name '*Sources*' -mtime -1 2>/dev/null | head -1)" ]; then
    log "reading the $SUITE source lists"
    apt-get "${APT_OPTS[@]}" -qq update >&2
  fi

  KEY_TEXT="emscripten $(emcc --version | sed -n 1p)"
  for s in "${SOURCES[@]}"; do
    v="$(version_of "$s")"
    [ -n "$v" ] || { log "no source package $s in $SUITE"; exit 1; }
    KEY_TEXT+=" $s=$v"
  done
  # Raise this when the recipe below changes what it builds.
  RECIPE=3
  KEY_TEXT+=" recipe=$RECIPE"
  KEY="$(printf '%s' "$KEY_TEXT" | sha256sum | cut -c1-16)"
  PREFIX="$CACHE_ROOT/web-$KEY"

  if [ -f "$PREFIX/.complete" ]; then
    echo "$PREFIX"
    exit 0
  fi
fi

# A build cut short goes on from the libraries it finished.
WORK="$CACHE_ROOT/work-$KEY"
mkdir -p "$WORK" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
cd "$WORK"

export PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig" PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig"
# emconfigure and emcmake take the search path from here.
export EM_PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
export CFLAGS="-O2" CXXFLAGS="-O2" CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib"
# emscripten's JS optimiser needs Debian's shared Node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs:/usr/lib/nodejs}"

unpack() { # source package -> its unpacked folder
  local s="$1" dir
  local dsc
  dsc="$(ls "${s}"_*.dsc 2>/dev/null | head -1 || true)"
  dir="$WORK/src-$s"
  rm -rf "$dir"
  if [ -n "$dsc" ] && dpkg-source --no-check -x "$dsc" "$dir" >/dev/null 2>&1; then
    echo "$dir"
    return
  fi
  # A package whose Debian diff is missing from the mirror: its original tarball as it is.
  local orig
  orig="$(ls "${s}"_*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | grep -v -- '-[a-z0-9]*\.tar' | head -1 || true)"
  [ -n "$orig" ] || { log "cannot fetch the source of $s"; exit 1; }
  mkdir -p "$dir"
  tar -xf "$orig" -C "$dir" --strip-components=1
  echo "$dir"
}

cmake_lib() { # folder, cmake options...
  local dir="$1"
  shift
  # Configuring runs makes of its own, through emscripten's Python, which closes the job
  # slots' pipe: they must not look for it.
  env -u MAKEFLAGS -u MFLAGS emcmake cmake -G "Unix Makefiles" -S "$dir" -B "$dir/_build" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" "$@" >"$dir/_cmake.log" 2>&1 ||
    { tail -30 "$dir/_cmake.log" >&2; exit 1; }
  # Plain make without -j takes its job slots from the steps' make (emmake would close the
  # slots' pipe, and the toolchain is in the Makefiles already).
  make -C "$dir/_build" >"$dir/_build.log" 2>&1 || { tail -30 "$dir/_build.log" >&2; exit 1; }
  make -C "$dir/_build" install >/dev/null
}

# Patched trees have newer configure.ac than configure: make must not run autotools again.
MAKE_ARGS=(ACLOCAL=: AUTOCONF=: AUTOMAKE=: AUTOHEADER=:)

autotools_lib() { # folder, configure options...
  local dir="$1"
  shift
  # Older trees' config.sub predates wasm32: Debian's autotools-dev has one that knows it.
  find "$dir" -name config.sub -exec cp /usr/share/misc/config.sub {} \;
  find "$dir" -name config.guess -exec cp /usr/share/misc/config.guess {} \;
  (cd "$dir" && env -u MAKEFLAGS -u MFLAGS emconfigure ./configure --prefix="$PREFIX" \
    --host=wasm32-unknown-emscripten --disable-shared --enable-static \
    --disable-dependency-tracking "$@" >_configure.log 2>&1) ||
    { tail -30 "$dir/config.log" >&2; exit 1; }
  # MAKE_DIRS: only these subfolders (a library's tests and programs can need threads).
  local sub
  for sub in ${MAKE_DIRS:-.}; do
    (cd "$dir/$sub" && make "${MAKE_ARGS[@]}" >>"$dir/_build.log" 2>&1 &&
      make install "${MAKE_ARGS[@]}" >/dev/null) || { tail -30 "$dir/_build.log" >&2; exit 1; }
  done
  [ "${MAKE_DIRS:-.}" = . ] || (cd "$dir" && make install-pkgconfigDATA >/dev/null 2>&1 || true)
}

build_zlib() {
  # Debian's tarball lacks what its CMake build needs: compile the sources directly.
  local d
  d="$(unpack zlib)"
  # HAVE_UNISTD_H: the gz* files need read, write and lseek declared.
  (cd "$d" && for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
    inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$f.c" -o "$f.o" || exit 1
  done && emar rcs "$PREFIX/lib/libz.a" ./*.o && cp zlib.h zconf.h "$PREFIX/include/")
  local v
  v="$(sed -n 's/#define ZLIB_VERSION "\(.*\)"/\1/p' "$d/zlib.h")"
  cat >"$PREFIX/lib/pkgconfig/zlib.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: $v
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
}

build_sdl2() {
  local d
  d="$(unpack libsdl2)"
  # Its ~300 checks compile without linking (a link runs emscripten's whole JavaScript back
  # end), which gives the same SDL_config.h in far less time. The two checks that only a link
  # can answer get the answers a linking run finds: no separate libiconv (iconv is in libc),
  # and no --no-undefined for a static library.
  cmake_lib "$d" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DHAVE_LIBICONV=0 -DHAVE_NO_UNDEFINED=0
}

build_sdl2_image() {
  local d
  d="$(unpack libsdl2-image)"
  cmake_lib "$d" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_BMP=ON
  # Its CMake build writes no pkg-config file when it is static.
  [ -f "$PREFIX/lib/pkgconfig/SDL2_image.pc" ] || cat >"$PREFIX/lib/pkgconfig/SDL2_image.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SDL2_image
Description: image loading library for SDL
Version: 2.6.3
Requires: sdl2
Libs: -L\${libdir} -lSDL2_image
Cflags: -I\${includedir}/SDL2
EOF
}

build_libpng() {
  local d
  d="$(unpack libpng1.6)"
  cmake_lib "$d" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}

build_giflib() {
  local d
  d="$(unpack giflib)"
  (cd "$d" && for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray \
    quantize; do emcc -O2 -c "$f.c" -o "$f.o" || exit 1; done &&
    emar rcs "$PREFIX/lib/libgif.a" ./*.o && cp gif_lib.h "$PREFIX/include/")
}

build_libwebp() {
  local d
  d="$(unpack libwebp)"
  cmake_lib "$d" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
    -DWEBP_ENABLE_SIMD=OFF -DWEBP_USE_THREAD=OFF
}

build_libogg() {
  local d
  d="$(unpack libogg)"
  MAKE_DIRS="src include" autotools_lib "$d"
}

build_libvorbis() {
  local d
  d="$(unpack libvorbis)"
  MAKE_DIRS="lib include" autotools_lib "$d" --disable-docs --disable-examples --disable-oggtest
}

# libsndfile takes the Xiph codecs all together or none; the game reads Ogg Vorbis.
build_flac() {
  local d
  d="$(unpack flac)"
  cmake_lib "$d" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF \
    -DWITH_FORTIFY_SOURCE=OFF -DWITH_ASM=OFF -DWITH_AVX=OFF -DWITH_OGG=ON
}

build_opus() {
  local d
  d="$(unpack opus)"
  autotools_lib "$d" --disable-extra-programs --disable-doc --disable-intrinsics \
    --disable-stack-protector --disable-rtcd
}

build_libsndfile() {
  local d
  d="$(unpack libsndfile)"
  cmake_lib "$d" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Speex=ON -DCMAKE_DISABLE_FIND_PACKAGE_ALSA=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON
}

build_pixman() {
  local d
  d="$(unpack pixman)"
  MAKE_DIRS=pixman autotools_lib "$d" --disable-gtk --disable-libpng --disable-openmp --disable-mmx \
    --disable-sse2 --disable-ssse3 --disable-vmx --disable-arm-simd --disable-arm-neon \
    --disable-arm-iwmmxt --disable-mips-dspr2 --disable-gcc-inline-asm --disable-timers \
    --disable-loongson-mmi
}

build_freetype() {
  local d
  d="$(unpack freetype)"
  cmake_lib "$d" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}

build_cairo() {
  local d
  d="$(unpack cairo)"
  # Only the library: its tests, boilerplate and tools need more than the page has.
  CFLAGS="$CFLAGS -DCAIRO_NO_MUTEX=1" ax_cv_c_float_words_bigendian=no MAKE_DIRS=src \
    autotools_lib "$d" --disable-xlib --disable-xcb --disable-xlib-xrender --disable-gl \
    --disable-glesv2 --disable-egl --disable-glx --disable-quartz --disable-win32 \
    --disable-script --disable-ps --disable-pdf --disable-svg --disable-interpreter \
    --disable-trace --disable-gobject --disable-full-testing --disable-fc --enable-ft \
    --enable-png --disable-valgrind --disable-symbol-lookup --without-x \
    --disable-dependency-tracking --disable-maintainer-mode
}

build_sqlite() {
  local d
  d="$(unpack sqlite3)"
  # The amalgamation, single-threaded (the page has one thread).
  if [ ! -f "$d/sqlite3.c" ]; then
    (cd "$d" && ./configure >/dev/null 2>&1 && make sqlite3.c >/dev/null 2>&1)
  fi
  (cd "$d" && emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION=1 -c sqlite3.c \
    -o sqlite3.o && emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o &&
    cp sqlite3.h sqlite3ext.h "$PREFIX/include/")
  cat >"$PREFIX/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SQLite
Description: SQL database engine
Version: $(sed -n 's/#define SQLITE_VERSION *"\(.*\)"/\1/p' "$d/sqlite3.h")
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
}

build_pugixml() {
  local d
  d="$(unpack pugixml)"
  cmake_lib "$d" -DPUGIXML_BUILD_TESTS=OFF
}

# One library, as a step of the make below: its own log, and a mark once it is in.
if [ -n "$STEP" ]; then
  started=$(date +%s)
  log "$STEP"
  # Called plainly (set -e holds inside it); on a failure the log's end goes to the caller.
  # A descriptor of bash's choosing: a fixed one (3) may be the job slots' pipe that make hands
  # down, and every make below it then fails to read it.
  exec {caller_err}>&2
  trap 'rc=$?; [ $rc = 0 ] || { log "$STEP failed:"; tail -40 "$WORK/log-$STEP.txt" >&"$caller_err"; }' EXIT
  "build_$STEP" >"$WORK/log-$STEP.txt" 2>&1
  trap - EXIT
  touch "$WORK/.done-$STEP"
  log "$STEP in $(($(date +%s) - started)) s"
  exit 0
fi

log "building into $PREFIX ($KEY_TEXT)"
# Every source in one go, before the steps start.
apt-get "${APT_OPTS[@]}" -qq source --download-only "${SOURCES[@]}" >&2 2>/dev/null || true

# Each library after those it needs (order-only: the marks' times mean nothing).
cat >"$WORK/steps.mk" <<EOF
STEPS := zlib sdl2 sdl2_image libpng giflib libwebp libogg libvorbis flac opus libsndfile \
  pixman freetype cairo sqlite pugixml
all: \$(STEPS:%=.done-%)
.done-%:
	+@bash "$SELF" \$*
.done-sdl2_image: | .done-sdl2
.done-libpng: | .done-zlib
.done-libvorbis: | .done-libogg
.done-flac: | .done-libogg
.done-libsndfile: | .done-libogg .done-libvorbis .done-flac .done-opus
.done-freetype: | .done-zlib
.done-cairo: | .done-zlib .done-libpng .done-pixman .done-freetype
EOF
WEB_LIBS_PREFIX="$PREFIX" WEB_LIBS_KEY="$KEY" make -C "$WORK" -f steps.mk -j "$JOBS" \
  --no-print-directory ||
  { log "failed; the next run goes on from the libraries that are in"; exit 1; }

# nlohmann-json is headers only: Debian's own headers serve.
cp -r /usr/include/nlohmann "$PREFIX/include/"
printf '%s\n' "$KEY_TEXT" >"$PREFIX/.complete"
# The sources and build trees (tens of thousands of files) are deleted behind the caller's back:
# that alone took 40 s on a busy machine.
gone="$(mktemp -d "$CACHE_ROOT/gone.XXXXXX")"
mv "$WORK" "$gone/" && { rm -rf "$gone" >/dev/null 2>&1 </dev/null & }
log "done"
echo "$PREFIX"
