#!/bin/bash
# The page in headless Chromium against the Linux build:
#   bash tests/web/page.sh [LINUX_KLOVET]      (default build/klovet)
# serves build-web/ (made by scripts/web.sh) on 127.0.0.1, drops files on the
# page, compares its screen, counts and downloads with the Linux build's run,
# and writes the screenshot to build-web/web.png (KLOVET_SHOT=docs/web.png
# redraws the documentation's, which shows the day of its run, so a test run
# leaves the checkout as it was). KLOVET_BENCH=BYTES (e.g. 20000000) also
# times the bench corpus of that size in the page against the Linux build.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(realpath "${1:-$repo/build/klovet}")
site=${KLOVET_SITE:-$repo/build-web}
[ -x "$linux" ] || { echo "no Linux klovet at $linux" >&2; exit 1; }
[ -f "$site/index.html" ] && [ -f "$site/klovet-web.js" ] ||
  { echo "no page in $site: run bash scripts/web.sh" >&2; exit 1; }

# shellcheck source=../../scripts/packages.sh
. "$repo/scripts/packages.sh"
install_missing chromium
command -v node >/dev/null && command -v npm >/dev/null || install_missing nodejs npm
[ -d "$repo/web/node_modules/puppeteer-core" ] || npm ci --prefix "$repo/web" --no-audit --no-fund >/dev/null

tmp=$(mktemp -d)
server=
cleanup() { [ -z "$server" ] || kill "$server" 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

if [ -n "${KLOVET_BENCH:-}" ]; then
  bash "$repo/bench/make_corpus" "$KLOVET_BENCH" >"$tmp/corpus.bas"
  export KLOVET_BENCH=$tmp/corpus.bas
fi

# A free port: the kernel picks one, the server takes it right after.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 "$port" -d "$site" >"$tmp/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
  sleep 0.1
done

mkdir -p "$tmp/work"
NODE_PATH="$repo/web/node_modules" KLOVET_URL="http://127.0.0.1:$port/" KLOVET_LINUX="$linux" \
  KLOVET_SITE="$site" KLOVET_SHOT="$(realpath -m "${KLOVET_SHOT:-$site/web.png}")" KLOVET_TMP="$tmp/work" \
  node "$repo/tests/web/page.test.js"
