#!/usr/bin/env bash
# An ontology opening in the RDF/OWL view: the editor started on a generated RDF/XML ontology of
# 100,000 classes (label, comment and superclass each) until its window has painted the view
# (QO_EXIT_WHEN_SHOWN=1), against qo_rdfview_peer, which reads the file with libraptor2 (rapper's
# library) and lists the classes in a wxGrid until it has painted. Each start runs in a fresh scratch
# home on an X server of the script's own; the starts alternate in pairs. Prints the median times,
# the median of the pairs' ratios (target at most 1.5), the peak memories and ours in KB per triple
# (target at most 1.2), and the peer's split (read, grid, paint) from one start.
# Usage: bench/rdfview_compare.sh [pairs] [classes]   (needs libraptor2-dev for the peer)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

pairs="${1:-5}"
classes="${2:-100000}"
# QO_BENCH_BUILD: a Release build folder to use in place of build/bench (its settings are kept).
build="${QO_BENCH_BUILD:-build/bench}"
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

if [[ -f "$build/CMakeCache.txt" ]]; then
    cmake -S . -B "$build" -DQO_BUILD_BENCH=ON >/dev/null
else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
fi
# The whole list first: grep -q ends at the first match, and under pipefail ninja's broken pipe fails the test.
targets="$(ninja -C "$build" -t targets all)"
grep -q '^qo_rdfview_peer: ' <<<"$targets" ||
    { echo "no qo_rdfview_peer: install libraptor2-dev and run again" >&2; exit 1; }
cmake --build "$build" -j 3 --target ontoforge qo_rdfview_peer >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log" >&2; exit 1; }
ours="$build/bin/ontoforge"
peer="$build/bench/qo_rdfview_peer"

file="$work/classes.rdf"
/usr/bin/python3 - "$classes" "$file" <<'PY'
import sys
n, path = int(sys.argv[1]), sys.argv[2]
with open(path, "w", encoding="utf-8") as out:
    out.write('<?xml version="1.0" encoding="utf-8"?>\n'
              '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"\n'
              '         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"\n'
              '         xmlns:owl="http://www.w3.org/2002/07/owl#"\n'
              '         xml:base="http://example.org/classes">\n'
              '  <owl:Ontology rdf:about=""/>\n')
    for i in range(n):
        parent = (i - 1) // 4 if i else None
        out.write('  <owl:Class rdf:about="#C%d">\n    <rdfs:label>Class %d</rdfs:label>\n'
                  '    <rdfs:comment>The class number %d of the generated hierarchy.</rdfs:comment>\n' % (i, i, i))
        if parent is not None:
            out.write('    <rdfs:subClassOf rdf:resource="#C%d"/>\n' % parent)
        out.write('  </owl:Class>\n')
    out.write('</rdf:RDF>\n')
PY
triples="$(rapper -q -c "$file" 2>&1 | grep -o '[0-9]\+' | tail -n 1 || true)"
[[ -n "$triples" ]] || triples="$((classes * 4))"

source bench/gui_starts.sh
time_target=1.5 memory_target=""
start_x_server

echo "ours: $ours"
echo "peer: $peer"
echo "display $display; $pairs pairs; $classes classes, $triples triples, $(stat -c %s "$file") bytes"
row case "ours s" "peer s" time "" "ours MB" "peer MB" memory ""
row "" median median ratio "" peak peak ratio ""
paired "open" "$file"
per_triple="$(awk -v k="$last_our_peak" -v t="$triples" 'BEGIN { printf "%.2f", k / t }')"
echo "Ours: $per_triple KB per triple at the peak ($(verdict "$per_triple" 1.2) the target of 1.2)."
echo "Time ratio: the median of the pairs' ratios ours / peer, target at most 1.5."
env DISPLAY="$display" GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$peer" "$file" 2>&1 >/dev/null | sed 's/^/peer split (ms): /'
