#!/usr/bin/env bash
# Installs the packages, builds tcpsrv and starts it on the embedded SQLite database (port 3501).
# Extra arguments go to tcpsrv; without a display it runs headless and starts serving at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/ci/install_packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tcpsrv
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  exec build/tcpsrv --headless --start-delay 0 "$@"
fi
exec build/tcpsrv "$@"
