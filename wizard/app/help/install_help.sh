#!/bin/sh
# Installs the help pane's texts: usage  install_help.sh SOURCE SCREENS
#
# SOURCE holds one folder per language; in it "Any" holds the texts of
# every step for all instruments, and a folder named as the help pane
# names an instrument ("VxPro", "VxTable", "VxDisplay", "VxDisplayLT")
# holds the texts that differ for it.  The help pane reads
# SCREENS/<language>/Help/<instrument>/<step folder>/, so every instrument
# folder gets the shared texts with its own laid over them; the scanning
# table's spectrophotometer takes the hand-held one's texts first, the
# light display colorimeter the display colorimeter's.  Line
# ends become CR-LF, as Windows text files have them.
set -e
source=$1
screens=$2
layers() {
  case $1 in
    VxUnknown) echo "Any" ;;
    VxPro) echo "Any VxPro" ;;
    VxTable) echo "Any VxPro VxTable" ;;
    VxDisplay) echo "Any VxDisplay" ;;
    VxDisplayLT) echo "Any VxDisplay VxDisplayLT" ;;
  esac
}
# Copies the texts of the layers (folders of the language folder $2 that
# exist), in order, into the folder $1; a later layer's text replaces an
# earlier one's.  One process for them all: a process per text made the
# step take a minute.
install_texts() {
  perl -MFile::Find -MFile::Path=make_path -e '
    my ($out, $language) = (shift, shift);
    for my $layer (grep { -d } map { "$language$_" } @ARGV) {
      find({ no_chdir => 1, wanted => sub {
        return unless -f && /\.txt$/;
        my $file = substr($File::Find::name, length $layer);
        (my $folder = "$out$file") =~ s{/[^/]*$}{};
        make_path($folder);
        open(my $in, "<:raw", $_) or die "$_: $!\n";
        my $text = do { local $/; <$in> };
        $text =~ s/\r?\n/\r\n/g;
        open(my $to, ">:raw", "$out$file") or die "$out$file: $!\n";
        print $to $text;
        close($to) or die "$out$file: $!\n";
      } }, $layer);
    }' "$@"
}
for language_folder in "$source"/*/; do
  language=$(basename "$language_folder")
  for instrument in VxUnknown VxPro VxTable VxDisplay VxDisplayLT; do
    out="$screens/$language/Help/$instrument"
    rm -rf "$out"
    mkdir -p "$out"
    install_texts "$out" "$language_folder" $(layers "$instrument")  # layer names hold no blanks
  done
done
