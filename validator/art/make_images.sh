#!/bin/sh
# Vxcheck's pictures, drawn by ImageMagick as PNG files into the folder
# given: the framed panels' corners and edges ("Area" and "Graph"), the
# start button in its four states, the monitor and the instruments alone
# and on the monitor, the trend graph's arrows, and the measure area's
# frame and aiming target.
set -e
out=$1
mkdir -p "$out"
png() { convert "$@" -define png:exclude-chunks=date,time "$out/$name.png"; }

# A panel 16 pixels square with a light top-left and a dark bottom-right
# edge; its corners are 8 x 8, its edges a pixel wide.
panel() {
  prefix=$1 face=$2 light=$3 dark=$4
  whole="$out/$prefix.whole.png"
  convert -size 16x16 xc:none -fill "$dark" -draw "roundrectangle 0,0 15,15 5,5" \
          -fill "$light" -draw "roundrectangle 0,0 14,14 5,5" \
          -fill "$face" -draw "roundrectangle 1,1 14,14 4,4" "$whole"
  name=${prefix}TopLeft; png "$whole" -crop 8x8+0+0 +repage
  name=${prefix}TopRight; png "$whole" -crop 8x8+8+0 +repage
  name=${prefix}BottomLeft; png "$whole" -crop 8x8+0+8 +repage
  name=${prefix}BottomRight; png "$whole" -crop 8x8+8+8 +repage
  name=${prefix}Top; png "$whole" -crop 1x8+8+0 +repage
  name=${prefix}Bottom; png "$whole" -crop 1x8+8+8 +repage
  name=${prefix}Left; png "$whole" -crop 8x1+0+8 +repage
  name=${prefix}Right; png "$whole" -crop 8x1+8+8 +repage
  rm -f "$whole"
}
panel Area '#CCCCCC' '#F4F4F4' '#8A8A8A'
panel Graph '#BCBBBB' '#E0E0E0' '#737172'

button() {
  name=StartButton$1; png -size 140x33 xc:none -fill "$2" -stroke "$3" -draw "roundrectangle 0,0 139,32 6,6"
}
button Up '#3D6FB6' '#1D3F76'
button Over '#5A8AD0' '#1D3F76'
button Down '#2A5290' '#10284E'
button Disabled '#A0A0A0' '#777777'

frame='#2B2B2B' screen='#6FA8DC'
name=Monitor; png -size 50x50 xc:none -fill $frame -draw "roundrectangle 3,6 46,36 3,3" \
  -draw "rectangle 21,37 28,41" -draw "rectangle 12,42 37,45" -fill $screen -draw "rectangle 6,9 43,33"
name=NoDevice; png -size 50x50 xc:none -fill none -stroke '#888888' -strokewidth 3 \
  -draw "circle 25,25 25,7" -draw "line 13,13 37,37"

# The two instruments, the colorimeter's body with its window and the
# display puck with its lens, alone and, three quarters as large, on the
# monitor's screen.
name=Orvix; png -size 50x50 xc:none -fill '#404040' -draw "roundrectangle 8,4 42,46 6,6" \
  -fill '#E0E0E0' -draw "circle 25,34 31,34"
name=OrvixDisplay; png -size 50x50 xc:none -fill '#303030' -draw "circle 25,25 25,6" \
  -fill '#D0D0D0' -draw "circle 25,25 25,17" -fill '#303030' -draw "circle 25,25 25,21"
for instrument in Orvix OrvixDisplay; do
  name=MonitorAnd$instrument; png -size 127x101 xc:none -fill $frame -draw "roundrectangle 4,4 122,83 5,5" \
    -draw "rectangle 53,84 72,91" -draw "rectangle 35,92 90,97" -fill $screen -draw "rectangle 9,9 117,79" \
    "(" "$out/$instrument.png" -resize 38x38 ")" -geometry +44+25 -composite
done

name=ArrowToLeft; png -size 16x16 xc:none -fill '#3D3D3D' -draw "polygon 12,2 12,14 4,8"
name=ArrowToRight; png -size 16x16 xc:none -fill '#3D3D3D' -draw "polygon 4,2 4,14 12,8"

# The measure area: a frame six pixels wide around the measured colour,
# and the target that shows where to put the instrument.
name=MeasureArea; png -size 453x386 xc:'#CCCCCC' -alpha set "(" -size 441x374 xc:none ")" -geometry +6+6 \
  -compose copy -composite
name=MeasureAreaTarget; png -size 453x386 xc:white -fill none -stroke '#404040' \
  -draw "line 96,193 356,193" -draw "line 226,63 226,323" -draw "circle 226,193 226,93" -draw "circle 226,193 226,183"
