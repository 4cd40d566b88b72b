#!/usr/bin/env bash
# Installs the Debian packages Orbelle needs to build, run and test.
# Idempotent: only packages that are missing are installed. With --web, also what the browser
# build and its tests need (make web, make web-run, the browser test).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config make clang-format
  libsdl2-dev libx11-dev libsdl2-image-dev libsndfile1-dev libpulse-dev libwebp-dev libgif-dev libpng-dev
  libcurl4-openssl-dev libsqlite3-dev libpugixml-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libfreetype-dev libpixman-1-dev fonts-dejavu-core
  libcpp-httplib-dev libmicrohttpd-dev libpq-dev libssl-dev postgresql
  clang libclang-rt-14-dev
  xvfb xauth x11-utils pulseaudio
  desktop-file-utils appstream
  libglib2.0-0 gsettings-desktop-schemas
  python3
)
if [ "${1:-}" = "--web" ]; then
  # autotools-dev: a config.sub that knows wasm32, for the libraries' own configure scripts.
  PACKAGES+=(emscripten nodejs chromium-headless-shell autotools-dev dpkg-dev)
  # A Node.js that brings its own npm (NodeSource's) conflicts with Debian's npm package.
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
