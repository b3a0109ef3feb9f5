#!/usr/bin/env bash
# Builds the fuzzers with clang (AddressSanitizer, UndefinedBehaviorSanitizer
# and libFuzzer) and runs each for a bounded time, two at a time. A crash, a
# hang, a leak, an out-of-bounds access or undefined behaviour fails the
# run; the input that caused it is left in <build>/artifacts/<target>/.
# Once the fault is mended, that input goes to
# tests/data/fuzz-regressions/<target>/, which the normal test build replays.
# The vorbis and theora targets set their pages' checksums again after half
# of their mutations (fuzz/OggPageMutator.cpp), so that damage inside pages
# reaches the decoders.
#
#   fuzz/run_fuzzers.sh [target ...]        every target when none is named
#
#   FUZZ_SECONDS  time for each target (default 50)
#   FUZZ_JOBS     targets run side by side (default 2)
#   FUZZ_BUILD    the build folder (default build/fuzz); its corpus/
#                 keeps what earlier runs found, so later runs go deeper
#
# Prints one line per target and exits non-zero if any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-50}
parallel=${FUZZ_JOBS:-2}
build=${FUZZ_BUILD:-build/fuzz}
all=(png jpeg vorbis theora workbook animations textedit)
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all[@]}")

# The seeds of each target: the program's own data of that kind, the
# tests' data, and the small broken files in fuzz/seeds/<target>/.
seeds_of() {
  case "$1" in
    png) echo data/rcdata/*.png data/named/*.png tests/data/engine/*/*.png ;;
    vorbis) echo data/rcdata/*.ogg data/named/*.ogg tests/data/engine/*/*.ogg ;;
    theora) echo data/named/*.ogv ;;
    workbook) echo tests/data/workbook/*.xls ;;
  esac
  echo fuzz/seeds/"$1"/*
}

# Inputs longer than this are cut to it (the program's cartoons and long
# sounds too): a run stays quick and still reaches every header.
max_len_of() {
  case "$1" in
    theora) echo 65536 ;;
    *) echo 16384 ;;
  esac
}

log="$build/build.log"
mkdir -p "$build"
if ! { CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
         -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
         -DPESTREL_FUZZ=ON -DPESTREL_TESTS=OFF -DPESTREL_WERROR=ON &&
       cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"; } >"$log" 2>&1; then
  tail -n 30 "$log"
  echo "fuzz: the fuzzers do not build (whole log in $log)"
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
# Where the workbook target writes its files; in memory when possible.
PESTREL_FUZZ_SCRATCH=$(mktemp -d /dev/shm/pestrel-fuzz.XXXXXX 2>/dev/null || mktemp -d)
export PESTREL_FUZZ_SCRATCH
trap 'rm -rf "$PESTREL_FUZZ_SCRATCH"' EXIT

# Runs one target and writes its one-line result to <build>/results/<target>.
run_target() {
  local target=$1
  local corpus="$build/corpus/$target" seeds="$build/seeds/$target"
  local artifacts="$build/artifacts/$target/" out="$build/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$out")"
  rm -rf "$seeds" && mkdir -p "$seeds"
  for file in $(seeds_of "$target"); do
    [[ -f "$file" ]] && cp "$file" "$seeds/"
  done
  local status=0
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len_of "$target")" -print_final_stats=1 -artifact_prefix="$artifacts" \
    "$corpus" "$seeds" >"$out" 2>&1 || status=$?
  local runs inputs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out" | tail -n 1)
  inputs=$(find "$corpus" -type f | wc -l)
  if [[ $status -eq 0 ]]; then
    echo "fuzz $target: ${runs:-0} runs in ${seconds} s, $inputs inputs in the corpus: ok"
  else
    local what
    what=$(grep -m 1 -E '^(SUMMARY: |==[0-9]+== ?ERROR: |fuzz entry: |ALARM: )' "$out" || echo "exit status $status")
    echo "fuzz $target: FAILED: $what"
    echo "  reproducer: $(ls -t "$artifacts" 2>/dev/null | head -n 1 | sed "s|^|$artifacts|"); log: $out"
  fi >"$build/results/$target"
  return "$status"
}

rm -rf "$build/results" && mkdir -p "$build/results"
for target in "${targets[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $parallel ]]; do wait -n || true; done
  run_target "$target" &
done
wait || true

failed=0
for target in "${targets[@]}"; do
  cat "$build/results/$target"
  grep -q ': ok$' "$build/results/$target" || failed=1
done
exit "$failed"
