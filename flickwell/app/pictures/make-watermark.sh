#!/usr/bin/env bash
# Draws the watermark that takes carry by default (watermark.gif beside the
# program): a film frame with a play mark and the program's name, light on
# dark so that both the overlay and the embossed underlay show it.
# Needs ImageMagick and the DejaVu fonts; run from this folder.
set -euo pipefail
convert -size 240x80 xc:'#1c2a48' \
  -fill '#f2f2f2' -stroke none \
  -draw 'rectangle 8,8 72,72' \
  -fill '#1c2a48' \
  -draw 'rectangle 12,12 16,16' -draw 'rectangle 12,64 16,68' \
  -draw 'rectangle 64,12 68,16' -draw 'rectangle 64,64 68,68' \
  -fill '#e0463c' -draw 'polygon 30,24 30,56 56,40' \
  -fill '#f2f2f2' -font DejaVu-Sans-Bold -pointsize 26 -annotate +84+50 'Flickwell' \
  +dither -colors 16 watermark.gif
