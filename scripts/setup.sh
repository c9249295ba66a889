#!/usr/bin/env bash
# Installs whatever Debian packages the given lists name and are missing, and says in one line
# what it does. Another package manager holding Debian's lock (a fresh machine's automatic
# updates, say) is waited for, up to ten minutes, instead of failing.
#
#   scripts/setup.sh LIST...      e.g. scripts/setup.sh scripts/play-packages.txt
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: scripts/setup.sh LIST..." >&2; exit 2; }

mapfile -t wanted < <(cat "$@" | grep -v -E '^\s*(#|$)')
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: the ${#wanted[@]} packages needed are installed"
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
lock=(-o DPkg::Lock::Timeout=600)
echo "setup: installing ${#missing[@]} Debian packages and what they need: ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "${sudo[@]}" apt-get "${lock[@]}" update -qq >"$log" 2>&1 ||
  ! "${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" \
    >>"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: installing the packages failed" >&2
  exit 1
fi
