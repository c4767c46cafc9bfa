#!/bin/bash
# Draws the pictures of the wizard pages: usage  make_page_pictures.sh SCREENS
#
# SCREENS is the program's "Screens" folder.  Into its "English" folder go
# the pages' backgrounds (655 x 635, the page area of the main window: a
# motif in the upper part where the page leaves it free, the lighter band
# of the page's controls from 474 down), the picture buttons with their
# pressed ("Pr"), disabled ("Dis") and hover ("Hov") states, the on-screen
# indicators' backgrounds and the small pictures of status and charts;
# into SCREENS itself the quality indicator's scale.  Drawn by ImageMagick.
set -e
screens=$1
out=$screens/English
mkdir -p "$out"
. "$(dirname "$0")/motifs.sh"

# A page background with the motif large in its upper part and the band
# of the page's controls below.
page() {
  convert -size 655x635 gradient:'rgb(248,250,252)-rgb(226,232,240)' \
    -draw "push graphic-context translate 162,70 scale 1.8,1.8 $2 pop graphic-context" \
    -fill 'rgb(236,240,246)' -draw 'rectangle 0,474 655,635' -fill 'rgb(150,170,195)' -draw 'rectangle 0,474 655,476' \
    -quality 90 "$out/$1.jpg"
}
# The background of a page whose content fills it.
plain() {
  convert -size 655x635 gradient:'rgb(248,250,252)-rgb(226,232,240)' -quality 90 "$out/$1.jpg"
}
# The same picture under further names.
same() {
  local first=$1
  shift
  for name in "$@"; do cp "$out/$first.jpg" "$out/$name.jpg"; done
}

# Pages: the display wizards.
page CalibSettingsPage "$curve"
page LCDModeSelection "$lcd"
page CRTModeSelection "$crt"
page LapModeSelection "$laptop"
same LCDModeSelection VxDLtLCDModeSelection
same CRTModeSelection VxDLtCRTModeSelection
same LapModeSelection VxDLtLapModeSelection
page DevicePage "$tile"
page TableDevicePage "$table_tile"
page DisplayDevicePage "$colorimeter"
page ProjectorDevicePage "$projector"
page DevicePageAmbient "$lamp"
same DevicePageAmbient VxDLuminationCalib VxPLuminationCalib VxDColorTemperature VxPColorTemperature
page VxDLuminationRemove "$colorimeter"
same VxDLuminationRemove VxPLuminationRemove
for kind in LCD CRT Lap; do
  case $kind in LCD) display=$lcd ;; CRT) display=$crt ;; Lap) display=$laptop ;; esac
  page "VxD${kind}PositionVx" "$display $instrument_on_screen"
  page "VxD${kind}CalibContrastPage" "$display $needle"
  same "VxD${kind}PositionVx" "VxDLt${kind}PositionVx" "VxP${kind}PositionVx"
  for picture in CalibContrastPage CalibBrightnessPage CTPreset CTRGBControls; do
    for instrument in VxD VxDLt VxP; do
      [ "$instrument$picture" = VxDCalibContrastPage ] || same "VxD${kind}CalibContrastPage" "$instrument$kind$picture"
    done
  done
done
page VxPPRJPositionVx "$projector"
same VxPPRJPositionVx VxDPRJPositionVx VxDLtPRJPositionVx
plain StartPage
page ProfilingProgressPage "$cogs"
plain ProfilingDonePage
same ProfilingDonePage ProfileSummary CalibrationComparing DCProfilingDonePage EditorDonePage DCLoadProfilePageLoaded

# Pages: printer and scanner.
plain PrinterModePage
same PrinterModePage PrinterModePage2 SeparationPage PrinterMeasuringBackground PrinterMeasuringPageIO \
  MeasuringSavePage ScannerRefUsePrev ScannerBothChartsPage CropBackground
page ScannerRefLoad "$document"
page ScannerRefMeasureIO "$chart $strip $handheld"
page ScannerScannedChartPage "$scanner"

# Pages: camera and editor.
page DCStartPage "$camera_setup"
page DCStartPageNoCurrentProfile "$camera_setup $warning"
page DCCheckLightingPage1 "$two_lamps"
same DCCheckLightingPage1 DCCheckLightingPage2
page DCSelectLightSourcePage "$lamp"
same DCSelectLightSourcePage DCSelectLightSourcePageMeas DCMeasureLightPageFlash DCMeasureLightPageContinu
page DCLoadTestChartPage "$camera"
page DCLoadTestImagePage "$landscape"
same DCLoadTestImagePage EditorLoadTestImagePage
# The comparison of the chart's references with the photograph's colours,
# the checks' messages below them in white on dark.
labels="fill $ink font-size 15 text 32,125 'Reference chart' text 357,125 'Your photograph'"
convert -size 655x635 gradient:'rgb(248,250,252)-rgb(226,232,240)' -draw "$labels" -fill "$ink" \
  -draw 'rectangle 0,470 655,635' -quality 90 "$out/DCCompareChartPage.jpg"
same DCCompareChartPage DCCompareAnalyzeChartPage
same PrinterModePage DCLoadTestImageLoadedPage EditorLoadTestImageLoaded \
  DCAdjExposureContrastPage DCAdjSaturationPage DCAdjShadowsHighlightsPage EditorBackAdjContrast \
  EditorBackAdjSaturation EditorBackAdjGraybalance EditorBackAdjColorCorrection
page EditorChooseDirPagePrinter "$printer"
page EditorChooseDirPageProof "$monitor"

# The wizards' pictures beside the step list (172 x 166).
wizard() {
  convert -size 172x166 xc:'rgb(44,70,100)' -draw "push graphic-context translate 8,0 scale 0.85,0.85 $2 pop graphic-context" \
    -quality 90 "$out/$1.jpg"
}
light_on_dark="fill rgb(150,190,230)"
wizard PrinterWizard "${printer//$ink/rgb(150,190,230)}"
wizard ProjectorWizard "${projector//$ink/rgb(150,190,230)}"
wizard ScannerWizard "${scanner//$ink/rgb(150,190,230)}"
wizard CameraWizard "${camera//$ink/rgb(150,190,230)}"
wizard EditorWizard "${document//$ink/rgb(150,190,230)}"

# Buttons: the three-part push button and its states.
button3() {  # suffix, face colour, text-side colour
  convert -size 12x44 xc:'rgb(221,221,221)' -fill "$2" -draw 'roundrectangle 0,2 23,41 8,8' "$out/Button3Left$1.jpg"
  convert -size 40x44 xc:'rgb(221,221,221)' -fill "$2" -draw 'rectangle 0,2 40,41' -fill "$3" -draw 'rectangle 0,2 40,4' \
    "$out/Button3Middle$1.jpg"
  convert -size 12x44 xc:'rgb(221,221,221)' -fill "$2" -draw 'roundrectangle -12,2 11,41 8,8' "$out/Button3Right$1.jpg"
}
button3 "" 'rgb(200,214,232)' 'rgb(235,242,250)'
button3 Pr 'rgb(150,172,200)' 'rgb(120,145,175)'
button3 Dis 'rgb(214,216,220)' 'rgb(224,226,228)'
button3 Hov 'rgb(214,228,246)' 'rgb(250,252,255)'

# The printing technologies (149 x 154), framed when chosen.
separation() {
  convert -size 149x154 xc:'rgb(236,240,246)' -draw "push graphic-context translate 12,4 scale 0.68,0.68 $2 pop graphic-context" \
    -quality 90 "$out/$1.jpg"
  convert "$out/$1.jpg" -fill none -stroke "$accent" -strokewidth 6 -draw 'rectangle 3,3 145,150' -quality 90 "$out/$1Pr.jpg"
}
drops="fill rgb(0,160,220) circle 70,60 70,48 fill rgb(220,0,130) circle 100,60 100,48 fill rgb(250,220,0) circle 130,60 130,48 fill rgb(30,30,30) circle 100,30 100,18"
separation SepLiquidInkJetButton "$printer $drops"
separation SepSolidInkJetButton "$printer fill rgb(220,0,130) rectangle 80,10 96,34 fill rgb(0,160,220) rectangle 100,10 116,34"
separation SeparationThermoButton "$printer fill rgb(200,60,40) rectangle 40,150 144,160"
separation SeparationOffsetButton "fill $ink circle 60,80 60,40 circle 124,80 124,40 fill $light circle 60,80 60,56 circle 124,80 124,56 fill white stroke $ink rectangle 20,120 164,140"
separation SeparationGravureButton "fill $ink circle 92,70 92,30 fill rgb(110,140,175) circle 92,70 92,50 fill white stroke $ink rectangle 20,118 164,138"
separation SeparationNewspButton "fill white stroke $ink rectangle 40,30 144,150 stroke none fill $ink rectangle 52,44 132,60 fill $light rectangle 52,70 88,110 fill rgb(120,130,145) rectangle 96,70 132,74 rectangle 96,82 132,86 rectangle 96,94 132,98 rectangle 52,120 132,124 rectangle 52,132 132,136"
separation SeparationLaserButton "$printer stroke rgb(220,40,40) stroke-width 3 line 40,96 144,96"

# The cropping tools (26 x 26).
tool() {
  convert -size 26x26 xc:'rgb(200,214,232)' -stroke "$ink" -strokewidth 2 -fill none -draw "$2" "$out/$1.jpg"
  convert -size 26x26 xc:'rgb(150,172,200)' -stroke "$ink" -strokewidth 2 -fill none -draw "$2" "$out/$1Pr.jpg"
}
tool CroppCroppButton "polyline 6,10 6,6 10,6 polyline 16,6 20,6 20,10 polyline 6,16 6,20 10,20 polyline 16,20 20,20 20,16"
tool CroppFitButton "rectangle 6,6 20,20 line 9,13 17,13"
tool CroppZoomPlusButton "circle 11,11 11,4 line 16,16 22,22 line 8,11 14,11 line 11,8 11,14"
tool CroppZoomMinusButton "circle 11,11 11,4 line 16,16 22,22 line 8,11 14,11"
tool CroppRotateCW "arc 5,5 21,21 180,90 line 21,13 24,9 line 21,13 17,10"
tool CroppRotateCCW "arc 5,5 21,21 90,360 line 5,13 2,9 line 5,13 9,10"

# The camera pages' small buttons.
convert -size 26x13 xc:"$ink" -fill white -draw 'polygon 8,6 16,1 16,11' "$out/ButtonDCCompareLeft.jpg"
convert -size 26x13 xc:"$ink" -fill white -draw 'polygon 18,6 10,1 10,11' "$out/ButtonDCCompareRight.jpg"
for n in 1 2; do
  convert -size 58x32 xc:'rgb(200,214,232)' -fill "$accent" -draw 'circle 18,16 18,7' -fill "$ink" -pointsize 16 \
    -annotate +34+22 "$n" "$out/DCLamp$n.jpg"
  convert "$out/DCLamp$n.jpg" -fill none -stroke "$ink" -strokewidth 3 -draw 'rectangle 1,1 56,30' "$out/DCLamp${n}Pr.jpg"
done
rotate() {
  convert -size 38x37 xc:'rgb(200,214,232)' -stroke "$ink" -strokewidth 3 -fill none -draw "$2" "$out/$1.jpg"
  convert -size 38x37 xc:'rgb(150,172,200)' -stroke "$ink" -strokewidth 3 -fill none -draw "$2" "$out/$1Pr.jpg"
}
rotate DCLoadImageRotateCW "arc 9,9 29,29 180,90 line 29,19 33,14 line 29,19 24,15"
rotate DCLoadImageRotateCCW "arc 9,9 29,29 90,360 line 9,19 5,14 line 9,19 14,15"
# The picture pages' view buttons (38 x 37) and matrix sizes (56 x 41).
rotate VariationsMatrixButton "rectangle 8,8 16,16 rectangle 22,8 30,16 rectangle 8,21 16,29 rectangle 22,21 30,29"
rotate VariationsCrossButton "line 19,6 19,31 line 6,18 32,18"
rotate VariationsCompareButton "rectangle 6,10 17,27 rectangle 21,10 32,27"
rotate VariationsZoomButton "circle 16,16 16,8 line 22,22 31,31"
matrix() {
  local draw=""
  for x in $(seq 0 $(($2 - 1))); do for y in $(seq 0 $(($2 - 1))); do
    draw="$draw rectangle $((10 + x * 36 / $2)),$((4 + y * 33 / $2)) $((10 + (x + 1) * 36 / $2 - 2)),$((4 + (y + 1) * 33 / $2 - 2))"
  done; done
  convert -size 56x41 xc:'rgb(200,214,232)' -fill "$light" -stroke "$ink" -draw "$draw" "$out/$1.jpg"
  convert -size 56x41 xc:'rgb(150,172,200)' -fill "$light" -stroke "$ink" -draw "$draw" "$out/$1Pr.jpg"
}
matrix Variations3By3 3
matrix Variations5By5 5
# The editor's adjustment groups: tabs whose chosen one is dark.
group() {
  convert -size "$2"x31 xc:'rgb(200,214,232)' -fill "$ink" -draw "rectangle 0,29 $2,31" "$out/$1.jpg"
  convert -size "$2"x31 xc:"$ink" "$out/$1Pr.jpg"
}
group EditorLightnessContrast 173
group EditorSaturation 133
group EditorGrayBalance 136
group EditorColorCorrection 191

# The on-screen indicators (230 wide; the tallest kind 341 high).
for name in ContrastIndicatorBack BrightnessIndicatorBack RGBIndicatorBack PresetIndicatorBack MeasuringIndicatorBack \
  PositioningIndicatorBack LuminanceIndicatorBack; do
  convert -size 230x400 gradient:'rgb(58,90,126)'-'rgb(44,70,100)' -fill 'rgb(236,240,246)' \
    -draw 'roundrectangle 6,44 223,180 6,6' -quality 90 "$out/$name.jpg"
done
# The quality indicator's scale: good in the middle, worse to both sides.
convert -size 30x186 gradient:'rgb(220,70,60)'-'rgb(90,180,90)' \( +clone -flip \) -append -rotate -90 -resize 186x30\! \
  -fill black -draw 'line 93,0 93,30 line 46,20 46,30 line 139,20 139,30' "$screens/QualityIndicatorBG.jpg"

# Status pictures.
convert -size 32x32 xc:'rgb(222,222,222)' -fill "$accent" -draw 'circle 16,16 16,6' "$out/DeviceFeedback1.jpg"
convert -size 32x32 xc:'rgb(222,222,222)' -fill 'rgb(220,70,60)' -draw 'circle 16,16 16,6' -stroke white -strokewidth 3 \
  -draw 'line 11,11 21,21 line 21,11 11,21' "$out/DeviceFeedback2.jpg"
convert -size 60x47 xc:'rgb(221,221,221)' -draw "push graphic-context scale 0.33,0.28 $lcd pop graphic-context" \
  -fill 'rgb(80,170,90)' -draw 'circle 48,34 48,25' "$out/MonitorProfileGood.jpg"
convert -size 60x47 xc:'rgb(221,221,221)' -draw "push graphic-context scale 0.33,0.28 $lcd pop graphic-context" \
  -fill 'rgb(220,70,60)' -draw 'circle 48,34 48,25' "$out/MonitorProfileFailure.jpg"
convert -size 80x80 xc:'rgb(221,221,221)' -fill 'rgb(80,170,90)' -draw 'circle 40,40 40,12' "$out/PrinterMeasuringOkIndi.jpg"
convert -size 80x80 xc:'rgb(221,221,221)' -fill 'rgb(220,70,60)' -draw 'circle 40,40 40,12' "$out/PrinterMeasuringErrIndi.jpg"
convert -size 80x80 xc:'rgb(221,221,221)' -fill 'rgb(160,170,180)' -draw 'circle 40,40 40,12' "$out/PrinterMeasuringDefIndi.jpg"
convert -size 30x30 xc:'rgb(221,221,221)' -fill "$ink" -draw 'polygon 20,6 20,24 8,15' "$out/PrinterMeasuringStepLeft.jpg"
convert -size 30x30 xc:'rgb(221,221,221)' -fill "$ink" -draw 'polygon 10,6 10,24 22,15' "$out/PrinterMeasStepRight.jpg"
convert -size 400x20 xc:'rgb(200,214,232)' "$out/PrinterHeaderHorz.jpg"
convert -size 20x400 xc:'rgb(200,214,232)' "$out/PrinterHeaderVert.jpg"
convert -size 376x265 xc:white -fill none -stroke 'rgb(150,170,195)' -strokewidth 2 -draw 'rectangle 20,20 356,245' \
  -fill 'rgb(150,170,195)' -stroke none -pointsize 60 -annotate +170+155 '?' "$out/UnknownTestChart.jpg"
convert -size 80x60 xc:'rgb(200,214,232)' -fill "$ink" -draw 'polygon 30,16 30,44 54,30' "$out/MovieButton.jpg"
convert -size 80x60 xc:'rgb(150,172,200)' -fill "$ink" -draw 'polygon 30,16 30,44 54,30' "$out/MovieButtonPr.jpg"
# The measuring page's title over the chart (300 x 24), by hand and on the scanning table.
for chart in "CMYK:CMYK test chart" "RGB:RGB test chart" "Scan:Scanner test chart"; do
  name=PrinterChart${chart%%:*}Title
  convert -size 300x24 xc:'rgb(248,250,252)' -fill "$ink" -pointsize 15 -annotate +2+17 "${chart#*:}" "$out/$name.jpg"
  cp "$out/$name.jpg" "$out/$name-IO.jpg"
done
