#!/usr/bin/env bash
# Start-up of the editor against a plain wx program of the same shape (qo_startup_peer: a frame, a
# notebook, a read-only text page for each file), each start a process of its own with
# QO_EXIT_WHEN_SHOWN=1, so that it ends once its window has painted with every file in its tab. Two
# cases: no file, and ten ontologies of the shared test data on one command line. Every start runs in
# a fresh scratch home (XDG folders, runtime folder, registry folder), so that no state carries over
# from one start to the next and nothing touches the user's own, on an X server of the script's own.
# The starts alternate in pairs (the order swapped every other pair), so that both meet the same load;
# prints the median times, the median of the pairs' time ratios, the peak memory and the ratios
# ours / peer with their targets.
# Usage: bench/startup_compare.sh [pairs]
#   QO_STARTUP_PROGRAM: the program to time in place of build/bench/bin/ontoforge (not built then)
set -euo pipefail
caller="$PWD"
cd "$(dirname "${BASH_SOURCE[0]}")/.."

pairs="${1:-10}"
build=build/bench
testdata="${QO_TESTDATA_DIR:-$PWD/../shared/testdata}"
names=(dc11.rdf dcterms.rdf foaf.rdf skos.rdf owl.owl rdfs.rdfs dcterms.nt foaf.nt skos.nt
       schemaorg-current-https.rdf)
files=()
for name in "${names[@]}"; do
    [[ -r "$testdata/ontologies/$name" ]] || { echo "missing: $testdata/ontologies/$name" >&2; exit 1; }
    files+=("$testdata/ontologies/$name")
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
source bench/measure.sh
run_time=0 run_kb=0 # set by measure_one

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
targets=(qo_startup_peer)
if [[ -n "${QO_STARTUP_PROGRAM:-}" ]]; then
    case "$QO_STARTUP_PROGRAM" in
    /*) ours="$QO_STARTUP_PROGRAM" ;;
    */*) ours="$caller/$QO_STARTUP_PROGRAM" ;;
    *) ours="$(type -P "$QO_STARTUP_PROGRAM")" || { echo "not found: $QO_STARTUP_PROGRAM" >&2; exit 1; } ;;
    esac
elif ninja -C "$build" -t targets all | grep -q '^ontoforge: '; then
    targets+=(ontoforge)
    ours="$build/bin/ontoforge"
else
    echo "this checkout has no ontoforge target; QO_STARTUP_PROGRAM names the program to time instead" >&2
    exit 1
fi
cmake --build "$build" -j 3 --target "${targets[@]}" >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log" >&2; exit 1; }
peer="$build/bench/qo_startup_peer"
[[ -x "$ours" ]] || { echo "not a program: $ours" >&2; exit 1; }

source bench/gui_starts.sh
time_target=1.5 memory_target=2
start_x_server

echo "ours: $ours"
echo "peer: $peer"
echo "display $display; $pairs pairs a case; ${#files[@]} files of $testdata/ontologies," \
    "$(du -cb "${files[@]}" | tail -n 1 | cut -f 1) bytes"
row case "ours s" "peer s" time "" "ours MB" "peer MB" memory ""
row "" median median ratio "" peak peak ratio ""
paired "no file"
paired "ten files" "${files[@]}"
echo "Time ratio: the median of the pairs' ratios ours / peer, target at most 1.5; memory ratio: the"
echo "largest peak resident size ours / peer, target at most 2."
