#!/usr/bin/env bash
# Reads the same RDF into a model, each tool in a process of its own: qordfreaders_load (tree,
# validation and repository), rapper -c (streams and counts), sordi (reads into an in-memory model,
# then writes it; it reads no RDF/XML, so an RDF/XML file is set beside its N-Triples form), serdi (N-Triples) and rdflib (under Debian's python3). Files: an ontology body of the shared test data repeated under renamed
# namespaces up to the given size, and a generated class hierarchy of the given number of
# triples, each as RDF/XML and as N-Triples. Prints the best wall time of the runs, the peak memory
# (/usr/bin/time -v), our time split (with the teardown, timed in a run of its own) and bytes per
# triple, and the ratios ours / peer.
# Usage: bench/rdf_load_compare.sh [size in MB] [hierarchy triples] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

size_mb="${1:-100}"
triples="${2:-1000000}"
runs="${3:-1}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qordfreaders_load >/dev/null
testdata="${QO_TESTDATA_DIR:-$PWD/../shared/testdata}"

work="$(mktemp -d)"
# QO_BENCH_KEEP=1 keeps the generated files for timing them by other means.
if [[ -n "${QO_BENCH_KEEP:-}" ]]; then trap 'echo "files kept in $work"' EXIT; else trap 'rm -rf "$work"' EXIT; fi

/usr/bin/python3 - "$work" "$size_mb" "$triples" "$testdata/ontologies/foaf.rdf" <<'PY'
import re, sys
folder, size, triples, source = sys.argv[1], int(sys.argv[2]) << 20, int(sys.argv[3]), sys.argv[4]
text = open(source, encoding='utf-8').read()
head_end = text.index('>', text.index('<rdf:RDF')) + 1
head, body = text[:head_end], text[head_end:text.rindex('</rdf:RDF>')]
# The body again and again, each copy in a namespace of its own.
with open(f'{folder}/repeated.rdf', 'w', encoding='utf-8') as out:
    out.write(head)
    written, n = 0, 0
    while written < size:
        copy = body.replace('http://xmlns.com/foaf/0.1/', f'http://xmlns.com/foaf/0.1/copy{n}/')
        out.write(copy)
        written += len(copy.encode('utf-8'))
        n += 1
    out.write('</rdf:RDF>\n')
# A class hierarchy: each class typed, labelled and below its parent (3 triples a class).
classes = triples // 3
with open(f'{folder}/hierarchy.rdf', 'w', encoding='utf-8') as out:
    out.write('<?xml version="1.0"?>\n<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" '
              'xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#" xmlns:owl="http://www.w3.org/2002/07/owl#">\n')
    for i in range(classes):
        out.write(f'<owl:Class rdf:about="http://example.org/h#C{i}"><rdfs:label>class {i}</rdfs:label>'
                  f'<rdfs:subClassOf rdf:resource="http://example.org/h#C{i // 10}"/></owl:Class>\n')
    out.write('</rdf:RDF>\n')
PY
for name in repeated hierarchy; do
    rapper -q -i rdfxml -o ntriples "$work/$name.rdf" > "$work/$name.nt"
done

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

peer_row() {
    local label="$1"
    shift
    read -r peer_time peer_mem < <(measure "$@")
    printf '%-16s %-10s %9s %9s %11s\n' "" "$label" "$peer_time" "$(mb "$peer_mem")" \
        "$(ratio "$our_time" "$peer_time")"
}

printf '%-16s %-10s %9s %9s %11s\n' file program "time s" "peak MB" "time ratio"
for name in repeated hierarchy; do
    for kind in rdfxml ntriples; do
        ext=$([[ $kind == rdfxml ]] && echo rdf || echo nt)
        path="$work/$name.$ext"
        count="$("$build/bench/qordfreaders_load" "$kind" "$path" --free 2>"$work/split")"
        split="$(tr "\n" " " < "$work/split")"
        read -r our_time our_mem < <(measure "$build/bench/qordfreaders_load" "$kind" "$path")
        bytes=$(awk -v k="$our_mem" -v n="$count" 'BEGIN { printf "%.0f", k * 1024 / n }')
        printf '%-16s %-10s %9s %9s %11s   %s triples, %s B/triple; %s\n' "$name.$ext" ours "$our_time" \
            "$(mb "$our_mem")" "" "$count" "$bytes" "$split"
        if [[ $kind == rdfxml ]]; then
            peer_row rapper rapper -c -q -i rdfxml "$path"
            # sordi reads no RDF/XML: the same graph from its N-Triples form.
            peer_row "sordi (nt)" sordi -i ntriples "file://$work/$name.nt"
            peer_row rdflib /usr/bin/python3 -c \
                "import sys, rdflib; rdflib.Graph().parse(sys.argv[1], format='xml')" "$path"
        else
            peer_row serdi serdi -q -i ntriples -o ntriples "$path"
            peer_row sordi sordi -i ntriples "file://$path"
        fi
    done
done
echo "Targets: RDF/XML within 1.3x of rapper -c and ahead of sordi; N-Triples within 1.5x of serdi."
