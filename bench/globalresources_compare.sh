#!/bin/sh
# 100,000 opens of one small file through a file alias against 100,000 opens by its path. The two
# sides run alternately in separate processes, PAIRS times (default 7); prints each pair's ratio
# (alias / path) and their median.
# Usage: bench/globalresources_compare.sh [build-folder]   (a Release build with QO_BUILD_BENCH=ON)
set -eu
build=${1:-build-rel}
program="$build/bench/qoglobalresources_bench"
[ -x "$program" ] || { echo "no $program: build the target qoglobalresources_bench" >&2; exit 1; }
pairs=${PAIRS:-7}
side() {
    # The time of all 100,000 opens, in milliseconds.
    "$program" --benchmark_filter="^$1/" --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"BM_/ { printf "%.1f", $3 * $2 }'
}
ratios=""
i=0
while [ "$i" -lt "$pairs" ]; do
    path=$(side BM_OpenByPath)
    alias=$(side BM_OpenThroughFileAlias)
    ratio=$(awk -v a="$alias" -v p="$path" 'BEGIN { printf "%.3f", a / p }')
    echo "pair $i: by path ${path} ms, through the alias ${alias} ms, ratio $ratio"
    ratios="$ratios $ratio"
    i=$((i + 1))
done
echo "$ratios" | tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ r[NR] = $1 } END { print "median ratio " r[int((NR + 1) / 2)] }'
