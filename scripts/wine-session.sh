#!/bin/bash
# Starts or stops the Wine session of a build tree:
#   wine-session.sh start BUILD_DIR   prefix, Xvfb when there is no $DISPLAY,
#                                     one persistent wineserver
#   wine-session.sh stop BUILD_DIR    stops what start started
# Starting twice is harmless; stop only stops what start recorded.
set -eu
action=$1
build=$2
here=$(dirname "$0")
. "$here/wine-env.sh"
suite_wine_env "$build"
state="$WINEPREFIX"
mkdir -p "$state"

# The daemons started here outlive this script: they must not inherit any
# descriptor of the caller (ctest waits until every copy of its pipes closes).
suite_close_inherited_fds

case "$action" in
start)
  if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display itself and writes its number once it is
    # ready.  In a session of its own, so that the test runner's clean-up
    # of this script's process group leaves it running.
    rm -f "$state/.suite-display-number"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
      </dev/null >/dev/null 2>&1 3>"$state/.suite-display-number" &
    echo $! > "$state/.suite-xvfb-pid"
    i=0
    while [ ! -s "$state/.suite-display-number" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    n=$(tr -dc 0-9 < "$state/.suite-display-number")
    [ -n "$n" ] || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
    echo ":$n" > "$state/.suite-display"
    DISPLAY=":$n"
    export DISPLAY
  fi
  # A persistent server keeps every test in one Wine session; its output
  # goes nowhere, or it would hold the caller's pipe open.
  setsid -f wineserver -p </dev/null >/dev/null 2>&1 || true
  i=0
  socket=$(printf '/tmp/.wine-%s/server-%x-%x/socket' "$(id -u)" "0x$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  while [ ! -S "$socket" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  # wineboot creates or updates the prefix and starts Wine's own services
  # here, detached from the caller, rather than inside the first test.
  wineboot </dev/null >/dev/null 2>&1
  # Xvfb has no window manager: Wine would wait two seconds for one to
  # withdraw every window a program hides.  There Wine places its windows
  # itself; on a desktop its window manager does.
  managed=Y
  [ -f "$state/.suite-xvfb-pid" ] && managed=N
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d $managed /f </dev/null >/dev/null 2>&1
  echo "wine session ready: prefix $WINEPREFIX, display ${DISPLAY}"
  ;;
stop)
  wineserver -k </dev/null >/dev/null 2>&1 || true
  if [ -f "$state/.suite-xvfb-pid" ]; then
    kill $(cat "$state/.suite-xvfb-pid") 2>/dev/null || true
    rm -f "$state/.suite-xvfb-pid" "$state/.suite-display"
  fi
  echo "wine session stopped"
  ;;
*)
  echo "usage: $0 start|stop BUILD_DIR" >&2
  exit 2
  ;;
esac
