#!/bin/sh
# The plate border pictures of the view tests, drawn by ImageMagick as
# 24-bit BMP files into the folder given: Shadow1..9 are grey shadows
# (dark next to the plate face, white away from it) and Plate1..9 the
# matching highlight pieces, (0, 250, 0) where the shadow shows through.
set -e
out=$1
mkdir -p "$out"
bmp() { convert "$@" -type TrueColor -define bmp:format=bmp3 -compress none "BMP3:$out/$name.bmp"; }
clear=xc:'rgb(0,250,0)'
light=xc:'rgb(255,255,255)'
dark=xc:'rgb(150,150,150)'
name=Shadow1; bmp -size 1x6 gradient:'gray(40%)'-white
name=Shadow2; bmp -size 1x6 gradient:'gray(40%)'-white -rotate -90
name=Shadow3; bmp -size 1x6 gradient:white-'gray(40%)'
name=Shadow4; bmp -size 1x6 gradient:white-'gray(40%)' -rotate -90
name=Shadow5; bmp -size 12x12 radial-gradient:'gray(40%)'-white -crop 6x6+0+6 +repage
name=Shadow6; bmp -size 12x12 radial-gradient:'gray(40%)'-white -crop 6x6+6+6 +repage
name=Shadow7; bmp -size 12x12 radial-gradient:'gray(40%)'-white -crop 6x6+6+0 +repage
name=Shadow8; bmp -size 12x12 radial-gradient:'gray(40%)'-white -crop 6x6+0+0 +repage
name=Shadow9; bmp -size 12x12 radial-gradient:'gray(60%)'-white -crop 6x6+0+0 +repage
name=Plate1; bmp -size 1x2 $dark -size 1x4 $clear -append
name=Plate2; bmp -size 2x1 $dark -size 4x1 $clear +append
name=Plate3; bmp -size 1x4 $clear -size 1x2 $light -append
name=Plate4; bmp -size 4x1 $clear -size 2x1 $light +append
for n in 5 6 7 8 9; do name=Plate$n; bmp -size 6x6 $clear; done
