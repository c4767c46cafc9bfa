#!/bin/bash
# Starts or stops the Wine session of a build tree, or runs a command in a
# Wine session of its own:
#   wine-session.sh start [--fresh] BUILD_DIR
#                                     prefix, Xvfb when there is no $DISPLAY,
#                                     one persistent wineserver; a copy of the
#                                     booted prefix for the sessions of their own.
#                                     The prefix is as the programs of the last
#                                     session left it (the profiles and records a
#                                     wizard installed); --fresh makes it anew
#                                     (ctest's session)
#   wine-session.sh stop BUILD_DIR    stops what start started, and the
#                                     sessions of their own still running; the
#                                     prefix stays for the next start
#   wine-session.sh run BUILD_DIR NAME COMMAND [ARGS...]
#       runs COMMAND in the session NAME: a copy of the booted prefix
#       (BUILD_DIR/wine-sessions/NAME), its own Xvfb display and wineserver;
#       the Wine programs COMMAND starts through wine-run.sh run there
#       (SUITE_WINE_SESSION=NAME).  Stopped and removed after COMMAND, whose
#       exit code it returns.  So tests that drive whole programs' windows run
#       side by side without sharing a screen, a registry or prefix files.
#   wine-session.sh start|stop BUILD_DIR NAME   the session NAME alone; its
#       prefix, a copy of the booted one when it has none, stays between them
# With SUITE_WINDOW_MANAGER naming a window manager (openbox), a session
# that starts its own Xvfb runs that manager on it, and Wine leaves its
# windows to it as on a desktop: for the tests of focus and stacking.
# Starting twice is harmless; stop only stops what start recorded.
# In a test (SUITE_TEST_DEADLINE, wine-env.sh) the start waits for each part
# of the session as long as the test may, less the time to stop the session;
# run stops its command then.
set -eu
action=$1
shift
fresh=
if [ "${1:-}" = --fresh ]; then
  fresh=1
  shift
fi
set -- "$action" "$@"
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
sessions="$build/wine-sessions"
booted="$sessions/.booted"  # the tree's prefix as wineboot left it
new_prefix="$build/wine-new-prefix"  # a prefix wineboot made, which no test has run in
desktop="$build/bin/wine_desktop.exe"  # keeps Wine's desktop for a session

fail() {
  echo "wine-session: $*" >&2
  exit 1
}

# What a session takes to stop (its wineserver, window manager and Xvfb
# ended, its prefix removed), kept from a test's time for that.
stop_seconds=30

# The second (since 1970) by which a part of the set-up must be there: in a
# test, its deadline less the session's stop, however long that is on a
# busy machine; by hand, two minutes from now.
set_up_end() {
  if [ -n "${SUITE_TEST_DEADLINE:-}" ]; then
    echo $((SUITE_TEST_DEADLINE - stop_seconds))
  else
    echo $((EPOCHSECONDS + 120))
  fi
}

# wait_for WHAT COMMAND... — until COMMAND holds, up to the set-up's end;
# what it waits for is told once that takes over ten seconds.
wait_for() {
  local what=$1 begun=$SECONDS told= end
  end=$(set_up_end)
  shift
  until "$@"; do
    [ "$EPOCHSECONDS" -lt "$end" ] || fail "$what not there after $((SECONDS - begun)) s, the time the test had left"
    if [ -z "$told" ] && [ $((SECONDS - begun)) -ge 10 ]; then
      echo "wine-session: waiting for $what" >&2
      told=1
    fi
    sleep 0.1
  done
}

# A process's start (clock ticks after boot), which tells it from a later
# process of the same number.
started_at() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  set -- ${stat##*) }
  echo "${20}"
}

# remember_process FILE PID — the process this script started, to stop it later.
remember_process() {
  echo "$2 $(started_at "$2")" > "$1"
}

# stop_process FILE — the process remember_process noted, stopped while it
# still runs: a number noted by a session that ended long ago may be
# another program's by now, which is left alone.
stop_process() {
  local pid= start=
  [ -f "$1" ] || return 0
  read -r pid start < "$1" || true
  if [ -n "$start" ] && [ "$(started_at "$pid")" = "$start" ]; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$1"
}

# running PID FAILURE — whether the process this script started still
# runs; fails the start, telling FAILURE, once it has ended.
running() {
  kill -0 "$1" 2>/dev/null || fail "$2"
}

# The server's socket: in the folder below /tmp that the prefix's file
# "wineserver" names (Debian's Wine), else in Wine's usual one.
server_socket() {
  local folder=".wine-$(id -u)"
  [ -r "$WINEPREFIX/wineserver" ] && folder=$(cat "$WINEPREFIX/wineserver")
  printf '/tmp/%s/server-%x-%x/socket' "$folder" "0x$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")"
}

# Whether a wineserver of the prefix answers on its socket.
server_running() {
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$(server_socket)" 2>/dev/null
}

# Xvfb picks a free display itself and writes its number once it is ready.
# In a session of its own, so that the test runner's clean-up of the
# caller's process group leaves it running.
start_xvfb() {
  local number="$WINEPREFIX/.suite-display-number" n xvfb
  rm -f "$number"
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 3>"$number" &
  xvfb=$!
  remember_process "$WINEPREFIX/.suite-xvfb-pid" $xvfb
  wait_for "Xvfb's display number (in $number)" xvfb_ready $xvfb "$number"
  n=$(tr -dc 0-9 < "$number")
  [ -n "$n" ] || fail "Xvfb did not start"
  echo ":$n" > "$WINEPREFIX/.suite-display"
  DISPLAY=":$n"
  export DISPLAY
  [ -z "${SUITE_WINDOW_MANAGER:-}" ] || start_window_manager
}

xvfb_ready() {
  [ -s "$2" ] || { running "$1" "Xvfb ended before it gave its display number"; false; }
}

# The window manager SUITE_WINDOW_MANAGER names, on the session's display,
# ready once it has announced itself on the root window.
start_window_manager() {
  command -v "$SUITE_WINDOW_MANAGER" >/dev/null || fail "no window manager $SUITE_WINDOW_MANAGER (scripts/setup.sh installs it)"
  local manager
  setsid "$SUITE_WINDOW_MANAGER" </dev/null >/dev/null 2>&1 &
  manager=$!
  remember_process "$WINEPREFIX/.suite-wm-pid" $manager
  wait_for "the window manager $SUITE_WINDOW_MANAGER" window_manager_there $manager
}

# A look that the X server does not answer within ten seconds is taken again.
window_manager_there() {
  timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { running "$1" "the window manager $SUITE_WINDOW_MANAGER ended before it announced itself"; false; }
}

stop_window_manager() {
  stop_process "$WINEPREFIX/.suite-wm-pid"
}

# A persistent server keeps every program in one Wine session (its output
# goes nowhere, or it would hold the caller's pipe open); wineboot starts
# Wine's own services there, detached from the caller, rather than inside
# the first program; so does keep_desktop Wine's desktop.
serve() {
  setsid -f wineserver -p </dev/null >/dev/null 2>&1 || true
  wait_for "the wineserver's socket $(server_socket)" test -S "$(server_socket)"
  wineboot </dev/null >/dev/null 2>&1
  keep_desktop
}

# Wine's desktop, "explorer /desktop".  Without it the first window call of
# every program starts one inside that program, holding the program's
# standard error (a test's pipe), and waits for it ten seconds at most; it
# closes again a second after the session's last other program ends.  The
# tree's wine_desktop keeps one for the session, detached from the caller.
keep_desktop() {
  [ -f "$desktop" ] || fail "no $desktop: build the tree first"
  desktop_there && return 0  # started twice
  setsid -f wine "$desktop" hold </dev/null >/dev/null 2>&1
  wait_for "Wine's desktop (explorer /desktop)" desktop_there
}

# A look that has not ended within half a minute is taken again.
desktop_there() {
  timeout 30 wine "$desktop" </dev/null >/dev/null 2>&1
}

# Xvfb has no window manager: Wine would wait two seconds for one to
# withdraw every window a program hides.  There Wine places its windows
# itself; on a desktop, or with the session's own window manager, that
# manager does.
place_windows() {
  local managed=Y
  [ -f "$WINEPREFIX/.suite-xvfb-pid" ] && [ ! -f "$WINEPREFIX/.suite-wm-pid" ] && managed=N
  grep -qx "\"Managed\"=\"$managed\"" "$WINEPREFIX/user.reg" 2>/dev/null && return 0  # a copy has it already
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d $managed /f </dev/null >/dev/null 2>&1
}

# With --fresh (and when it has none yet) the tree's prefix starts the
# session as a copy of a new prefix: what the tests of an earlier run wrote
# into its registry and files (a calibration record whose reminder is due,
# say) is gone.  Its own files (.suite-*: the display of this session) stay.
renew_prefix() {
  if [ ! -d "$new_prefix" ]; then
    rm -rf "$new_prefix.part"
    WINEPREFIX="$new_prefix.part" wineboot </dev/null >/dev/null 2>&1
    WINEPREFIX="$new_prefix.part" wineserver -w
    mv "$new_prefix.part" "$new_prefix"
  fi
  find "$WINEPREFIX" -mindepth 1 -maxdepth 1 ! -name '.suite-*' -exec rm -rf {} +
  cp -a "$new_prefix/." "$WINEPREFIX/"
}

# The prefix brought up to date by wineboot under a server that ends with
# the last program, so that its registry is on disk, then copied for the
# sessions of their own.
boot_and_copy() {
  if [ -n "$fresh" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
    renew_prefix
  fi
  wineboot </dev/null >/dev/null 2>&1
  place_windows
  wineserver -w
  rm -rf "$booted" "$booted.part"
  mkdir -p "$sessions"
  cp -a "$WINEPREFIX" "$booted.part"
  rm -f "$booted.part"/.suite-*
  mv "$booted.part" "$booted"
}

start_tree() {
  mkdir -p "$WINEPREFIX"
  if [ -z "${DISPLAY:-}" ]; then
    start_xvfb
  fi
  if ! server_running; then
    boot_and_copy
  elif [ ! -d "$booted" ]; then
    fail "a wineserver of $WINEPREFIX runs, started by hand: stop it first (wine-session.sh stop $build)"
  fi
  serve
  place_windows
  echo "wine session ready: prefix $WINEPREFIX, display ${DISPLAY}"
}

stop_tree() {
  local session
  for session in "$sessions"/*/; do
    [ -d "$session" ] && "$0" stop "$build" "$(basename "$session")"
  done
  rm -rf "$sessions"
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true  # its registry written for the next start
  stop_window_manager
  if [ -f "$WINEPREFIX/.suite-xvfb-pid" ]; then
    stop_process "$WINEPREFIX/.suite-xvfb-pid"
    rm -f "$WINEPREFIX/.suite-display"
  fi
  echo "wine session stopped"
}

# A session of its own always has its own screen: roads side by side must
# not see each other's windows.
start_own() {
  [ -d "$booted" ] || fail "no booted prefix in $booted: start the tree's session first (wine-session.sh start $build)"
  stop_own  # what a killed run left running
  [ -d "$WINEPREFIX" ] || cp -a "$booted" "$WINEPREFIX"
  start_xvfb
  serve
  place_windows
  echo "wine session $SUITE_WINE_SESSION ready: prefix $WINEPREFIX, display ${DISPLAY}"
}

stop_own() {
  [ -d "$WINEPREFIX" ] || return 0
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  stop_window_manager
  stop_process "$WINEPREFIX/.suite-xvfb-pid"
  rm -f "$WINEPREFIX/.suite-display" "$WINEPREFIX/.suite-display-number"
}

# Runs the command; in a test, until the test's deadline less the
# session's stop at most (the command learns that end as its deadline),
# then stops it and says so.  Returns the command's exit code.
run_within_deadline() {
  if [ -z "${SUITE_TEST_DEADLINE:-}" ]; then
    "$@"
    return
  fi
  local status left
  SUITE_TEST_DEADLINE=$((SUITE_TEST_DEADLINE - stop_seconds))
  left=$((SUITE_TEST_DEADLINE - EPOCHSECONDS))
  timeout -k 10 $((left > 1 ? left : 1)) "$@"
  status=$?
  [ $status -ne 124 ] || echo "wine-session: the command still ran at the test's deadline, stopped: $*" >&2
  return $status
}

suite_test_deadline
case "$action" in
start|stop)
  if [ $# -ge 3 ]; then
    SUITE_WINE_SESSION=$3
    export SUITE_WINE_SESSION
  else
    unset SUITE_WINE_SESSION
  fi
  suite_wine_env "$build"
  # The daemons started here outlive this script: they must not inherit any
  # descriptor of the caller (ctest waits until every copy of its pipes closes).
  suite_close_inherited_fds
  if [ -n "${SUITE_WINE_SESSION:-}" ]; then
    "${action}_own"
    [ "$action" = start ] || echo "wine session $SUITE_WINE_SESSION stopped"
  else
    "${action}_tree"
  fi
  ;;
run)
  name=$3
  shift 3
  # A new copy of the booted prefix, removed after the command.
  discard() {
    "$0" stop "$build" "$name"
    rm -rf "$sessions/$name"
  }
  trap discard EXIT
  discard >/dev/null  # what a killed run left
  "$0" start "$build" "$name"
  set +e
  run_within_deadline env SUITE_WINE_SESSION="$name" "$@"
  ;;
*)
  echo "usage: $0 start [--fresh] BUILD_DIR | start|stop BUILD_DIR [NAME] | run BUILD_DIR NAME COMMAND [ARGS...]" >&2
  exit 2
  ;;
esac
