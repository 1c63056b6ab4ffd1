#!/usr/bin/env bash
# Hostile documents of a few hundred bytes to a few kilobytes against ordinary documents of the same
# size, each loaded in a process of its own: qovalidator_load --valid (the facade with DTD processing,
# validity checks and the information set, as the editor loads a document) and qordfreaders_load
# rdfxml (the RDF/XML reader's road, validity off). Each hostile input must end, refused or read,
# within a small multiple of its ordinary twin, in bounded memory. Prints per case the best wall time
# and peak resident memory of both, their ratios, and the first line the hostile run printed.
# Usage: bench/hostile_compare.sh [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

runs="${1:-5}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qovalidator_load qordfreaders_load >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Each case: NAME.hostile and NAME.ordinary, the ordinary one padded to the hostile one's size.
/usr/bin/python3 - "$work" <<'PY'
import sys
folder = sys.argv[1]

def bomb(prefix, text):
    out = f"<!ENTITY {prefix}0 '{text}'>"
    for i in range(1, 10):
        out += f"<!ENTITY {prefix}{i} '" + f"&{prefix}{i - 1};" * 10 + "'>"
    return out

def ordinary(size, root='r', subset=''):
    # The same kind of document, elements with short texts, declared and valid.
    head = f"<!DOCTYPE {root} [<!ELEMENT {root} (e)*><!ELEMENT e (#PCDATA)>{subset}]><{root}>"
    tail = f"</{root}>"
    body = ''
    i = 0
    while len(head) + len(body) + len(tail) < size:
        body += f"<e>text {i}</e>"
        i += 1
    return head + body + tail

cases = {}
# A content model that is not deterministic: 2^30 subsets if built as a table.
model = "((a|b)*,a" + ",(a|b)" * 30 + ")"
cases['content-model'] = ("<!DOCTYPE r [<!ELEMENT r " + model + "><!ELEMENT a EMPTY><!ELEMENT b EMPTY>]><r>"
                          + "<b/>" * 3 + "<a/>" + "<b/>" * 30 + "</r>")
# Ten levels of entities in one default attribute, copied into a thousand elements.
cases['default-attribute'] = ("<!DOCTYPE r [<!ELEMENT r (e)*><!ELEMENT e EMPTY>" + bomb('d', 'lol')
                              + "<!ATTLIST e v CDATA '&d9;'>]><r>" + "<e/>" * 1000 + "</r>")
# A billion copies in an element whose content is declared.
cases['declared-text'] = ("<!DOCTYPE r [<!ELEMENT r (#PCDATA)>" + bomb('t', 'lol') + "]><r>&t9;</r>")
cases['element-content'] = ("<!DOCTYPE r [<!ELEMENT r (e)*><!ELEMENT e EMPTY>" + bomb('c', '<e/>')
                            + "]><r>&c9;</r>")
for name, text in cases.items():
    with open(f"{folder}/{name}.hostile.xml", 'w', encoding='utf-8') as out:
        out.write(text)
    with open(f"{folder}/{name}.ordinary.xml", 'w', encoding='utf-8') as out:
        out.write(ordinary(len(text.encode('utf-8'))))

rdf_head = ('<!DOCTYPE rdf:RDF [' + bomb('b', 'lol') + ']>'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:ex="http://ex.org/#">')
hostile = rdf_head + '<rdf:Description rdf:about="http://ex.org/#x"><ex:p>&b9;</ex:p></rdf:Description></rdf:RDF>'
body = ''
i = 0
plain_head = ('<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:ex="http://ex.org/#">')
while len(plain_head) + len(body) + 10 < len(hostile):
    body += f'<rdf:Description rdf:about="http://ex.org/#r{i}"><ex:p>text {i}</ex:p></rdf:Description>'
    i += 1
with open(f"{folder}/rdfxml-text.hostile.rdf", 'w', encoding='utf-8') as out:
    out.write(hostile)
with open(f"{folder}/rdfxml-text.ordinary.rdf", 'w', encoding='utf-8') as out:
    out.write(plain_head + body + '</rdf:RDF>')
PY

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

# Wall times of a few milliseconds round to 0.00: count them as the clock's step.
floor() { awk -v t="$1" 'BEGIN { printf "%.2f", (t < 0.01 ? 0.01 : t) }'; }

printf '%-18s %8s %8s %8s %10s %10s %7s  %s\n' case bytes "ours s" "same s" "ours MB" "same MB" ratio "hostile run says"
for hostile in "$work"/*.hostile.*; do
    name="$(basename "$hostile")"
    name="${name%%.hostile.*}"
    plain="${hostile/.hostile./.ordinary.}"
    if [[ "$hostile" == *.rdf ]]; then
        cmd=("$build/bench/qordfreaders_load" rdfxml)
    else
        cmd=("$build/bench/qovalidator_load" --valid)
    fi
    check "${cmd[@]}" "$plain"
    read -r h_time h_mem < <(measure_any "${cmd[@]}" "$hostile")
    read -r p_time p_mem < <(measure "${cmd[@]}" "$plain")
    says="$("${cmd[@]}" "$hostile" 2>&1 >/dev/null | grep -v -E '^(tree|open|teardown) [0-9.]+ s' | head -n 1 | cut -c1-90 || true)"
    printf '%-18s %8s %8s %8s %10s %10s %7s  %s\n' "$name" "$(stat -c %s "$hostile")" "$h_time" "$p_time" \
        "$(mb "$h_mem")" "$(mb "$p_mem")" "$(ratio "$(floor "$h_time")" "$(floor "$p_time")")" "${says:-read}"
done
echo "Target: each hostile input within a small multiple of its ordinary twin's time, memory bounded."
