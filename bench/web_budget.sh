#!/usr/bin/env bash
# The browser build's budgets (bench/web_budget.js): builds the page (make web) unless
# WEB_PAGE names one, installs the test's playwright-core, measures in chromium-headless-shell.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
page=${WEB_PAGE:-}
if [ -z "$page" ]; then
  make -C "$here/.." web >&2
  page="$here/../build/web/src"
fi
(cd "$here/../tests/web" && npm ci --no-audit --no-fund --loglevel=error)
node "$here/web_budget.js" "$page"
