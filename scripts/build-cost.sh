#!/usr/bin/env bash
# Measures what the build costs, on the commit that is checked out (HEAD), as CI sees it:
#   1. `bash .ci/run` on a fresh clone, limited to two cores (taskset), with an empty compiler cache:
#      wall time, and CPU seconds per 1,000 lines of C++ for the build alone (the run's CPU less that
#      of running the tests once more);
#   2. `bash .ci/run` on a second fresh clone in another folder, same two cores, with the cache the
#      first run filled;
#   3. the projection of the cold two-core wall time to the whole system's size, about twice today's
#      lines.
# Usage: scripts/build-cost.sh [CORES] (default 0,1). Takes as long as two CI runs; the machine
# should be otherwise idle on those cores.
set -euo pipefail
cores="${1:-0,1}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d /tmp/qo-build-cost-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/ccache"
mkdir -p "$CCACHE_DIR"
# The shared suites sit beside the checkout; the clones find them through the same relative place.
shared="$(cd "$root/.." && pwd)/shared"

commit="$(git -C "$root" rev-parse HEAD)"
lines="$(git -C "$root" ls-files '*.cpp' '*.h' '*.cc' '*.hpp' | (cd "$root" && xargs cat) | wc -l)"
ncores="$(taskset -c "$cores" nproc)"

run_ci() { # folder log -> prints "wall user sys"
    local folder="$1" log="$2"
    /usr/bin/time -f "%e %U %S" -o "$folder.time" taskset -c "$cores" env CI=true bash "$folder/.ci/run" >"$log" 2>&1 ||
        { echo "the CI run in $folder failed, see $log" >&2; tail -20 "$log" >&2; exit 1; }
    cat "$folder.time"
}

mkdir -p "$work/a" "$work/b"
git clone -q "$root" "$work/a/main"
git clone -q "$root" "$work/b/main"
ln -s "$shared" "$work/a/shared"
ln -s "$shared" "$work/b/shared"

echo "commit $commit, $lines lines of C++, $ncores cores ($cores)"
read -r cold_wall cold_user cold_sys < <(run_ci "$work/a/main" "$work/cold.log")
# The tests alone, once more in the same build, to take them out of the build's CPU.
read -r test_wall test_user test_sys < <(/usr/bin/time -f "%e %U %S" taskset -c "$cores" \
    ctest --test-dir "$work/a/main/build/test" -j"$((2 * ncores))" \
    --resource-spec-file "$work/a/main/build/test/Testing/Temporary/QoCores.json" 2>&1 >/dev/null | tail -1)
read -r warm_wall warm_user warm_sys < <(run_ci "$work/b/main" "$work/warm.log")

awk -v lines="$lines" -v cw="$cold_wall" -v cu="$cold_user" -v cs="$cold_sys" \
    -v tw="$test_wall" -v tu="$test_user" -v ts="$test_sys" -v ww="$warm_wall" -v n="$ncores" '
BEGIN {
    build_cpu = cu + cs - tu - ts
    per_kloc = build_cpu / (lines / 1000)
    printf "cold CI run:   %.1f min wall, %.0f s CPU (tests alone: %.0f s CPU, %.1f min wall)\n", cw / 60, cu + cs, tu + ts, tw / 60
    printf "warm CI run:   %.1f min wall (cache filled by the cold run, clone in another folder)\n", ww / 60
    printf "build CPU:     %.1f s per 1,000 lines\n", per_kloc
    printf "projection:    %.1f min wall cold on %d cores at %d lines, twice today (CPU per line and the tests scaled alike)\n", cw / 60 * 2, n, 2 * lines
    printf "budget:        cold within 30 min, warm within 10 min, projection within 60 min\n"
}'
