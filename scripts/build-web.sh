#!/usr/bin/env bash
# Builds the game for the browser into BUILD_DIR/src (index.html, orbelle.js, orbelle.wasm,
# orbelle.data) with Debian's emscripten, from the C libraries scripts/build-web-libs.sh builds
# once and the resources a native build made (the art generator runs on this machine). The page
# ships its sounds as Ogg Vorbis (the desktop's are WAV): the native build's art generator writes
# them into a copy of its resources, BUILD_DIR/resources, which is what the page packs.
#
#   scripts/build-web.sh BUILD_DIR RESOURCES_DIR [ARTGEN]   (ARTGEN: RESOURCES_DIR/../tools/artgen/artgen)
set -euo pipefail

build=${1:?usage: build-web.sh BUILD_DIR RESOURCES_DIR}
resources=${2:?usage: build-web.sh BUILD_DIR RESOURCES_DIR}
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$resources" ] || { echo "build-web: no resources at $resources" >&2; exit 1; }
resources=$(cd "$resources" && pwd)
artgen=${3:-$resources/../tools/artgen/artgen}
[ -x "$artgen" ] || { echo "build-web: no art generator at $artgen" >&2; exit 1; }

mkdir -p "$build"
rm -rf "$build/resources"
cp -a "$resources" "$build/resources"
rm -rf "$build/resources/sound"
"$artgen" --out "$build/resources" --sound ogg
resources=$build/resources

prefix=$(bash "$here/build-web-libs.sh" | tail -1)
# emscripten's JS optimiser needs Debian's shared Node modules; emcmake reads pkg-config's path
# from EM_PKG_CONFIG_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs:/usr/lib/nodejs}"
export EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# A build folder configured against another library prefix (an older recipe's) would go on
# linking that one: CMake keeps what pkg-config found. It starts afresh instead.
if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$build/.web-libs" 2>/dev/null)" != "$prefix" ]; then
  echo "build-web: the libraries are now in $prefix; configuring $build afresh" >&2
  rm -f "$build/CMakeCache.txt"
fi
emcmake cmake -S "$here/.." -B "$build" -DCMAKE_BUILD_TYPE=${ORBELLE_WEB_BUILD_TYPE:-MinSizeRel} \
  -DORBELLE_WEB_RESOURCES="$resources" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" >"$build.configure.log" 2>&1 ||
  { tail -30 "$build.configure.log" >&2; exit 1; }
echo "$prefix" >"$build/.web-libs"
cmake --build "$build" -j "${JOBS:-6}"
ls -l "$build/src/index.html" "$build/src/orbelle.js" "$build/src/orbelle.wasm" \
  "$build/src/orbelle.data" >&2
