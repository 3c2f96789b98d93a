#!/usr/bin/env bash
# The JavaScript tests as CTest runs them; status 77 (a skip) with the reason
# when a tool they need is missing.
#   run.sh build   OUT          builds the package and the page into OUT
#   run.sh test    OUT FILE     runs FILE under node --test against OUT
#   run.sh tarball OUT GRIDPOLY installs OUT's tarball in a scratch folder
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
step="$1" out="$2"
skip() { echo "SKIP: $*"; exit 77; }
command -v node > /dev/null || skip "node is not installed (Debian nodejs)"
case "$step" in
  build)
    command -v emcmake > /dev/null || skip "emcc is not installed (Debian emscripten)"
    exec "$here/../../wasm/build.sh" "$out" ;;
  test)
    [ -f "$out/package/gridpoly_wasm.mjs" ] || skip "the package was not built (no emcc)"
    if [ "$(basename "$3")" = page.test.mjs ]; then
      [ -x /usr/bin/chromium ] || skip "Chromium is not installed (Debian chromium)"
    fi
    exec node --test "$3" ;;
  tarball)
    gridpoly="$3"
    tarball="$out/$(cat "$out/tarball.txt" 2>/dev/null)"
    [ -f "$tarball" ] || skip "the package was not built (no emcc)"
    scratch="$out/scratch-install"
    rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1
    # From the file alone: no registry is asked.
    npm install --offline --no-audit --no-fund --silent "$tarball" || exit 1
    node -e "import('gridpoly').then(async m => process.stdout.write(m.toVertexList(
      m.build({ seed: 17, nedges: 500, xmax: 4096, ymax: 4096 }))))" > js.txt || exit 1
    "$gridpoly" -a -r 17 -n 500 -s 4096 4096 > command.txt || exit 1
    cmp js.txt command.txt && echo "the installed package gives the command's 500 vertices" ;;
  *) echo "unknown step $step" >&2; exit 2 ;;
esac
