#!/usr/bin/env bash
# Builds the server, the hand client and every test program with AddressSanitizer and
# UndefinedBehaviorSanitizer in a second build folder (default build-asan) and runs the whole
# test suite there. The tests that start the server start this folder's sanitized binary.
# Any memory error, undefined behaviour or leak of our own code fails the run; the font
# and OpenSSL libraries' own allocations are suppressed in tools/ci/lsan.supp.
#   SANITIZE_BUILD_DIR  build folder (default build-asan)
#   SANITIZE_JOBS       parallel compile jobs (default: the number of cores)
#   SANITIZE_CTEST_JOBS parallel tests (default 2)
#   extra arguments go to ctest (e.g. -R orders)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${SANITIZE_BUILD_DIR:-build-asan}
jobs=${SANITIZE_JOBS:-$(nproc)}
ctest_jobs=${SANITIZE_CTEST_JOBS:-2}

# -O1 and line tables only: a fast build whose reports still name file and line.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
  -DCMAKE_C_FLAGS_SANITIZE="-O1 -g1 $sanitize" -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1 $sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS_SANITIZE="$sanitize" \
  -DTCPSRV_TEST_TIMEOUT=900 >/dev/null

# Every sanitized process (test programs, the servers they start, the hand client) writes its
# report to a file here: the servers' exit status and error output are not what the tests look
# at, so a fault or leak of a server would otherwise pass unseen. A report's file name carries
# the program's name and process id. The test programs list their tests when built, so the
# options hold for the build too.
reports=$root/$build/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_init_order=1:detect_stack_use_after_return=0:log_exe_name=1:log_path=$reports/asan${ASAN_EXTRA_OPTIONS:+:$ASAN_EXTRA_OPTIONS}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_exe_name=1:log_path=$reports/ubsan
export LSAN_OPTIONS=suppressions=$root/tools/ci/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen

# Everything the tests run: the server, the hand client and the test programs (no benchmarks).
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\([a-z_]*_tests\): .*/\1/p' | sort -u)
start=$SECONDS
cmake --build "$build" -j"$jobs" --target tcpsrv tcpsrv-cli "${targets[@]}"
echo "sanitized: build $((SECONDS - start)) s"
start=$SECONDS
status=0
# Everything runs several times slower here, and a few tests wait a bounded time for the server:
# a test that fails is run once more. Any sanitizer report fails the run all the same.
# The descriptor-limit test is left to the normal build: at the limit the sanitizers' own
# memory checks cannot open a descriptor and report objects they could not inspect.
ctest --test-dir "$build" --output-on-failure -j"$ctest_jobs" --timeout 900 --repeat until-pass:2 \
  -E 'AtTheDescriptorLimitAcceptingWaitsWithoutSpinning' "$@" || status=$?
echo "sanitized: tests $((SECONDS - start)) s"
if compgen -G "$reports/*" >/dev/null; then
  for f in "$reports"/*; do
    echo "===== $f"
    head -80 "$f"
  done
  echo "sanitized: $(ls "$reports" | wc -l) sanitizer report(s), see $reports" >&2
  status=1
fi
exit $status
