#!/usr/bin/env bash
# Regenerates Tavrion_new.ico and the PNG icons of the desktop menus from
# icon/tavrion_shield.svg with ImageMagick: one icon file holding every size
# that title bars, task bars and file browsers ask for, and one PNG per size
# of the freedesktop icon theme (icon/hicolor/<size>.png). The build only
# copies the results; run this after editing the drawing and commit them all.
set -euo pipefail
cd "$(dirname "$0")"

sizes=(16 24 32 48 64 128 256)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Drawn once at 1024 pixels and scaled down: rendered straight at 16 pixels,
# the two halves of the shield leave a dark seam between them. Averaging
# whole pixel areas (Box) keeps the thin rim of the small sizes clean.
convert -background none -density 384 icon/tavrion_shield.svg "$work/drawing.png"
frames=()
mkdir -p icon/hicolor
for size in "${sizes[@]}"; do
  convert "$work/drawing.png" -filter Box -resize "${size}x${size}" -depth 8 "$work/$size.png"
  frames+=("$work/$size.png")
  # No time stamps or other chunks that change on every run.
  convert "$work/$size.png" -strip -define png:exclude-chunks=date,time "icon/hicolor/$size.png"
done
convert "${frames[@]}" Tavrion_new.ico
