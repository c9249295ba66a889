#!/usr/bin/env bash
# Installs what building and running the game needs (scripts/play-packages.txt, nothing of the
# tests'), builds the game and its data (nothing else), and starts it, one line per stage. Warnings
# never stop a player's build: a newer compiler may warn where ours did not.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/scripts/play-packages.txt"
log="$root/build/play-build.log"
mkdir -p "$root/build"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  echo "play: configuring the build in build/"
  if ! cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQB_WERROR=OFF \
    -DQB_BUILD_TESTS=OFF -DQB_BUILD_BENCH=OFF -DQB_BUILD_SERVER=OFF >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
fi
if [ -x "$root/build/quasarball" ]; then
  echo "play: bringing the build up to date"
else
  echo "play: building the game and its data (the first time takes a few minutes)"
fi
if ! cmake --build "$root/build" --target quasarball >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
echo "play: starting build/quasarball"
exec "$root/build/quasarball" "$@"
