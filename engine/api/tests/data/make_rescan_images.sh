#!/bin/sh
# Makes the rescan test images with the TIFF tools (libtiff-tools) and
# ImageMagick: a 46 x 26 chart of 13 rows and 23 columns of 2 x 2 pixel
# cells, cell (i, j) in red 10 i, green 10 j, blue 200.
set -e
cd "$(dirname "$0")"
python3 - <<'PY'
rows, columns = 13, 23
with open("rescan.raw", "wb") as f:
    for y in range(2 * rows):
        for x in range(2 * columns):
            f.write(bytes([10 * (y // 2), 10 * (x // 2), 200]))
with open("rescan_grey.raw", "wb") as f:
    for y in range(2 * rows):
        for x in range(2 * columns):
            f.write(bytes([10 * (x // 2)]))
PY
raw2tiff -w 46 -l 26 -b 3 -d byte -p rgb -c none rescan.raw rescan_rgb.tif
raw2tiff -w 46 -l 26 -b 1 -d byte -p minisblack -c none rescan_grey.raw rescan_grey.tif
tiffcp -c lzw rescan_rgb.tif rescan_lzw.tif
convert rescan_rgb.tif -compress none -type Palette rescan_palette.tif
rm -f rescan.raw rescan_grey.raw
