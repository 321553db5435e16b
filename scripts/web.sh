#!/usr/bin/env bash
# Builds the web version into build-web/: klovet.js (with klovet.wasm), the
# command line under node on the real file system, and the page with its
# module klovet-web.js (with klovet-web.wasm). On Debian it first installs
# emscripten, and node and npm where they are missing (see packages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
web_packages=(emscripten)
command -v node >/dev/null || web_packages+=(nodejs)
command -v npm >/dev/null || web_packages+=(npm)
install_missing "${web_packages[@]}"
# emscripten's optimizer loads acorn from Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)" >/dev/null

# The page's own files, and the pinned xterm.js from its lock file.
page=(index.html page.js worker.js style.css zip.js)
for file in "${page[@]}"; do
  if [ ! -f "web/$file" ]; then
    echo "web/$file is not there yet: the page is not copied; node build-web/klovet.js works"
    exit 0
  fi
done
# Installed again only when the lock file is newer than what it installed.
xterm=web/node_modules/@xterm/xterm
if [ -f web/package-lock.json ] &&
  { [ ! -f "$xterm/package.json" ] || [ web/package-lock.json -nt "$xterm/package.json" ]; }; then
  npm ci --prefix web --no-audit --no-fund >/dev/null
fi
cp "${page[@]/#/web/}" "$xterm/lib/xterm.js" "$xterm/css/xterm.css" build-web/
echo "the page is build-web/index.html; serve it with: python3 -m http.server -d build-web"
