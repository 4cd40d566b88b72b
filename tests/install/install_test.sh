#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere, and plays the
# installed game from there: it must find its levels, art and sound beside itself, with no
# help from the build tree. Also checks what a desktop reads: the entry, the metainfo, the
# icons and the man pages.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
tmp=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "install test: $*" >&2
  exit 1
}

app_id=io.github.orbelle.Orbelle
cmake --install "$build" --prefix "$tmp/prefix" > "$tmp/install.log" ||
  { cat "$tmp/install.log"; fail "cmake --install failed"; }
# Another place than the one installed to: only paths relative to the executable can work.
mv "$tmp/prefix" "$tmp/moved"
root=$tmp/moved
unset ORBELLE_RESOURCES
cd "$tmp"

for f in bin/orbelle bin/orbelle-server share/orbelle/Level1.txt share/orbelle/art/manifest.txt \
  share/orbelle/art/app_icon.png share/orbelle/sound/music.wav \
  share/orbelle-server/content/GameConfig/Vantacrest/levels.txt \
  share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$app_id.svg share/man/man6/orbelle.6 \
  share/man/man1/orbelle-server.1; do
  [ -e "$root/$f" ] || fail "$f is not installed"
done

# Each icon is a PNG of its folder's size (width and height from the IHDR chunk).
for side in 16 22 24 32 48 64 128 256 512; do
  png=$root/share/icons/hicolor/${side}x${side}/apps/$app_id.png
  [ -f "$png" ] || fail "no ${side}x${side} icon"
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$side" ] && [ "$h" = "$side" ] || fail "the ${side}x${side} icon is ${w}x${h}"
done

# Nothing in the installed game points back into the build tree's resources.
build_resources="$build/resources"
if grep -aq "$build_resources" "$root/bin/orbelle"; then
  fail "bin/orbelle names $build_resources"
fi

# The installed game plays from the moved prefix and says where its resources are.
"$root/bin/orbelle" --headless --frames 60 --data-dir "$tmp/data" --screenshot "$tmp/shot.png" \
  > "$tmp/run.log" 2>&1 || { cat "$tmp/run.log"; fail "the installed game did not run"; }
grep -q "built-in resources: $root/share/orbelle\$" "$tmp/run.log" ||
  { cat "$tmp/run.log"; fail "the game did not use $root/share/orbelle"; }
grep -q "data folder: $tmp/data" "$tmp/run.log" || { cat "$tmp/run.log"; fail "no data folder line"; }
[ -s "$tmp/shot.png" ] || fail "no screenshot"
"$root/bin/orbelle" --help > "$tmp/help.txt" || fail "--help failed"
grep -q "$root/share/orbelle" "$tmp/help.txt" || { cat "$tmp/help.txt"; fail "--help names no resources"; }

# The server finds its sample content beside itself too.
"$root/bin/orbelle-server" --sync-port 0 --content-port 0 --data "$tmp/server" \
  > "$tmp/server.log" 2>&1 &
server_pid=$!
served="content $root/(bin/\.\./)?share/orbelle-server/content"
for _ in $(seq 100); do
  grep -Eq "$served" "$tmp/server.log" && break
  sleep 0.1
done
grep -Eq "$served" "$tmp/server.log" ||
  { cat "$tmp/server.log"; fail "the server did not serve its installed content"; }
kill "$server_pid"
wait "$server_pid" || true
server_pid=""

# Without its resources the game says where it looked, in one line, and does not start.
mv "$root/share/orbelle" "$root/share/orbelle.away"
if [ ! -e /usr/share/orbelle ] && [ ! -e /usr/local/share/orbelle ]; then
  if "$root/bin/orbelle" --headless --frames 1 --data-dir "$tmp/data" > "$tmp/missing.log" 2>&1; then
    fail "the game started without its resources"
  fi
  grep -q "$root/share/orbelle" "$tmp/missing.log" ||
    { cat "$tmp/missing.log"; fail "the message does not name the folders searched"; }
  [ "$(wc -l < "$tmp/missing.log")" -eq 1 ] || { cat "$tmp/missing.log"; fail "more than one line"; }
else
  echo "install test: a system-wide install exists; the missing-resources case is not checked"
fi
mv "$root/share/orbelle.away" "$root/share/orbelle"

# What the desktop reads.
desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" ||
  fail "metainfo invalid"
for page in man6/orbelle.6 man1/orbelle-server.1; do
  grep -q '^\.TH ' "$root/share/man/$page" || fail "$page is not a man page"
  if grep -q '@[A-Z_]*@' "$root/share/man/$page"; then fail "$page has an unfilled @VALUE@"; fi
done
if grep -q '@[A-Z_]*@' "$root/share/metainfo/$app_id.metainfo.xml"; then
  fail "the metainfo has an unfilled @VALUE@"
fi
# The screenshots the metainfo shows are the ones committed with the sources.
shots=$(grep -o '<image>[^<]*</image>' "$root/share/metainfo/$app_id.metainfo.xml" |
  sed 's|</image>||; s|.*/||')
[ -n "$shots" ] || fail "the metainfo shows no screenshot"
for shot in $shots; do
  [ -s "$source_dir/docs/screenshots/$shot" ] || fail "docs/screenshots/$shot is missing"
done
echo "install test: installed, moved and played from $root"
