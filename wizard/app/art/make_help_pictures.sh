#!/bin/bash
# Draws the help pane's pictures: usage  make_help_pictures.sh HELP
#
# HELP is an installed "Help" folder (<instrument>/<step folder>/Step<n>.txt).
# Every text page "Step<n>.txt" gets the picture "Step<n>.jpg" beside it,
# 184 x 172 as the help pane shows it: the step's motif drawn by
# ImageMagick on the pane's blue gradient.  Each motif is drawn once and
# copied to the pages that show it.
set -e
help=$1
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT

. "$(dirname "$0")/motifs.sh"

# The motif of a step folder (relative to the instrument folder).
motif() {
  case $1 in
    Start) echo "$welcome" ;;
    MonitorWizard/2) echo "$monitor" ;;
    MonitorWizard/4 | ProjectorWizard/4) echo "$curve" ;;
    MonitorWizard/[567]) echo "$lamp" ;;
    MonitorWizard/8 | ProjectorWizard/8 | PrinterWizard/7 | ScannerWizard/3 | DCWizard/DCCalibrateLightPage) echo "$tile" ;;
    MonitorWizard/9 | MonitorWizard/14) echo "$monitor $instrument_on_screen" ;;
    MonitorWizard/1[0-3]) echo "$monitor $needle" ;;
    ProjectorWizard/9 | ProjectorWizard/14) echo "$projector" ;;
    PrinterWizard/2) echo "$printer" ;;
    PrinterWizard/4) echo "$inks" ;;
    PrinterWizard/8 | ScannerWizard/4) echo "$chart $strip $handheld" ;;
    PrinterWizard/10 | ScannerWizard/6) echo "$disk" ;;
    PrinterWizard/11 | ScannerWizard/10 | DCWizard/DCCalculateProfilePage) echo "$gears" ;;
    ScannerWizard/2) echo "$chart" ;;
    ScannerWizard/7) echo "$scanner" ;;
    ScannerWizard/8 | DCWizard/DCCroppingPage) echo "$chart $corners" ;;
    ScannerWizard/9 | DCWizard/DCCompare*) echo "$compare" ;;
    DCWizard/DCStartPage | DCWizard/DCLoadChartPage) echo "$camera" ;;
    DCWizard/DCCheckLightingEquipment) echo "$two_lamps" ;;
    DCWizard/DCSelectLightSourcePage | DCWizard/DCMeasureLightPage) echo "$lamp" ;;
    DCWizard/DCLoadTestImagePage | EditorWizard/EditorLoadTestImagePage) echo "$landscape" ;;
    DCWizard/DCAdjust* | EditorWizard/EditorAdjustSettingsPage) echo "$matrix" ;;
    EditorWizard/EditorChooseDirectionPage) echo "$arrows" ;;
    *) echo "$document" ;;  # the last pages and the editor's profile
  esac
}

draw() {  # motif text, output file
  convert -size 184x172 gradient:'rgb(230,236,244)-rgb(170,190,215)' -strokewidth 1 -draw "$1" -quality 90 "$2"
}

cd "$help"
find . -name 'Step[0-9]*.txt' | sort | while read -r page; do
  folder=$(dirname "${page#./*/}")
  shapes=$(motif "$folder")
  key=$(echo "$shapes" | md5sum | cut -c1-32)
  [ -f "$cache/$key.jpg" ] || draw "$shapes" "$cache/$key.jpg"
  cp "$cache/$key.jpg" "${page%.txt}.jpg"
done
