# Sourced by the Wine scripts: the environment of a build tree's Wine session.
suite_wine_env() {
  WINEPREFIX="$(cd "$1" && pwd)/wine-prefix"
  WINEARCH=win64
  WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko: the suite needs neither and their installers would ask.
  WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
  if [ -z "${DISPLAY:-}" ] && [ -f "$WINEPREFIX/.suite-display" ]; then
    DISPLAY=$(cat "$WINEPREFIX/.suite-display")
    export DISPLAY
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
