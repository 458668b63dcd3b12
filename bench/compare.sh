#!/usr/bin/env bash
# Compares the windowless search with grep on the same files and texts.
#
#   bench/compare.sh [RUNS]          (11 runs by default)
#
# For each generated size (CIS_BENCH_SIZES, "15000 150000 1500000" by
# default) and each real file named in CIS_BENCH_FILES (path1:path2), a UTF-8
# copy with LF line ends is written into a temporary folder. On that copy,
# for each text, it times RUNS times:
#   - ours: build/bench/cis_search_cli, the base loaded once, then the scan
#     alone (find) and the whole search (find, result lines, tick test);
#   - grep: LC_ALL=C.UTF-8 grep -c -i -F TEXT FILE, a new process each time;
# and prints the medians and the ratio ours / grep (below 1: we are faster).
# CIS_BUILD names the build folder (build by default).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-11}
build=${CIS_BUILD:-$top/build}
cli=$build/bench/cis_search_cli
sizes=${CIS_BENCH_SIZES:-15000 150000 1500000}
texts=(e injectable abacavir xyzzy)

if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bench/compare.sh [RUNS]" >&2
  exit 2
fi
if [ ! -x "$cli" ]; then
  echo "compare.sh: $cli is missing; build first (cmake --build build)" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

files=()
names=()
for n in $sizes; do
  "$cli" generate "$n" utf8 "$tmp/generated_$n.txt"
  files+=("$tmp/generated_$n.txt")
  names+=("generated $n")
done
IFS=: read -ra real <<<"${CIS_BENCH_FILES:-}"
i=0
for f in "${real[@]}"; do
  [ -n "$f" ] || continue
  if [ ! -f "$f" ]; then
    echo "compare.sh: $f is not a file, left out" >&2
    continue
  fi
  i=$((i + 1))
  "$cli" utf8 "$f" "$tmp/real_$i.txt"
  files+=("$tmp/real_$i.txt")
  names+=("$(basename "$f")")
done

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Milliseconds taken by one grep run.
grep_ms() {
  local start end
  start=$EPOCHREALTIME
  # Not into /dev/null: grep would then stop at the first match.
  LC_ALL=C.UTF-8 grep -c -i -F -- "$1" "$2" >"$tmp/grep.out" || true
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) * 1000 }'
}

echo "median of $runs runs, milliseconds; ratio = ours / grep"
printf '%-34s %8s %-10s %8s %8s %9s %9s %9s %8s %8s\n' \
  file lines text hits grep_hits find_ms search_ms grep_ms find/grep search/grep
for k in "${!files[@]}"; do
  file=${files[$k]}
  lines=$(wc -l <"$file")
  cat "$file" >/dev/null # into the page cache for both
  while IFS=$'\t' read -r text hits find_ms search_ms; do
    grep_hits=$(LC_ALL=C.UTF-8 grep -c -i -F -- "$text" "$file" || true)
    grep_median=$(for ((r = 0; r < runs; r++)); do grep_ms "$text" "$file"; done | median)
    mark=""
    [ "$hits" = "$grep_hits" ] || mark=" (hits differ)"
    printf '%-34s %8s %-10s %8s %8s %9.2f %9.2f %9.2f %8.3f %8.3f%s\n' \
      "${names[$k]}" "$lines" "$text" "$hits" "$grep_hits" "$find_ms" "$search_ms" \
      "$grep_median" \
      "$(awk -v a="$find_ms" -v b="$grep_median" 'BEGIN { print a / b }')" \
      "$(awk -v a="$search_ms" -v b="$grep_median" 'BEGIN { print a / b }')" "$mark"
  done < <("$cli" search "$file" "$runs" "${texts[@]}")
done
