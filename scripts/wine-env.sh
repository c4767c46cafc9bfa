# Sourced by the Wine scripts: the environment of a build tree's Wine
# session, or of the session of its own that SUITE_WINE_SESSION names
# (wine-session.sh run): a prefix copied from the tree's, with its own X
# display whatever $DISPLAY says.
suite_wine_env() {
  local build
  build="$(cd "$1" && pwd)"
  if [ -n "${SUITE_WINE_SESSION:-}" ]; then
    WINEPREFIX="$build/wine-sessions/$SUITE_WINE_SESSION"
  else
    WINEPREFIX="$build/wine-prefix"
  fi
  WINEARCH=win64
  WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko: the suite needs neither and their installers would ask.
  # No menu builder: wineboot would start it, writing menu entries into the
  # user's home and bringing up a desktop that closes when it ends.
  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
  if { [ -z "${DISPLAY:-}" ] || [ -n "${SUITE_WINE_SESSION:-}" ]; } && [ -f "$WINEPREFIX/.suite-display" ]; then
    DISPLAY=$(cat "$WINEPREFIX/.suite-display")
    export DISPLAY
  fi
}

# The test's deadline: the second (since 1970) by which the running test
# must be done, SUITE_TEST_DEADLINE, handed on to everything it starts.
# The first of these scripts a ctest entry runs sets it from the entry's
# own limit (SUITE_TEST_TIMEOUT, cmake/TestFramework.cmake); outside a
# test there is none.
suite_test_deadline() {
  if [ -z "${SUITE_TEST_DEADLINE:-}" ] && [ -n "${SUITE_TEST_TIMEOUT:-}" ]; then
    SUITE_TEST_DEADLINE=$((EPOCHSECONDS + SUITE_TEST_TIMEOUT))
    export SUITE_TEST_DEADLINE
  fi
}

# Closes every descriptor above 2 of the calling shell (bash).
suite_close_inherited_fds() {
  local fd
  for fd in /proc/$$/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-"
  done
  return 0
}
