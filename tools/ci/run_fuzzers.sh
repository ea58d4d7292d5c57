#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each for a fixed time
# (default 20 s). Skipped with a note when clang or its fuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
build=${FUZZ_BUILD_DIR:-build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzzers: clang++ not found, skipped" >&2
  exit 0
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTCPSRV_FUZZERS=ON >/dev/null
targets=(fuzz_framer fuzz_big5 fuzz_ini fuzz_masking fuzz_order_bodies fuzz_table_format fuzz_export_file)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  # Inputs that once found a fault start every run.
  [ -d "tests/fuzz/seeds/$t" ] && cp "tests/fuzz/seeds/$t"/* "$corpus"/
  echo "fuzzers: $t for ${seconds}s"
  # Qt keeps some allocations for the life of the process: leaks are not what these look for.
  "$build/tests/fuzz/$t" -max_total_time="$seconds" -detect_leaks=0 -artifact_prefix="$build/$t-" "$corpus" \
    >"$build/$t.log" 2>&1 || { tail -40 "$build/$t.log"; echo "fuzzers: $t FAILED" >&2; exit 1; }
  tail -1 "$build/$t.log"
done
