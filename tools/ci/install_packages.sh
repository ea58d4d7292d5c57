#!/usr/bin/env bash
# Installs, from Debian's packages only, everything the build, the server and the tests need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libsqlite3-dev sqlite3 libpq-dev unixodbc-dev odbc-postgresql tdsodbc
  libcurl4-openssl-dev zlib1g-dev libgtest-dev libgmock-dev libreadline-dev
  fonts-arphic-uming fonts-arphic-ukai fonts-liberation2 fonts-noto-cjk
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(postgresql postgresql-client poppler-utils cups cups-bsd printer-driver-cups-pdf procps vsftpd
             clang libclang-rt-dev dpkg-dev file)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
