#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the icon's PNG sizes from chipflash.svg (rsvg-convert: Debian's librsvg2-bin);
# run it after changing the SVG and commit the PNGs.
set -eu
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" chipflash.svg --output "chipflash-$size.png"
done
