#!/usr/bin/env bash
# The browser test: npm installs playwright-core as package-lock.json pins it (nothing else is
# downloaded), then Node's test runner drives Debian's chromium-headless-shell against the page
# in PAGE_DIR (index.html, orbelle.js, .wasm, .data).
#
#   tests/web/run.sh PAGE_DIR
set -euo pipefail

page=$(cd "${1:?usage: run.sh PAGE_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
npm ci --no-audit --no-fund --loglevel=error
ORBELLE_WEB="$page" node --test "$here"
