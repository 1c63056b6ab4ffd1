#!/usr/bin/env bash
# The grammar entry object's entry help over a DocBook 4.5 document (Debian's docbook-xml DTD): at
# every element, the elements that may be inserted at the first and at the last child position and
# the attributes the element may still take, timed beside the DTD validation of the same document in
# the same process (qovalidator_editor_queries), and the allowed elements at the first and last positions
# of the first 20,000 elements beside libxml2's xmlValidGetValidElements. The targets: the queries within
# 2x the validation; the allowed elements within the time of xmlValidGetValidElements.
# Usage: bench/editor_queries_compare.sh [size in MB] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

size_mb="${1:-10}"
runs="${2:-3}"
dtd=/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qovalidator_editor_queries >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Chapters of sections with paragraphs, lists and inline markup, all declared by the DTD.
/usr/bin/python3 - "$work/book.xml" "$size_mb" "$dtd" <<'PY'
import sys
path, size, dtd = sys.argv[1], int(sys.argv[2]) << 20, sys.argv[3]
section = ('<section id="s{n}"><title>Part {n}</title>'
           '<para>Text <emphasis>stressed</emphasis> and <literal>code</literal> with '
           '<xref linkend="s{n}"/>.</para>'
           '<itemizedlist><listitem><para>one</para></listitem><listitem><para>two</para></listitem>'
           '</itemizedlist><programlisting>x = {n};</programlisting></section>\n')
with open(path, 'w', encoding='utf-8') as out:
    out.write(f'<?xml version="1.0"?>\n<!DOCTYPE book SYSTEM "{dtd}">\n<book><title>Book</title>\n')
    written, n = 0, 0
    while written < size:
        chapter = f'<chapter id="c{n}"><title>Chapter {n}</title>\n'
        chapter += ''.join(section.format(n=f'{n}.{k}') for k in range(10)) + '</chapter>\n'
        out.write(chapter)
        written += len(chapter)
        n += 1
    out.write('</book>\n')
PY

ratios=()
for ((i = 0; i < runs; i++)); do
    out="$("$build/bench/qovalidator_editor_queries" "$work/book.xml")"
    echo "$out"
    ratios+=("$(echo "$out" | tail -1 | awk '{print $NF}')")
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{a[NR]=$1} END {print "median ratio queries / validation: " a[int((NR+1)/2)]}'
echo "Targets: at most 2 against the validation; at most 1 against xmlValidGetValidElements."
