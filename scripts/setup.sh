#!/bin/bash
# Installs what the suite needs to build and test both trees, from Debian's
# packages.  Idempotent: does nothing when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config dpkg-dev lld
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
  wine wine64 xvfb xauth
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libboost-dev
  googletest libgtest-dev libbenchmark-dev
  liblcms2-dev liblcms2-utils icc-profiles-free argyll argyll-ref locales edid-decode
  libtiff-tools libjpeg-turbo-progs imagemagick libimage-exiftool-perl
  qt6-base-dev libqt6sql6-sqlite sqlite3
  # Test only: Vxcheck's tests fail a read of its history through SQLite's file layer.
  libsqlite3-dev
  python3 python3-numpy python3-scipy icoutils faketime
  # the spelling check of the help texts (tests only)
  aspell aspell-en
  libgs-common gsfonts
  # Test only: renders the sheets the simulated printer printed (outside/spooler).
  ghostscript
  # Test only: a window manager on a session's Xvfb (SUITE_WINDOW_MANAGER,
  # scripts/wine-session.sh) for the tests of focus and stacking, xprop,
  # which sees it ready, and XTest, with which the display roads type on the
  # screen's keyboard (scripts/screen_keyboard.py); Vxcheck's tests ask it
  # through xcb to move or roll up a window, on a screen that xcompmgr composes
  # for some of them; Vxcheck itself reads the shapes of other windows
  # through xcb, the screen's pixels through memory it shares with the X
  # server and the server's reports of the drawing on the screen (DAMAGE).
  openbox xcompmgr x11-utils libxtst6 libxcb1-dev libxcb-shape0-dev libxcb-shm0-dev libxcb-damage0-dev
  # Test only: keeps every core busy while the wizards' roads run three
  # times over (scripts/roads-under-load.sh).
  stress-ng
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: run as root to install packages" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Tests of locale-independent number formatting need a locale whose
# decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi

# The Windows tree cross-builds libjpeg and libpng from cached upstream sources.
"$(dirname "$0")/fetch-sources.sh" >/dev/null
echo "setup: all packages and sources present"
