#!/usr/bin/env bash
# Loads and validates a 100 MB RDF/XML document whose DOCTYPE declares its namespaces as entities,
# used in every rdf:about and rdf:resource, each in a process of its own: qovalidator_load (the
# facade with DTD processing and the information set), xmllint --noent --noout and DOMCount. Prints
# the best wall time of three runs, the peak memory (maximum resident set, /usr/bin/time -v) and the
# ratios ours / peer. Usage: bench/entity_compare.sh [size in MB] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

size_mb="${1:-100}"
runs="${2:-3}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qovalidator_load >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" "$size_mb" <<'PY'
import random, sys
folder, size = sys.argv[1], int(sys.argv[2]) << 20
rnd = random.Random(7)
words = 'alpha beta gamma delta ontology class property label comment resource literal value'.split()

def text(n):
    return ' '.join(rnd.choice(words) for _ in range(n))

def item(i):
    return (f'  <rdf:Description rdf:about="&onto;R{i}">\n'
            f'    <rdf:type rdf:resource="&owl;Class"/>\n'
            f'    <rdfs:label xml:lang="en">{text(3)}</rdfs:label>\n'
            f'    <rdfs:comment>{text(12)} &amp; {text(4)}</rdfs:comment>\n'
            f'    <rdfs:subClassOf rdf:resource="&onto;R{i // 7}"/>\n'
            f'    <ex:weight rdf:datatype="&xsd;decimal">{i % 997}.5</ex:weight>\n'
            f'  </rdf:Description>\n')

with open(f'{folder}/entities.rdf', 'w', encoding='utf-8', newline='\n') as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
              '<!DOCTYPE rdf:RDF [\n'
              '  <!ENTITY rdf "http://www.w3.org/1999/02/22-rdf-syntax-ns#">\n'
              '  <!ENTITY rdfs "http://www.w3.org/2000/01/rdf-schema#">\n'
              '  <!ENTITY owl "http://www.w3.org/2002/07/owl#">\n'
              '  <!ENTITY xsd "http://www.w3.org/2001/XMLSchema#">\n'
              '  <!ENTITY onto "http://example.org/onto#">\n'
              ']>\n'
              '<rdf:RDF xmlns:rdf="&rdf;" xmlns:rdfs="&rdfs;" xmlns:owl="&owl;" xmlns:ex="&onto;">\n')
    written, i = 0, 0
    while written < size:
        chunk = ''.join(item(i + k) for k in range(1000))
        out.write(chunk)
        written += len(chunk.encode('utf-8'))
        i += 1000
    out.write('</rdf:RDF>\n')
PY

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

path="$work/entities.rdf"
check "$build/bench/qovalidator_load" "$path"
check xmllint --noent --noout "$path"
have_dom=0
command -v DOMCount >/dev/null && have_dom=1
read -r our_time our_mem < <(measure "$build/bench/qovalidator_load" "$path")
read -r lint_time lint_mem < <(measure xmllint --noent --noout "$path")
table_head
table_row ours "$our_time" "$our_mem"
table_row xmllint "$lint_time" "$lint_mem" "$our_time" "$our_mem"
if ((have_dom)); then
    read -r dom_time dom_mem < <(measure DOMCount "$path")
    table_row DOMCount "$dom_time" "$dom_mem" "$our_time" "$our_mem"
fi
echo "Target: time ratio at most 1.5 and memory ratio at most 2 against xmllint --noent."
