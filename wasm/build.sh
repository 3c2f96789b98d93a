#!/usr/bin/env bash
# Builds the library for JavaScript with Emscripten and lays out the npm
# package gridpoly and the page in OUT (default build-wasm/):
#   OUT/package/         the package, as npm installs it
#   OUT/gridpoly-V.tgz   the package as npm pack makes it
#   OUT/site/            the page with the package beside it, to be served
# No network: the compiler and npm pack work offline.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build-wasm}" && cd "${1:-$root/build-wasm}" && pwd)"
# This Debian's Emscripten runs its optimiser under Node with the system's
# JavaScript libraries (acorn).
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# -fexceptions: the library catches a failed allocation and reports it as
# OUT_OF_MEMORY; without it this Emscripten's throw would end the call in
# JavaScript instead.
emcmake cmake -S "$root" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DGRIDPOLY_WERROR=OFF \
  -DCMAKE_CXX_FLAGS=-fexceptions -DCMAKE_EXE_LINKER_FLAGS=-fexceptions \
  -DGRIDPOLY_BUILD_TESTS=OFF -DGRIDPOLY_BUILD_EXAMPLES=OFF > "$out/configure.log" \
  || { cat "$out/configure.log"; exit 1; }
cmake --build "$out/cmake" --target gridpoly_wasm -j"${GRIDPOLY_JOBS:-6}"

package="$out/package"
rm -rf "$package" && mkdir -p "$package"
cp -R "$root/web/package/." "$package/"
# Packages installed in the source tree for the examples stay out.
find "$package" -name node_modules -prune -exec rm -rf {} +
cp "$out/cmake/wasm/gridpoly_wasm.mjs" "$package/gridpoly_wasm.mjs"
(cd "$out" && npm pack --silent --pack-destination "$out" "$package" > "$out/tarball.txt")

site="$out/site"
rm -rf "$site" && mkdir -p "$site"
cp -R "$root/web/page/." "$site/"
cp -R "$package" "$site/gridpoly"
echo "package: $package"
echo "tarball: $out/$(cat "$out/tarball.txt")"
echo "page:    $site/index.html"
