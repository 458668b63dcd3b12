#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs each of them, side by
# side, for SECONDS (60 by default), starting from its seed corpus in
# fuzz/corpus/<target>/.
#
#   fuzz/run.sh [SECONDS]
#
# The inputs the fuzzer finds go to build-fuzz/corpus/<target>/ (kept for the
# next run); an input that crashes a target goes to
# build-fuzz/crashes/<target>/ and makes the script fail. Exits with 77
# (skipped) when clang or libFuzzer is missing.
#
# CIS_FUZZ_BUILD: the build folder (build-fuzz by default);
# CIS_FUZZ_TARGETS: the targets to run (all by default).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
seconds=${1:-60}
build=${CIS_FUZZ_BUILD:-$top/build-fuzz}
read -ra targets <<<"${CIS_FUZZ_TARGETS:-fuzz_cis_load fuzz_cis_fields fuzz_cis_find fuzz_split_text fuzz_ini}"

if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: fuzz/run.sh [SECONDS]" >&2
  exit 2
fi

skip() {
  echo "fuzz: skipped: $*"
  exit 77
}

command -v clang++ >/dev/null 2>&1 || skip "clang++ is not installed (Debian package clang)"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
  >"$probe/log" 2>&1; then
  cat "$probe/log"
  skip "clang++ cannot link libFuzzer with the sanitizers (Debian package libclang-rt-14-dev)"
fi

echo "== fuzz: building in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" >"$build/build.log" 2>&1 || {
  cat "$build/build.log"
  exit 1
}

# Crash, leak, timeout and out-of-memory inputs in a target's folder.
artifacts() {
  find "$1" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | sort
}

echo "== fuzz: ${#targets[@]} targets, $seconds s each, side by side"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/crashes/$t"
  artifacts "$build/crashes/$t" >"$build/crashes/$t.before"
  "$build/$t" -max_total_time="$seconds" -max_len=4096 -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$t/" \
    "$build/corpus/$t" "$here/corpus/$t" >"$build/$t.log" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  new=$(comm -13 "$build/crashes/$t.before" <(artifacts "$build/crashes/$t"))
  if [ "$status" -ne 0 ] || [ -n "$new" ]; then
    failed+=("$t")
    echo "== $t: FAILED (exit $status)"
    grep -E 'check failed|ERROR|SUMMARY|runtime error' "$build/$t.log" | head -20 || true
    [ -z "$new" ] || echo "   input kept: $new"
    echo "   log: $build/$t.log"
  else
    echo "== $t: $(grep -E '^Done [0-9]+ runs' "$build/$t.log" || echo done), corpus $(find "$build/corpus/$t" -type f | wc -l) inputs"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: no finding"
