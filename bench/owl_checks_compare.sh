#!/usr/bin/env bash
# Times the OWL checks through the RDF document context, each file in a process of its own
# (qordfcontext_check at OWL DL: the load with its load-time mapping, the syntax check and the
# semantics check), beside the OWL 2 DL profile check of the OWL API (Debian's libowlapi-java, the
# small program in bench/owl_profile) on the same files. Files: a generated class hierarchy of the
# given number of triples (N-Triples), schema.org's RDF/XML of the shared test data, and two
# generated sets of individuals with functional and inverse-functional property values, the second
# ten times the first.
# Targets: on the hierarchy and on schema.org each check takes at most the time of loading the file;
# on the individuals, ten times the individuals take at most fifteen times as long.
# Usage: bench/owl_checks_compare.sh [hierarchy triples] [individuals] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

triples="${1:-1000000}"
individuals="${2:-10000}"
runs="${3:-3}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qordfcontext_check >/dev/null
testdata="${QO_TESTDATA_DIR:-$PWD/../shared/testdata}"

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

class_hierarchy_nt "$work/hierarchy.nt" "$triples"
# Its untyped blank-node parents make it no OWL DL ontology, so the semantics check stops after the
# syntax check; the same hierarchy with those parents typed as classes is checked all through.
/usr/bin/python3 - "$work/hierarchy.nt" "$work/hierarchy-typed.nt" <<'PY'
import sys
typed = set()
with open(sys.argv[1], encoding='utf-8') as source, open(sys.argv[2], 'w', encoding='utf-8') as out:
    for line in source:
        out.write(line)
        parent = line.split()[2]
        if parent.startswith('_:') and parent not in typed:
            typed.add(parent)
            out.write(f'{parent} <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> '
                      '<http://www.w3.org/2002/07/owl#Class> .\n')
PY
/usr/bin/python3 bench/gen_individuals.py "$individuals" "$work/individuals-small" >/dev/null
/usr/bin/python3 bench/gen_individuals.py "$((individuals * 10))" "$work/individuals-large" >/dev/null

source scripts/setup.sh
qo_install_packages bench-packages.txt
java_cp="$(ls /usr/share/java/*.jar | tr '\n' ':')"
javac -d "$work/java" -cp "$java_cp" bench/owl_profile/OwlProfileCheck.java

# The best of the runs for each step of ours: "load S syntax S semantics S".
ours() {
    local best_load="" best_syntax="" best_semantics="" line
    for _ in $(seq "$runs"); do
        line="$("$build/bench/qordfcontext_check" "$@" 2>"$work/err")" ||
            { echo "failed: qordfcontext_check $*" >&2; head -5 "$work/err" >&2; exit 1; }
        read -r _ load _ syntax _ semantics <<<"$line"
        best_load="$(awk -v a="$load" -v b="$best_load" 'BEGIN { print (b == "" || a < b) ? a : b }')"
        best_syntax="$(awk -v a="$syntax" -v b="$best_syntax" 'BEGIN { print (b == "" || a < b) ? a : b }')"
        best_semantics="$(awk -v a="$semantics" -v b="$best_semantics" 'BEGIN { print (b == "" || a < b) ? a : b }')"
    done
    echo "$best_load $best_syntax $best_semantics"
    sed 's/^/    /' "$work/err" >&2
}

peer() {
    local best_load="" best_profile="" line
    for _ in $(seq "$runs"); do
        line="$(java -cp "$java_cp:$work/java" OwlProfileCheck "$1" 2>"$work/err" | tail -n 1)" ||
            { echo "failed: OwlProfileCheck $1" >&2; tail -5 "$work/err" >&2; return 1; }
        read -r _ load _ profile <<<"$line"
        best_load="$(awk -v a="$load" -v b="$best_load" 'BEGIN { print (b == "" || a < b) ? a : b }')"
        best_profile="$(awk -v a="$profile" -v b="$best_profile" 'BEGIN { print (b == "" || a < b) ? a : b }')"
    done
    echo "$best_load $best_profile"
    tail -n 1 "$work/err" | sed 's/^/    /' >&2
}

printf '%-22s %9s %9s %9s %9s %9s   %12s %12s\n' file "load s" "syntax s" "sem. s" "syn/load" "sem/load" \
    "OWL API load" "DL profile"
row() {
    local name="$1" kind="$2" file="$3" load syntax semantics peer_load peer_profile
    read -r load syntax semantics < <(ours "$kind" "$file")
    if read -r peer_load peer_profile < <(peer "$file"); then :; else peer_load="-" peer_profile="-"; fi
    printf '%-22s %9s %9s %9s %9s %9s   %12s %12s\n' "$name" "$load" "$syntax" "$semantics" \
        "$(ratio "$syntax" "$load")" "$(ratio "$semantics" "$load")" "$peer_load" "$peer_profile"
    eval "${name//[^a-z]/_}_semantics=$semantics"
}

row hierarchy ntriples "$work/hierarchy.nt"
row hierarchy-typed ntriples "$work/hierarchy-typed.nt"
row schemaorg rdfxml "$testdata/ontologies/schemaorg-current-https.rdf"
row individuals-small rdfxml "$work/individuals-small.rdf"
row individuals-large rdfxml "$work/individuals-large.rdf"
echo "semantics check, ten times the individuals: $(ratio "$individuals_large_semantics" \
    "$individuals_small_semantics") times the time (target at most 15)"
