#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test (run as root on Debian).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/ci/install_packages.sh --tests
env_file=$(mktemp)
trap 'rm -f "$env_file"' EXIT
bash tools/ci/start_postgres.sh "$env_file"
source "$env_file"
export TCPSRV_REQUIRE_PG=1
bash tools/ci/start_ftp.sh "$env_file"
source "$env_file"
export TCPSRV_REQUIRE_FTP=1
if bash tools/ci/start_cups.sh "$env_file"; then
  source "$env_file"
else
  echo "warning: no CUPS print queue; the print-queue tests will be skipped" >&2
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# The fuzzers (clang, libFuzzer) for 20 s each, before the test suite.
bash tools/ci/run_fuzzers.sh 20
# A test that fails is run once more (end-to-end tests on a shared 2-core machine); a fault
# that repeats still fails the run.
ctest --test-dir build --output-on-failure -j2 --timeout 600 --repeat until-pass:2
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/);
# any sanitizer report fails the run.
bash tools/ci/run_sanitized_tests.sh
