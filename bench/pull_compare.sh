#!/usr/bin/env bash
# Reads big documents without a tree, each run a process of its own: the SAX2 builder with an empty
# handler against libxml2's SAX2 parser with empty callbacks (and SAX2Count when installed), and a
# depth-first walk of the lazily scanned document against "xmllint --stream --noout". Files: an
# RDF/XML-like and a record-oriented document of the size given, and a third of ten times that size.
# Prints the best wall time of the runs, the peak memory (maximum resident set) and the ratios
# ours / peer. Usage: bench/pull_compare.sh [size in MB] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

size_mb="${1:-100}"
runs="${2:-3}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoxml_pull >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" "$size_mb" <<'PY'
import sys
folder, size = sys.argv[1], int(sys.argv[2]) << 20

def write(name, limit, head, tail, item):
    with open(f'{folder}/{name}', 'w', encoding='utf-8', newline='\n') as out:
        out.write(head)
        written, i = 0, 0
        while written < limit:
            chunk = ''.join(item(k) for k in range(i, i + 2000))
            out.write(chunk)
            written += len(chunk.encode('utf-8'))
            i += 2000
        out.write(tail)

def described(i):
    return (f' <rdf:Description rdf:about="http://example.org/o#N{i}">'
            f'<rdfs:label xml:lang="en">node {i} caf\u00e9</rdfs:label>'
            f'<ex:next rdf:resource="http://example.org/o#N{i + 1}"/>'
            f'<rdfs:comment>item {i} &amp; more text about item {i}</rdfs:comment></rdf:Description>\n')

def record(i):
    return (f'<r n="{i}"><a k="{i % 97}">{i * 3}</a><b><c>x{i}</c><c>y</c></b><!-- {i} --></r>\n')

head = ('<?xml version="1.0" encoding="UTF-8"?>\n<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" '
        'xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#" xmlns:ex="http://example.org/o#">\n')
write('described.rdf', size, head, '</rdf:RDF>\n', described)
write('records.xml', size, '<records>\n', '</records>\n', record)
write('records-x10.xml', 10 * size, '<records>\n', '</records>\n', record)
PY

measure() {
    local best="" peak=0 line elapsed rss
    for _ in $(seq "$runs"); do
        line="$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1)"
        elapsed="${line% *}"
        rss="${line#* }"
        if [[ -z "$best" ]] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best="$elapsed"
        fi
        ((rss > peak)) && peak="$rss"
    done
    echo "$best $peak"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
row() { printf '%-16s %-14s %8s %9s %8s %8s\n' "$@"; }

row file program "time s" "peak MB" "t ratio" "m ratio"
for file in described.rdf records.xml records-x10.xml; do
    path="$work/$file"
    read -r pull_t pull_m < <(measure "$build/bench/qoxml_pull" pull "$path")
    read -r lint_t lint_m < <(measure xmllint --stream --noout "$path")
    row "$file" "ours pull" "$pull_t" "$(mb "$pull_m")" "" ""
    row "" "xmllint stream" "$lint_t" "$(mb "$lint_m")" "$(ratio "$pull_t" "$lint_t")" "$(ratio "$pull_m" "$lint_m")"
    [[ "$file" == records-x10.xml ]] && continue
    read -r sax_t sax_m < <(measure "$build/bench/qoxml_pull" sax2 "$path")
    read -r lsax_t lsax_m < <(measure "$build/bench/qoxml_pull" libxml2-sax2 "$path")
    row "" "ours SAX2" "$sax_t" "$(mb "$sax_m")" "" ""
    row "" "libxml2 SAX2" "$lsax_t" "$(mb "$lsax_m")" "$(ratio "$sax_t" "$lsax_t")" "$(ratio "$sax_m" "$lsax_m")"
    if command -v SAX2Count >/dev/null; then
        read -r xc_t xc_m < <(measure SAX2Count -n "$path")
        row "" "SAX2Count -n" "$xc_t" "$(mb "$xc_m")" "$(ratio "$sax_t" "$xc_t")" "$(ratio "$sax_m" "$xc_m")"
    fi
done
echo "Targets: SAX2 within 1.5x libxml2's time, pull within 2x xmllint's; peak memory below 64 MB and flat in size."
