#!/bin/bash
# Draws the help pane's pictures: usage  make_help_pictures.sh HELP
#
# HELP is an installed "Help" folder (<instrument>/<step folder>/Step<n>.txt).
# Every text page "Step<n>.txt" gets the picture "Step<n>.jpg" beside it,
# 184 x 172 as the help pane shows it: the step's motif drawn by
# ImageMagick on the pane's blue gradient.  Each motif is drawn once and
# copied to the pages that show it.  The loop over the pages starts no
# process (a process per page made the step take a minute).
set -e
help=$1

. "$(dirname "$0")/motifs.sh"

# The motif of a step folder (relative to the instrument folder) for the
# instrument folder, into $shapes: the calibration and measuring steps
# show the instrument that calibrates and measures there.
motif() {
  case $2/$1 in
    VxTable/PrinterWizard/7 | VxTable/ScannerWizard/3) shapes="$table_tile"; return ;;
    VxDisplay*/MonitorWizard/8 | VxDisplay*/ProjectorWizard/8) shapes="$colorimeter_dark"; return ;;
  esac
  case $1 in
    Start) shapes="$welcome" ;;
    MonitorWizard/2) shapes="$monitor" ;;
    MonitorWizard/4 | ProjectorWizard/4) shapes="$curve" ;;
    MonitorWizard/[567]) shapes="$lamp" ;;
    MonitorWizard/8 | ProjectorWizard/8 | PrinterWizard/7 | ScannerWizard/3 | DCWizard/DCCalibrateLightPage) shapes="$tile" ;;
    MonitorWizard/9 | MonitorWizard/14) shapes="$monitor $instrument_on_screen" ;;
    MonitorWizard/1[0-3]) shapes="$monitor $needle" ;;
    ProjectorWizard/9 | ProjectorWizard/14) shapes="$projector" ;;
    PrinterWizard/2) shapes="$printer" ;;
    PrinterWizard/4) shapes="$inks" ;;
    PrinterWizard/8/Table | ScannerWizard/4/Table) shapes="$table_chart" ;;
    PrinterWizard/8 | ScannerWizard/4) shapes="$chart $strip $handheld" ;;
    PrinterWizard/10 | ScannerWizard/6) shapes="$disk" ;;
    PrinterWizard/11 | ScannerWizard/10 | DCWizard/DCCalculateProfilePage) shapes="$gears" ;;
    ScannerWizard/2 | ScannerWizard/2/*) shapes="$chart" ;;
    ScannerWizard/7) shapes="$scanner" ;;
    ScannerWizard/8 | DCWizard/DCCroppingPage) shapes="$chart $corners" ;;
    ScannerWizard/9 | DCWizard/DCCompare*) shapes="$compare" ;;
    DCWizard/DCStartPage | DCWizard/DCLoadChartPage) shapes="$camera" ;;
    DCWizard/DCCheckLightingEquipment) shapes="$two_lamps" ;;
    DCWizard/DCSelectLightSourcePage | DCWizard/DCMeasureLightPage) shapes="$lamp" ;;
    DCWizard/DCLoadTestImagePage | EditorWizard/EditorLoadTestImagePage) shapes="$landscape" ;;
    DCWizard/DCAdjust* | EditorWizard/EditorAdjustSettingsPage) shapes="$matrix" ;;
    EditorWizard/EditorChooseDirectionPage) shapes="$arrows" ;;
    *) shapes="$document" ;;  # the last pages and the editor's profile
  esac
}

draw() {  # motif text, output file
  convert -size 184x172 gradient:'rgb(230,236,244)-rgb(170,190,215)' -strokewidth 1 -draw "$1" -quality 90 "$2"
}

# The pictures of the pages that show each motif, one name a line.
declare -A pages
cd "$help"
while read -r page; do
  folder=${page#./*/}
  instrument=${page#./}
  instrument=${instrument%%/*}
  case $folder in */*) folder=${folder%/*} ;; *) folder=. ;; esac
  motif "$folder" "$instrument"
  pages[$shapes]+="${page%.txt}.jpg"$'\n'
done < <(find . -name 'Step[0-9]*.txt' | sort)
for shapes in "${!pages[@]}"; do
  mapfile -t shown_on <<< "${pages[$shapes]%$'\n'}"
  draw "$shapes" "${shown_on[0]}"
  for ((i = 1; i < ${#shown_on[@]}; i += 500)); do
    tee "${shown_on[@]:i:500}" < "${shown_on[0]}" > /dev/null
  done
done
