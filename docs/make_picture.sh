#!/usr/bin/env bash
# Makes docs/polygons.svg, the picture at the top of the README: four
# polygons written by the tool itself with -f svg, side by side.
#   docs/make_picture.sh [path to gridpoly, default build/gridpoly]
set -euo pipefail
cd "$(dirname "$0")/.."
gridpoly="${1:-build/gridpoly}"

# vertices, grid, seed of each polygon
polygons=("12 64 7" "40 128 21" "200 256 3" "500 512 1204")
size=240
gap=16
width=$(( ${#polygons[@]} * (size + gap) - gap ))

{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n'
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' \
    "$width" "$size" "$width" "$size"
  x=0
  for p in "${polygons[@]}"; do
    read -r n grid seed <<<"$p"
    # Each document goes in as a nested svg placed at x; its own width and
    # height give way to the cell's, its view box is kept.
    "$gridpoly" -f svg -k 100 -n "$n" -s "$grid" -r "$seed" 2>/dev/null |
      sed -e '/^<?xml/d' \
          -e "s|^<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"[0-9]*\" height=\"[0-9]*\"|<svg x=\"$x\" y=\"0\" width=\"$size\" height=\"$size\"|"
    x=$(( x + size + gap ))
  done
  printf '</svg>\n'
} > docs/polygons.svg
