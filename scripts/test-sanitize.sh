#!/usr/bin/env bash
# Builds cisbrowser and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (-fsanitize=address,undefined, RelWithDebInfo)
# in build-san, then runs every test there, two at a time: under the
# sanitizers each test is slower and larger.
#
#   scripts/test-sanitize.sh
#
# Fails when a test fails or when any test printed a sanitizer report (a
# report does not stop its test, so that one run shows them all); the tests
# with reports are listed, and their output is in
# build-san/Testing/Temporary/LastTest.log. The fuzz smoke run and the
# benchmarks are left out (fuzz/run.sh has sanitizers of its own).
#
# CIS_SAN_BUILD: the build folder (build-san by default); CIS_JOBS: the
# build's parallel jobs (all cores by default).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
. "$here/deps.sh"
cis_install_deps
build=${CIS_SAN_BUILD:-$top/build-san}

echo "== configuring (RelWithDebInfo, sanitizers) in $build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCIS_SANITIZE=ON \
  -DCIS_FUZZ_SMOKE=OFF -DCIS_BUILD_BENCHMARKS=OFF >/dev/null
echo "== building"
cmake --build "$build" --parallel "${CIS_JOBS:-$(nproc)}"

echo "== running the tests"
status=0
(cd "$build" && ctest --output-on-failure --parallel 2 --timeout 900) || status=$?

# Every report, by the test that printed it.
log="$build/Testing/Temporary/LastTest.log"
reports=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { test = $3 }
  /runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: AddressSanitizer/ {
    print test ": " $0
  }' "$log" | sed -E 's/0x[0-9a-f]+/0x…/g' | sort | uniq -c)
if [ -n "$reports" ]; then
  echo "== sanitizer reports (count, test: report):"
  echo "$reports"
  echo "   full output: $log"
  exit 1
fi
echo "== no sanitizer report"
exit "$status"
