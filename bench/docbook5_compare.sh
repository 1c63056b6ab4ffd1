#!/usr/bin/env bash
# Validates a 100 MB DocBook 5 document against docbook5-xml's docbook.xsd, each program in a process
# of its own: qovalidator_load --schema (the schema its xsi hint names, loaded and applied through the
# facade), xmllint --noout --schema and SAX2Count -v=always -f. The book is built here of chapters,
# sections, paragraphs with inline markup, cross references (xref linkend) and links (xlink:href),
# lists, tables and program listings; xmllint must find it valid first. Prints the best wall time of
# the runs, the peak memory (maximum resident set) and the ratios ours / peer, and our split: the
# schema load (a one-section book), the tree (qovalidator_load without --schema) and the validation
# (the rest).
#
# Before the timing, copies of a small book with one fault each (an undeclared child, a bad
# enumeration value, a duplicate xml:id, a dangling linkend) are judged by the three peers and by us:
# we must refuse each, and each peer's verdict is printed beside ours.
# Usage: bench/docbook5_compare.sh [size in MB] [runs] [build folder]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

size_mb="${1:-100}"
runs="${2:-1}"
build="${3:-build/release}"
schema=/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd
[[ -f "$schema" ]] || { echo "docbook.xsd is not here (docbook5-xml)" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target qovalidator_load >/dev/null
program="$build/bench/qovalidator_load"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# book SIZE_BYTES PATH [FAULT]: a book of about SIZE bytes; FAULT puts one fault into the first section.
/usr/bin/python3 - "$work" "$size_mb" "$schema" <<'PY'
import random, sys
folder, size, schema = sys.argv[1], int(sys.argv[2]) << 20, sys.argv[3]
rnd = random.Random(5)
words = ('schema element attribute content model type value section table list index term '
         'program option reference namespace').split()

def text(n):
    return ' '.join(rnd.choice(words) for _ in range(n))

def section(c, s, fault=None):
    link = 'c0.s0' if (c, s) == (0, 0) else f'c{c}.s{max(s - 1, 0)}'
    if fault == 'dangling':
        link = 'nowhere'
    own = 'c0.s0' if fault == 'duplicate' and (c, s) == (0, 1) else f'c{c}.s{s}'
    mark = 'nonsense' if fault == 'enumeration' else 'arabic'
    extra = '<undeclared>x</undeclared>' if fault == 'undeclared' else ''
    rows = ''.join(f'<row><entry>{text(2)}</entry><entry>{s * 10 + r}</entry></row>' for r in range(3))
    return (f'<section xml:id="{own}"><title>{text(3)}</title>\n'
            f'<para>{text(8)} <emphasis role="strong">{text(2)}</emphasis> {text(4)} '
            f'<xref linkend="{link}"/> <link xlink:href="http://example.org/{c}/{s}">{text(2)}</link> '
            f'<literal>{text(1)}</literal> <filename>{text(1)}.h</filename> {text(5)}.</para>{extra}\n'
            '<itemizedlist>'
            + ''.join(f'<listitem><para>{text(5)}</para></listitem>' for _ in range(3))
            + f'</itemizedlist>\n<orderedlist numeration="{mark}">'
            + ''.join(f'<listitem><para>{text(4)}</para></listitem>' for _ in range(2))
            + '</orderedlist>\n'
            f'<programlisting language="c">int f{s}(int a) {{ return a &lt; {s} ? a : {s}; }}</programlisting>\n'
            '<informaltable><tgroup cols="2"><colspec colname="a"/><colspec colname="b"/>'
            f'<tbody>{rows}</tbody></tgroup></informaltable>\n'
            f'<note><para>{text(7)}</para></note>\n'
            '</section>\n')

def book(path, limit, fault=None):
    head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<book xmlns="http://docbook.org/ns/docbook" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
            f'xsi:schemaLocation="http://docbook.org/ns/docbook {schema}" version="5.0">'
            f'<title>{text(3)}</title>\n')
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write(head)
        written, c = len(head), 0
        while True:
            chapter = f'<chapter xml:id="c{c}"><title>{text(2)}</title>\n'
            chapter += ''.join(section(c, s, fault if c == 0 else None) for s in range(12))
            chapter += '</chapter>\n'
            out.write(chapter)
            written += len(chapter)
            c += 1
            if written >= limit:
                break
        out.write('</book>\n')

book(f'{folder}/book.xml', size)
book(f'{folder}/small.xml', 1)
for fault in ('undeclared', 'enumeration', 'duplicate', 'dangling'):
    book(f'{folder}/fault-{fault}.xml', 1, fault)
PY

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"
have_sax=0
command -v SAX2Count >/dev/null && have_sax=1

verdict() { if "$@" >/dev/null 2>&1; then echo valid; else echo refused; fi; }
sax_verdict() {
    # SAX2Count reports errors on its error stream and ends with 0 all the same.
    if [[ -z "$(SAX2Count -v=always -f "$1" 2>&1 >/dev/null)" ]]; then echo valid; else echo refused; fi
}
xmlschema_verdict() {
    /usr/bin/python3 -c 'import sys, xmlschema; s = xmlschema.XMLSchema10(sys.argv[1]); print("valid" if s.is_valid(sys.argv[2]) else "refused")' \
        "$schema" "$1" 2>/dev/null || echo "no verdict"
}
echo "== the small book and its faulty copies"
printf '%-24s %9s %9s %9s %9s\n' document ours xmllint SAX2Count xmlschema
for name in small fault-undeclared fault-enumeration fault-duplicate fault-dangling; do
    path="$work/$name.xml"
    ours="$(verdict "$program" --schema "$path")"
    lint="$(verdict xmllint --noout --schema "$schema" "$path")"
    sax="-"
    ((have_sax)) && sax="$(sax_verdict "$path")"
    printf '%-24s %9s %9s %9s %9s\n' "$name" "$ours" "$lint" "$sax" "$(xmlschema_verdict "$path")"
    if [[ "$name" == small && "$ours" != valid ]] || [[ "$name" != small && "$ours" != refused ]]; then
        echo "failed: our verdict on $name" >&2
        "$program" --schema "$path" >&2 || true
        exit 1
    fi
done

check xmllint --noout --schema "$schema" "$work/book.xml"
check "$program" --schema "$work/book.xml"
echo "== book.xml: $(du -m "$work/book.xml" | cut -f1) MB"
read -r our_time our_mem < <(measure "$program" --schema "$work/book.xml")
read -r lint_time lint_mem < <(measure xmllint --noout --schema "$schema" "$work/book.xml")
table_head
table_row ours "$our_time" "$our_mem"
table_row xmllint "$lint_time" "$lint_mem" "$our_time" "$our_mem"
if ((have_sax)); then
    read -r sax_time sax_mem < <(measure SAX2Count -v=always -f "$work/book.xml")
    table_row SAX2Count "$sax_time" "$sax_mem" "$our_time" "$our_mem"
fi
read -r schema_time _ < <(measure "$program" --schema "$work/small.xml")
read -r tree_time tree_mem < <(measure "$program" "$work/book.xml")
echo "ours, split: schema load $schema_time s (a one-chapter book, whole process), tree $tree_time s" \
    "($(mb "$tree_mem") MB), validation $(awk -v a="$our_time" -v b="$tree_time" -v c="$schema_time" \
    'BEGIN { printf "%.2f", a - b - c }') s"
