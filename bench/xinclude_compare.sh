#!/usr/bin/env bash
# Reads a DocBook 5 book of about 100 MB that is split into 2,000 chapter files, each of which brings in
# a program listing from a text file (2,000 text includes), with its inclusions: qovalidator_load
# --xinclude (the information set built and every xi:include resolved) against xmllint --xinclude
# --noout, each in a process of its own. The book is built here the way bench/docbook5_compare.sh
# builds its book (chapters of sections with inline markup, lists, tables, listings); both programs
# must read it first. Prints the best wall time of the runs, the peak memory (maximum resident set)
# and the ratios ours / xmllint, the processor time (user + system) of both run in alternating pairs
# (medians: what a loaded machine disturbs least), and our split: the same book joined into one file
# by xmllint, read without inclusions (the tree), and the rest (the inclusions).
# Usage: bench/xinclude_compare.sh [size in MB] [runs] [build folder]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

size_mb="${1:-100}"
runs="${2:-1}"
build="${3:-build/release}"
chapters=2000
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target qovalidator_load >/dev/null
program="$build/bench/qovalidator_load"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" "$size_mb" "$chapters" <<'PY'
import os, random, sys
folder, size, chapters = sys.argv[1], int(sys.argv[2]) << 20, int(sys.argv[3])
rnd = random.Random(5)
words = ('schema element attribute content model type value section table list index term '
         'program option reference namespace').split()
ns = ('xmlns="http://docbook.org/ns/docbook" xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:xi="http://www.w3.org/2001/XInclude"')

def text(n):
    return ' '.join(rnd.choice(words) for _ in range(n))

def section(c, s):
    link = 'c0.s0' if (c, s) == (0, 0) else f'c{c}.s{max(s - 1, 0)}'
    rows = ''.join(f'<row><entry>{text(2)}</entry><entry>{s * 10 + r}</entry></row>' for r in range(3))
    listing = (f'<programlisting language="c"><xi:include parse="text" href="../code/c{c}.txt"/></programlisting>\n'
               if s == 0 else
               f'<programlisting language="c">int f{s}(int a) {{ return a &lt; {s} ? a : {s}; }}</programlisting>\n')
    return (f'<section xml:id="c{c}.s{s}"><title>{text(3)}</title>\n'
            f'<para>{text(8)} <emphasis role="strong">{text(2)}</emphasis> {text(4)} '
            f'<xref linkend="{link}"/> <link xlink:href="http://example.org/{c}/{s}">{text(2)}</link> '
            f'<literal>{text(1)}</literal> <filename>{text(1)}.h</filename> {text(5)}.</para>\n'
            '<itemizedlist>'
            + ''.join(f'<listitem><para>{text(5)}</para></listitem>' for _ in range(3))
            + '</itemizedlist>\n<orderedlist numeration="arabic">'
            + ''.join(f'<listitem><para>{text(4)}</para></listitem>' for _ in range(2))
            + '</orderedlist>\n' + listing +
            '<informaltable><tgroup cols="2"><colspec colname="a"/><colspec colname="b"/>'
            f'<tbody>{rows}</tbody></tgroup></informaltable>\n'
            f'<note><para>{text(7)}</para></note>\n'
            '</section>\n')

os.makedirs(f'{folder}/chapters')
os.makedirs(f'{folder}/code')
per_chapter = size // chapters
with open(f'{folder}/book.xml', 'w', encoding='utf-8', newline='\n') as book:
    book.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<book {ns} version="5.0"><title>{text(3)}</title>\n')
    for c in range(chapters):
        book.write(f'<xi:include href="chapters/c{c}.xml"/>\n')
        with open(f'{folder}/code/c{c}.txt', 'w', encoding='utf-8', newline='\n') as code:
            code.write(''.join(f'int g{c}_{k}(int a) {{ return a < {k} && a > 0 ? a : {k}; }} // {text(4)}\n'
                               for k in range(12)))
        with open(f'{folder}/chapters/c{c}.xml', 'w', encoding='utf-8', newline='\n') as out:
            out.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<chapter {ns} xml:id="c{c}"><title>{text(2)}</title>\n')
            written, s = 0, 0
            while written < per_chapter or s == 0:
                part = section(c, s)
                out.write(part)
                written += len(part)
                s += 1
            out.write('</chapter>\n')
    book.write('</book>\n')
PY

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"
book="$work/book.xml"
check xmllint --xinclude --noout "$book"
check "$program" --xinclude "$book"
echo "== book.xml with $chapters chapter files and $chapters text files: $(du -scm "$work" | tail -1 | cut -f1) MB"
read -r our_time our_mem < <(measure "$program" --xinclude "$book")
read -r lint_time lint_mem < <(measure xmllint --xinclude --noout "$book")
table_head
table_row ours "$our_time" "$our_mem"
table_row xmllint "$lint_time" "$lint_mem" "$our_time" "$our_mem"
cpu_of() { /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -n 1 | awk '{ printf "%.2f", $1 + $2 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
our_cpus=()
lint_cpus=()
for _ in $(seq "$runs"); do
    our_cpus+=("$(cpu_of "$program" --xinclude "$book")")
    lint_cpus+=("$(cpu_of xmllint --xinclude --noout "$book")")
done
our_cpu="$(printf '%s\n' "${our_cpus[@]}" | median)"
lint_cpu="$(printf '%s\n' "${lint_cpus[@]}" | median)"
echo "processor time, median of $runs alternating pair(s): ours $our_cpu s (${our_cpus[*]})," \
    "xmllint $lint_cpu s (${lint_cpus[*]}), ratio $(ratio "$our_cpu" "$lint_cpu")"
xmllint --xinclude --noxincludenode "$book" >"$work/joined.xml"
read -r tree_time tree_mem < <(measure "$program" "$work/joined.xml")
echo "ours, split: the joined book's tree $tree_time s ($(mb "$tree_mem") MB), inclusions" \
    "$(awk -v a="$our_time" -v b="$tree_time" 'BEGIN { printf "%.2f", a - b }') s"
