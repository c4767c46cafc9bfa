#!/bin/sh
# The picture behind the final page's gamut triangle, drawn by ImageMagick
# into one 24-bit BMP file (the file name given): the CIE 1931 xy
# chromaticity diagram, 175 x 175 pixels, x and y running from 0 to 1
# across the picture (y upwards) with grid lines every 0.2, and the area of
# the visible colours inside the spectral locus and the purple line.
set -e
out=$1
mkdir -p "$(dirname "$out")"
size=175
# The spectral locus from 380 to 700 nm: the CIE 1931 2-degree observer's
# chromaticities (x, y) as the CIE tables publish them.
locus="0.1741,0.0050 0.1738,0.0049 0.1733,0.0048 0.1726,0.0048 0.1714,0.0051 0.1689,0.0069
0.1644,0.0109 0.1566,0.0177 0.1440,0.0297 0.1241,0.0578 0.1096,0.0868 0.0913,0.1327 0.0687,0.2007
0.0454,0.2950 0.0235,0.4127 0.0082,0.5384 0.0039,0.6548 0.0139,0.7502 0.0389,0.8120 0.0743,0.8338
0.1142,0.8262 0.1547,0.8059 0.1929,0.7816 0.2296,0.7543 0.2658,0.7243 0.3016,0.6923 0.3373,0.6589
0.3731,0.6245 0.4087,0.5896 0.4441,0.5547 0.4788,0.5202 0.5125,0.4866 0.5448,0.4544 0.5752,0.4242
0.6029,0.3965 0.6270,0.3725 0.6482,0.3514 0.6658,0.3340 0.6801,0.3197 0.6915,0.3083 0.7006,0.2993
0.7079,0.2920 0.7140,0.2859 0.7190,0.2809 0.7230,0.2770 0.7260,0.2740 0.7283,0.2717 0.7347,0.2653"
# The locus in pixels: h = x * (size - 1), v = (1 - y) * (size - 1).
points=$(echo "$locus" | tr ' ' '\n' | awk -F, -v s=$size 'NF == 2 { printf "%.1f,%.1f ", $1 * (s - 1), (1 - $2) * (s - 1) }')
grid=""
for n in 0 0.2 0.4 0.6 0.8 1; do
  p=$(awk -v n=$n -v s=$size 'BEGIN { printf "%.0f", n * (s - 1) }')
  q=$(awk -v n=$n -v s=$size 'BEGIN { printf "%.0f", (1 - n) * (s - 1) }')
  grid="$grid line $p,0 $p,$((size - 1)) line 0,$q $((size - 1)),$q"
done
convert -size ${size}x${size} xc:white -fill none -stroke 'rgb(200,200,200)' -draw "$grid" \
  -fill 'rgb(226,236,250)' -stroke 'rgb(70,90,130)' -draw "polygon $points" \
  -type TrueColor -define bmp:format=bmp3 -compress none "BMP3:$out"
