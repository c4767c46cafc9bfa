#!/bin/sh
# The indicator pictures of the view tests, drawn by ImageMagick as 24-bit
# BMP files into the folder given: "DefaultShoesole", the 175 x 175 xy
# chromaticity diagram (x and y from 0 to 1, grid lines every 0.2, the
# spectral locus roughly outlined), and "QualityScale", a red-to-green scale.
set -e
out=$1
mkdir -p "$out"
bmp() { convert "$@" -type TrueColor -define bmp:format=bmp3 -compress none "BMP3:$out/$name.bmp"; }
grid=""
for n in 0 35 70 105 140 174; do
  grid="$grid line $n,0 $n,174 line 0,$n 174,$n"
done
# The locus at a few wavelengths (380, 470, 490, 500, 520, 540, 560, 580, 600, 700 nm).
locus="30,175 24,159 8,120 1,81 13,11 40,4 65,24 89,45 109,65 128,82"
name=DefaultShoesole
bmp -size 175x175 xc:white -fill none -stroke 'rgb(190,190,190)' -draw "$grid" \
  -fill 'rgb(235,240,250)' -stroke 'rgb(90,90,90)' -draw "polygon $locus"
name=QualityScale
bmp -size 20x200 gradient:'rgb(40,170,60)'-'rgb(220,40,40)' -rotate -90
