#!/bin/bash
# Fetches the upstream source tarballs of the libraries that the Windows
# tree cross-builds (libjpeg-turbo, libpng) from Debian's source packages
# into a cache folder outside the repository, and prints the folder.
#   fetch-sources.sh [CACHE_DIR]
# Only the upstream .orig tarballs are kept.  Versions are tried in the
# order listed: the Sources index can name a version whose files are not
# served.
set -euo pipefail
cache=${1:-${SUITE_SOURCE_CACHE:-/var/cache/kesa-suite/sources}}
mkdir -p "$cache"

want=(
  "libjpeg-turbo 2.1.5 1:2.1.5-2"
  "libpng1.6 1.6.39 1.6.39-2+deb12u5 1.6.39-2+deb12u6 1.6.39-2"
)

ensure_deb_src() {
  if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    local list=/etc/apt/sources.list.d/debian.sources
    [ -f "$list" ] || { echo "fetch-sources: no $list to copy deb-src entries from" >&2; exit 1; }
    sed 's/^Types: deb$/Types: deb-src/' "$list" > /etc/apt/sources.list.d/suite-deb-src.sources
    apt-get update -q >/dev/null
  fi
}

for entry in "${want[@]}"; do
  read -r package upstream versions <<<"$entry"
  tarball=$(ls "$cache/${package}_${upstream}.orig.tar."* 2>/dev/null | head -n 1 || true)
  [ -n "$tarball" ] && continue
  ensure_deb_src
  work=$(mktemp -d)
  ok=
  for v in $versions; do
    # A failed fetch of the Debian parts still leaves the upstream tarball.
    (cd "$work" && apt-get source -q --download-only "$package=$v" >/dev/null 2>&1) || true
    if ls "$work/${package}_${upstream}.orig.tar."* >/dev/null 2>&1; then
      mv "$work/${package}_${upstream}.orig.tar."* "$cache/"
      ok=1
      break
    fi
  done
  rm -rf "$work"
  [ -n "$ok" ] || { echo "fetch-sources: no version of $package could be downloaded" >&2; exit 1; }
done
echo "$cache"
