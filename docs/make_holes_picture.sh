#!/usr/bin/env bash
# Makes docs/holes.svg, the README's picture of shapes: a polygon with holes
# and a multipolygon whose parts have holes, written by the tool with -f svg.
#   docs/make_holes_picture.sh [path to gridpoly, default build/gridpoly]
set -euo pipefail
cd "$(dirname "$0")/.."
gridpoly="${1:-build/gridpoly}"

# options of each shape
shapes=("-n 60 -s 512 -r 2 -H 6:8:40" "-n 120 -s 512 -r 5 -m 4 -H 2:5:20")
size=360
gap=16
width=$(( ${#shapes[@]} * (size + gap) - gap ))

{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n'
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' \
    "$width" "$size" "$width" "$size"
  x=0
  for s in "${shapes[@]}"; do
    # shellcheck disable=SC2086
    "$gridpoly" -f svg $s |
      sed -e '/^<?xml/d' \
          -e "s|^<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"[0-9]*\" height=\"[0-9]*\"|<svg x=\"$x\" y=\"0\" width=\"$size\" height=\"$size\"|"
    x=$(( x + size + gap ))
  done
  printf '</svg>\n'
} > docs/holes.svg
