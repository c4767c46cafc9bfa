#!/bin/sh
# The main frame's tool bar pictures, drawn by ImageMagick into one 24-bit
# BMP file (the file name given): eight 16 x 15 pictures side by side on
# the button-face grey, for New, Open, Save, Cut, Copy, Paste, Print and
# About.
set -e
out=$1
mkdir -p "$(dirname "$out")"
ink='stroke black fill'
new="$ink white polygon 3,1 10,1 12,3 12,13 3,13  line 10,1 10,3 line 10,3 12,3"
open="$ink rgb(232,200,88) polygon 1,3 5,3 6,5 13,5 13,13 1,13  fill rgb(250,226,130) polygon 3,8 15,8 13,13 1,13"
save="$ink rgb(40,64,150) polygon 1,1 12,1 14,3 14,13 1,13  fill white rectangle 4,2 11,6  fill rgb(190,190,190) rectangle 5,9 10,13"
cut="stroke black fill none line 5,1 10,9 line 10,1 5,9  fill rgb(190,30,30) circle 4,11 4,9 circle 11,11 11,9"
copy="$ink white rectangle 1,1 8,10  rectangle 6,4 13,13"
paste="$ink rgb(150,100,50) rectangle 2,2 12,13  fill rgb(200,200,200) rectangle 5,1 9,3  fill white rectangle 6,5 14,14"
print="$ink white rectangle 4,1 11,6  fill rgb(160,160,160) rectangle 1,6 14,11  fill white rectangle 4,10 11,14"
about="stroke rgb(20,60,150) fill rgb(40,90,190) circle 7,7 7,1  stroke white fill white rectangle 7,6 8,11 rectangle 7,3 8,4"
draw=""
x=0
for picture in "$new" "$open" "$save" "$cut" "$copy" "$paste" "$print" "$about"; do
  draw="$draw push graphic-context translate $x,0 $picture pop graphic-context"
  x=$((x + 16))
done
convert -size 128x15 xc:'rgb(192,192,192)' +antialias -strokewidth 1 -draw "$draw" \
  -type TrueColor -define bmp:format=bmp3 -compress none "BMP3:$out"
