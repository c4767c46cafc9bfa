# The motifs of the wizard's pictures, as ImageMagick drawing primitives in
# the coordinates of the help pane's 184 x 172 picture: sourced by the
# scripts that draw the help and page pictures (page pictures draw them
# scaled).
ink='rgb(44,70,100)'
light='rgb(150,190,230)'
paper='rgb(250,250,246)'
accent='rgb(250,190,60)'
monitor="fill $ink roundrectangle 32,28 152,112 6,6 fill $light rectangle 40,36 144,104 fill $ink rectangle 84,112 100,128 rectangle 62,128 122,134"
instrument_on_screen="fill rgb(60,60,66) circle 92,70 92,52 fill rgb(20,20,24) circle 92,70 92,62 fill rgb(60,60,66) rectangle 89,20 95,52"
tile="fill white stroke rgb(120,130,145) roundrectangle 40,104 144,140 6,6 stroke none fill rgb(60,60,66) roundrectangle 58,58 126,104 10,10 fill rgb(20,20,24) rectangle 84,96 100,104"
projector="fill $ink roundrectangle 22,100 82,132 5,5 fill $accent circle 72,116 72,108 fill rgba(250,230,150,0.6) polygon 80,110 162,40 162,130 fill white stroke $ink rectangle 150,30 170,140"
printer="fill $ink roundrectangle 30,70 154,120 6,6 fill white rectangle 54,36 130,70 rectangle 54,112 130,150 fill $light rectangle 60,120 76,128 rectangle 80,120 96,128 rectangle 100,120 116,128"
chart="fill white stroke $ink rectangle 36,36 148,136 stroke none fill rgb(220,60,60) rectangle 46,46 66,66 fill rgb(60,170,80) rectangle 72,46 92,66 fill rgb(60,90,210) rectangle 98,46 118,66 fill rgb(240,210,40) rectangle 124,46 140,66 fill rgb(40,40,40) rectangle 46,72 66,92 fill rgb(120,120,120) rectangle 72,72 92,92 fill rgb(190,190,190) rectangle 98,72 118,92 fill rgb(230,120,180) rectangle 124,72 140,92 fill rgb(40,170,200) rectangle 46,98 66,118 fill rgb(200,120,50) rectangle 72,98 92,118 fill rgb(130,60,160) rectangle 98,98 118,118 fill rgb(160,200,60) rectangle 124,98 140,118"
strip="fill none stroke $accent stroke-width 3 rectangle 68,40 96,132"
handheld="fill rgb(60,60,66) roundrectangle 110,100 170,150 10,10 fill $accent circle 150,112 150,107"
# The scanning table: its board, the sheet with patches on it, and the
# bridge carrying the measuring head; the head parked over the table's own
# white tile when it calibrates.
table_board="fill rgb(190,196,204) stroke $ink roundrectangle 12,30 172,156 6,6 stroke none"
table_chart="$table_board fill white rectangle 26,46 150,140 fill rgb(220,60,60) rectangle 36,56 52,72 fill rgb(60,170,80) rectangle 56,56 72,72 fill rgb(60,90,210) rectangle 76,56 92,72 fill rgb(240,210,40) rectangle 96,56 112,72 fill rgb(40,40,40) rectangle 36,76 52,92 fill rgb(120,120,120) rectangle 56,76 72,92 fill rgb(190,190,190) rectangle 76,76 92,92 fill rgb(230,120,180) rectangle 96,76 112,92 fill rgb(40,170,200) rectangle 36,96 52,112 fill rgb(200,120,50) rectangle 56,96 72,112 fill rgb(130,60,160) rectangle 76,96 92,112 fill rgb(160,200,60) rectangle 96,96 112,112 fill $ink rectangle 118,22 130,164 fill rgb(60,60,66) roundrectangle 112,78 136,102 4,4 fill $accent circle 124,90 124,86"
table_tile="$table_board fill white stroke rgb(120,130,145) roundrectangle 120,42 164,78 4,4 stroke none fill $ink rectangle 136,22 148,164 fill rgb(60,60,66) roundrectangle 128,48 156,72 4,4 fill rgb(20,20,24) rectangle 138,66 146,72"
scanner="fill $ink roundrectangle 24,86 160,130 6,6 fill $light rectangle 34,78 150,86 fill $accent rectangle 34,104 150,108"
camera="fill $ink roundrectangle 40,70 144,130 8,8 rectangle 70,58 110,70 fill $light circle 92,100 92,80 fill $ink circle 92,100 92,90"
lamp="fill $accent circle 92,60 92,36 fill $ink rectangle 84,84 100,104 stroke $accent stroke-width 3 line 40,60 56,60 line 128,60 144,60 line 92,14 92,26 line 56,26 64,34 line 128,26 120,34"
two_lamps="fill $accent circle 40,50 40,32 circle 144,50 144,32 fill $ink rectangle 34,70 46,86 rectangle 138,70 150,86 fill white stroke $ink rectangle 66,96 118,150 stroke $accent stroke-width 2 line 52,62 70,100 line 132,62 114,100"
needle="fill white stroke $ink roundrectangle 52,40 132,100 6,6 stroke $ink stroke-width 2 fill none arc 62,50 122,110 200,340 stroke rgb(200,60,60) stroke-width 3 line 92,80 110,56"
curve="fill white stroke $ink rectangle 40,32 144,136 stroke $accent stroke-width 3 fill none bezier 40,136 90,120 120,80 144,32 stroke $ink stroke-width 1 line 40,136 144,32"
# The calculation: its gears, with a progress bar in the help's picture (the page
# that calculates shows its own bar beside the gears).
cogs="fill $ink circle 70,80 70,52 fill $light circle 70,80 70,64 fill $ink circle 120,104 120,84 fill $light circle 120,104 120,94"
gears="$cogs fill white stroke $ink rectangle 32,140 152,152 stroke none fill $accent rectangle 32,140 112,152"
document="fill white stroke $ink polygon 52,28 116,28 136,48 136,148 52,148 stroke none fill $light rectangle 64,60 124,66 rectangle 64,76 124,82 rectangle 64,92 110,98 fill rgb(80,170,90) circle 118,126 118,110 stroke white stroke-width 4 fill none polyline 108,126 115,133 128,118"
disk="fill $ink roundrectangle 46,36 138,136 6,6 fill white rectangle 62,36 122,74 fill $light rectangle 60,96 124,136 fill $ink rectangle 104,42 114,68"
compare="fill white stroke $ink rectangle 20,50 88,122 rectangle 96,50 164,122 stroke none fill rgb(220,60,60) rectangle 28,58 52,82 rectangle 104,58 128,82 fill rgb(60,90,210) rectangle 56,58 80,82 rectangle 132,58 156,82 fill rgb(60,170,80) rectangle 28,88 52,112 rectangle 104,88 128,112 fill rgb(240,210,40) rectangle 56,88 80,112 rectangle 132,88 156,112"
corners="stroke $accent stroke-width 4 fill none polyline 30,50 30,30 50,30 polyline 134,30 154,30 154,50 polyline 30,122 30,142 50,142 polyline 154,122 154,142 134,142"
matrix="fill $light stroke $ink rectangle 28,28 68,68 rectangle 72,28 112,68 rectangle 116,28 156,68 rectangle 28,72 68,112 rectangle 116,72 156,112 rectangle 28,116 68,156 rectangle 72,116 112,156 rectangle 116,116 156,156 fill $accent stroke $ink stroke-width 2 rectangle 72,72 112,112"
landscape="fill white stroke $ink rectangle 30,36 154,136 stroke none fill rgb(150,200,240) rectangle 31,37 153,100 fill rgb(80,150,80) polygon 31,135 31,110 80,76 120,106 153,90 153,135 fill $accent circle 128,58 128,48"
inks="fill rgb(0,160,220) circle 46,90 46,70 fill rgb(220,0,130) circle 78,90 78,70 fill rgb(250,220,0) circle 110,90 110,70 fill rgb(30,30,30) circle 142,90 142,70"
arrows="stroke $ink stroke-width 4 fill none line 60,86 124,86 fill $ink polygon 124,74 144,86 124,98 polygon 60,74 40,86 60,98"
welcome="fill $ink roundrectangle 20,30 90,80 4,4 fill $light rectangle 26,36 84,74 fill $ink roundrectangle 100,40 164,76 4,4 fill white rectangle 112,26 152,40 fill $ink roundrectangle 30,100 90,140 6,6 fill $light circle 60,120 60,110 fill white stroke $ink rectangle 108,96 156,148"

crt="fill $ink roundrectangle 36,30 148,118 10,10 fill rgb(70,100,135) polygon 60,118 124,118 112,132 72,132 fill $light roundrectangle 46,40 138,108 14,14 fill $ink rectangle 62,132 122,138"
lcd="fill $ink roundrectangle 24,34 160,114 4,4 fill $light rectangle 30,40 154,108 fill $ink rectangle 86,114 98,132 rectangle 60,132 124,138"
laptop="fill $ink roundrectangle 42,34 142,104 4,4 fill $light rectangle 48,40 136,98 fill $ink polygon 30,108 154,108 164,122 20,122"
colorimeter="fill rgb(60,60,66) circle 92,86 92,50 fill rgb(90,90,98) circle 92,86 92,62 fill rgb(20,20,24) circle 92,86 92,74 fill rgb(60,60,66) rectangle 89,14 95,50"
# The display colorimeter calibrating its dark level: lying with its
# opening on a dark surface.
colorimeter_dark="fill rgb(36,36,40) roundrectangle 24,112 160,150 6,6 $colorimeter"
warning="fill $accent stroke $ink stroke-width 2 polygon 150,110 176,156 124,156 stroke none fill $ink rectangle 148,124 152,144 rectangle 148,148 152,152"
camera_setup="fill white stroke $ink rectangle 64,16 120,60 stroke none fill rgb(220,60,60) rectangle 70,22 80,32 fill rgb(60,170,80) rectangle 82,22 92,32 fill rgb(60,90,210) rectangle 94,22 104,32 fill rgb(240,210,40) rectangle 106,22 116,32 fill rgb(40,40,40) rectangle 70,36 80,46 fill rgb(120,120,120) rectangle 82,36 92,46 fill rgb(190,190,190) rectangle 94,36 104,46 fill rgb(230,120,180) rectangle 106,36 116,46 fill rgba(250,230,150,0.5) polygon 30,48 64,30 64,52 polygon 154,48 120,30 120,52 fill $accent circle 24,50 24,40 circle 160,50 160,40 fill $ink rectangle 20,60 28,80 rectangle 156,60 164,80 roundrectangle 66,110 118,146 6,6 rectangle 80,102 104,110 fill $light circle 92,128 92,118 stroke $ink stroke-dasharray 4,3 fill none line 92,108 92,62"
