#!/bin/sh
# Installs the help pane's texts: usage  install_help.sh SOURCE SCREENS
#
# SOURCE holds one folder per language; in it "Any" holds the texts of
# every step for all instruments, and a folder named as the help pane
# names an instrument ("VxPro", "VxDisplay", "VxDisplayLT") holds the
# texts that differ for it.  The help pane reads
# SCREENS/<language>/Help/<instrument>/<step folder>/, so every instrument
# folder gets the shared texts with its own laid over them; the light
# display colorimeter takes the display colorimeter's texts first.  Line
# ends become CR-LF, as Windows text files have them.
set -e
source=$1
screens=$2
layers() {
  case $1 in
    VxUnknown) echo "Any" ;;
    VxPro) echo "Any VxPro" ;;
    VxDisplay) echo "Any VxDisplay" ;;
    VxDisplayLT) echo "Any VxDisplay VxDisplayLT" ;;
  esac
}
for language_folder in "$source"/*/; do
  language=$(basename "$language_folder")
  for instrument in VxUnknown VxPro VxDisplay VxDisplayLT; do
    out="$screens/$language/Help/$instrument"
    rm -rf "$out"
    mkdir -p "$out"
    for layer in $(layers "$instrument"); do
      [ -d "$language_folder$layer" ] || continue
      (cd "$language_folder$layer" && find . -type f -name '*.txt') | while read -r file; do
        mkdir -p "$out/$(dirname "$file")"
        perl -pe 's/\r?\n/\r\n/' "$language_folder$layer/$file" > "$out/$file"
      done
    done
  done
done
