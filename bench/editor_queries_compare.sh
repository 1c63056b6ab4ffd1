#!/usr/bin/env bash
# The grammar entry object's entry help over two 10 MB books: DocBook 4.5 (Debian's docbook-xml DTD)
# and DocBook 5 (docbook5-xml's docbook.xsd). At every element: the elements that may be inserted at
# the first and at the last child position and the attributes the element may still take, timed
# beside the validation of the same document in the same process (qovalidator_editor_queries); for
# the DTD, the allowed elements at the first and last positions of the first 20,000 elements beside
# libxml2's xmlValidGetValidElements; the peak memory of the run when its queries end beside that of a
# run that stops after the validation, both as the program reads them (before libxml2 reads its own
# tree of the document for the comparison, which is not ours to count). The targets: the queries
# within 2x the validation; the allowed elements within the time of xmlValidGetValidElements; the peak
# memory within 1.2x the validated document's.
# With "metadata" as third argument the program asks the metadata objects instead (--metadata): for
# every attribute and element of simple content the description rows, the proposals and the check of
# its value, for every element of complex content its children's occurrence ranges; the same targets.
# Usage: bench/editor_queries_compare.sh [size in MB] [runs] [metadata]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

size_mb="${1:-10}"
runs="${2:-3}"
mode=()
[[ "${3:-}" == metadata ]] && mode=(--metadata)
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

# The same book in DocBook 5: xml:id for id, in the DocBook namespace.
book5="$work/book5.xml"
docbook5=/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd
/usr/bin/python3 - "$book5" "$size_mb" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
section = ('<section xml:id="s{n}"><title>Part {n}</title>'
           '<para>Text <emphasis>stressed</emphasis> and <literal>code</literal> with '
           '<xref linkend="s{n}"/>.</para>'
           '<itemizedlist><listitem><para>one</para></listitem><listitem><para>two</para></listitem>'
           '</itemizedlist><programlisting>x = {n};</programlisting></section>\n')
with open(path, 'w', encoding='utf-8') as out:
    out.write('<?xml version="1.0"?>\n<book xmlns="http://docbook.org/ns/docbook" '
              'xmlns:xlink="http://www.w3.org/1999/xlink" version="5.0"><title>Book</title>\n')
    written, n = 0, 0
    while written < size:
        chapter = f'<chapter xml:id="c{n}"><title>Chapter {n}</title>\n'
        chapter += ''.join(section.format(n=f'{n}.{k}') for k in range(10)) + '</chapter>\n'
        out.write(chapter)
        written += len(chapter)
        n += 1
    out.write('</book>\n')
PY

program="$build/bench/qovalidator_editor_queries"
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One side: NAME, then the program's arguments. Prints each run, then the medians of the ratio
# queries / validation and of the peak memory beside the validation alone.
side() {
    local name="$1"
    shift
    local ratios=() memory=() out full alone
    for ((i = 0; i < runs; i++)); do
        out="$("$program" "${mode[@]}" "$@")"
        full="$(echo "$out" | awk '/^peak memory/ { print $3 }')"
        alone="$("$program" --validate-only "$@" | awk '/^peak memory/ { print $3 }')"
        echo "$out" | grep -v '^peak memory'
        echo "peak memory ${full} KB, validation alone ${alone} KB"
        ratios+=("$(echo "$out" | grep '^validation' | awk '{print $NF}')")
        memory+=("$(awk -v a="$full" -v b="$alone" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")
    done
    echo "$name: median ratio queries / validation: $(printf '%s\n' "${ratios[@]}" | median)," \
        "median peak memory / validation alone: $(printf '%s\n' "${memory[@]}" | median)"
}

side "DocBook 4.5 (DTD)" "$work/book.xml"
if [[ -f "$docbook5" ]]; then
    side "DocBook 5 (docbook.xsd)" "$book5" "$docbook5"
    if ((${#mode[@]})); then
        # The values checked, once more beside xmlschema's checks.
        "$program" --metadata --values "$work/values.tsv" "$book5" "$docbook5" >/dev/null
        /usr/bin/python3 bench/metadata_values_xmlschema.py "$work/values.tsv" "$docbook5"
    fi
else
    echo "docbook.xsd is not here (docbook5-xml): the schema side is left out"
fi
echo "Targets: at most 2 against the validation; at most 1 against xmlValidGetValidElements;" \
    "peak memory at most 1.2 against the validation alone."

# Hostile rows: maxOccurs 1,000,000 nested three deep, content models of 100,000 particles (a sequence
# over 50 names, a repeated choice of 100,000 names), 100,000 children each, for a schema and for a DTD.
# Each row asks at every element as above (--hostile), printing the slowest time of each query and, for
# a schema, the time of its conversion to a DTD; the peak memory beside the validation alone. Target:
# every query and every generation within a second, in bounded memory. A row runs in at most 2 GB of
# address space and 120 s: a row cut there prints its exit status.
hostile="$work/hostile"
mkdir -p "$hostile"
/usr/bin/python3 - "$hostile" <<'PY'
import os, sys
out, n = sys.argv[1], 100000
def write(name, text):
    with open(os.path.join(out, name), 'w', encoding='utf-8') as f:
        f.write(text)
xs = ("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:h' xmlns='urn:h' "
      "elementFormDefault='qualified'>")
write('counts.xsd', xs + "<xs:element name='r'><xs:complexType><xs:sequence><xs:sequence maxOccurs='1000000'>"
      "<xs:sequence maxOccurs='1000000'><xs:element name='a' maxOccurs='1000000'/></xs:sequence></xs:sequence>"
      "<xs:element name='z'/></xs:sequence><xs:attribute name='x'/></xs:complexType></xs:element></xs:schema>")
write('counts.xml', "<r xmlns='urn:h'>" + "<a/>" * n + "<z/></r>")
write('sequence.xsd', xs + "<xs:element name='w'><xs:complexType><xs:sequence>" +
      ''.join(f"<xs:element name='e{i % 50}'/>" for i in range(n)) +
      "</xs:sequence></xs:complexType></xs:element></xs:schema>")
write('sequence.xml', "<w xmlns='urn:h'>" + ''.join(f"<e{i % 50}/>" for i in range(n)) + "</w>")
write('choice.xsd', xs + "<xs:element name='c'><xs:complexType><xs:choice maxOccurs='unbounded'>" +
      ''.join(f"<xs:element name='n{i}'/>" for i in range(n)) +
      "</xs:choice></xs:complexType></xs:element></xs:schema>")
write('choice.xml', "<c xmlns='urn:h'>" + ''.join(f"<n{i}/>" for i in range(n)) + "</c>")
write('sequence.dtd', "<!ELEMENT w (" + ', '.join(f"e{i % 50}" for i in range(n)) + ")>\n" +
      ''.join(f"<!ELEMENT e{i} EMPTY>\n" for i in range(50)) + "<!ATTLIST w x CDATA #IMPLIED>\n")
write('sequence-dtd.xml', "<!DOCTYPE w SYSTEM 'sequence.dtd'>\n<w>" +
      ''.join(f"<e{i % 50}/>" for i in range(n)) + "</w>")
write('choice.dtd', "<!ELEMENT c (" + ' | '.join(f"n{i}" for i in range(n)) + ")*>\n" +
      ''.join(f"<!ELEMENT n{i} EMPTY>\n" for i in range(n)))
write('choice-dtd.xml', "<!DOCTYPE c SYSTEM 'choice.dtd'>\n<c>" + ''.join(f"<n{i}/>" for i in range(n)) + "</c>")
PY
hostile_row() {
    local name="$1" out alone status=0
    shift
    out="$( (ulimit -v 2097152; timeout 120 "$program" --hostile "$hostile/out.dtd" "$@") 2>&1)" || status=$?
    if ((status)); then
        echo "$name: cut or failed (exit $status): $(echo "$out" | tail -n 1)"
        return
    fi
    alone="$("$program" --validate-only "$@" | awk '/^peak memory/ { print $3 }')"
    echo "$name: $(echo "$out" | grep '^slowest'); $(echo "$out" | grep '^validation');" \
        "peak memory $(echo "$out" | awk '/^peak memory/ { print $3 }') KB, validation alone ${alone} KB"
}
hostile_row "Hostile counts (schema)" "$hostile/counts.xml" "$hostile/counts.xsd"
hostile_row "Hostile sequence of 100,000 (schema)" "$hostile/sequence.xml" "$hostile/sequence.xsd"
hostile_row "Hostile choice of 100,000 (schema)" "$hostile/choice.xml" "$hostile/choice.xsd"
hostile_row "Hostile sequence of 100,000 (DTD)" "$hostile/sequence-dtd.xml"
hostile_row "Hostile choice of 100,000 (DTD)" "$hostile/choice-dtd.xml"
