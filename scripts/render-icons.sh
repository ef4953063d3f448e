#!/usr/bin/env bash
# Renders the toolbar and outlook-bar pictures (resources/ui/icons/svg) and
# the program's own icon (resources/app/korvel.svg) to the PNG files the
# build compiles in and installs. Qt is built here without its SVG module, so
# the PNGs are kept in the repository; run this after changing an SVG.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
icons=resources/ui/icons
for size in 22 32 44 64; do
  mkdir -p "$icons/$size"
  for svg in "$icons"/svg/*.svg; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$icons/$size/$(basename "${svg%.svg}").png"
  done
done
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" resources/app/korvel.svg -o "resources/app/korvel-$size.png"
done
