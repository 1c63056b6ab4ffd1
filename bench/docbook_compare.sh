#!/usr/bin/env bash
# Validates a 50 MB DocBook 4.5 document against Debian's DocBook 4.5 DTD (docbook-xml), each
# program in a process of its own: qovalidator_load --valid (the validator with validity checks on),
# xmllint --valid --noout and DOMCount -v=always. The document is built here from elements that the
# DTD declares (checked against its modules) and names the local DTD file, so that every program
# reads the same grammar without catalogs or network. Prints the best wall time of the runs, the peak
# memory (maximum resident set) and the ratios ours / peer.
# Usage: bench/docbook_compare.sh [size in MB] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

size_mb="${1:-50}"
runs="${2:-3}"
dtd_folder=/usr/share/xml/docbook/schema/dtd/4.5
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qovalidator_load >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" "$size_mb" "$dtd_folder" <<'PY'
import glob, random, re, sys
folder, size, dtd = sys.argv[1], int(sys.argv[2]) << 20, sys.argv[3]
rnd = random.Random(11)
words = ('module validator grammar element attribute content model entity section table list '
         'index term program output option value reference').split()

declared = set()
for module in glob.glob(f'{dtd}/*.mod') + glob.glob(f'{dtd}/*.dtd'):
    with open(module, encoding='utf-8', errors='replace') as f:
        declared.update(re.findall(r'<!ELEMENT\s+([A-Za-z][\w.-]*)', f.read()))

def text(n):
    return ' '.join(rnd.choice(words) for _ in range(n))

def para(c, s):
    return (f'<para>{text(8)} <emphasis role="strong">{text(2)}</emphasis> {text(5)} '
            f'<xref linkend="s{c}.{max(s - 1, 0)}"/> <filename class="headerfile">{text(1)}.h</filename> '
            f'<command>{text(1)}</command> <ulink url="http://example.org/{c}/{s}">{text(2)}</ulink> '
            f'<indexterm><primary>{text(1)}</primary><secondary>{text(1)}</secondary></indexterm>'
            f'{text(6)} &amp; <literal>{text(1)}</literal>.</para>\n')

def section(c, s):
    rows = ''.join(f'<row><entry>{text(2)}</entry><entry align="right">{s * 10 + r}</entry></row>\n'
                   for r in range(4))
    return (f'<section id="s{c}.{s}"><title>{text(3)}</title>\n'
            + para(c, s) + para(c, s)
            + '<itemizedlist mark="bullet">\n'
            + ''.join(f'<listitem><para>{text(6)}</para></listitem>\n' for _ in range(3))
            + '</itemizedlist>\n'
            + '<orderedlist numeration="arabic">\n'
            + ''.join(f'<listitem><para>{text(5)}</para></listitem>\n' for _ in range(2))
            + '</orderedlist>\n'
            + f'<programlisting language="c">int f{s}(int a) {{ return a &lt; {s} ? a : {s}; }}</programlisting>\n'
            + '<informaltable frame="all"><tgroup cols="2"><colspec colname="c1"/><colspec colname="c2"/>\n'
            + f'<thead><row><entry>{text(1)}</entry><entry>{text(1)}</entry></row></thead>\n'
            + f'<tbody>\n{rows}</tbody></tgroup></informaltable>\n'
            + '<variablelist>\n'
            + ''.join(f'<varlistentry><term><option>--{text(1)}</option></term>'
                      f'<listitem><para>{text(7)}</para></listitem></varlistentry>\n' for _ in range(2))
            + '</variablelist>\n'
            + f'<note><title>{text(1)}</title><para>{text(9)}</para></note>\n'
            + '</section>\n')

head = (f'<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<!DOCTYPE book SYSTEM "{dtd}/docbookx.dtd">\n'
        f'<book id="b" lang="en"><title>{text(3)}</title>\n')
body_sample = section(0, 1)
used = set(re.findall(r'<([A-Za-z][\w.-]*)', head + body_sample))
missing = used - declared
if missing:
    sys.exit(f'elements not declared by {dtd}: {sorted(missing)}')

with open(f'{folder}/docbook.xml', 'w', encoding='utf-8', newline='\n') as out:
    out.write(head)
    written, c = len(head), 0
    while written < size:
        chunk = f'<chapter id="c{c}"><title>{text(4)}</title>\n' + ''.join(section(c, s) for s in range(20))
        chunk += '</chapter>\n'
        out.write(chunk)
        written += len(chunk.encode('utf-8'))
        c += 1
    out.write('</book>\n')
PY

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

path="$work/docbook.xml"
echo "document: $(du -m "$path" | cut -f1) MB"
check xmllint --valid --noout "$path"
check "$build/bench/qovalidator_load" --valid "$path"
have_dom=0
command -v DOMCount >/dev/null && have_dom=1
read -r our_time our_mem < <(measure "$build/bench/qovalidator_load" --valid "$path")
read -r lint_time lint_mem < <(measure xmllint --valid --noout "$path")
table_head
table_row ours "$our_time" "$our_mem"
table_row xmllint "$lint_time" "$lint_mem" "$our_time" "$our_mem"
if ((have_dom)); then
    check DOMCount -v=always "$path"
    read -r dom_time dom_mem < <(measure DOMCount -v=always "$path")
    table_row DOMCount "$dom_time" "$dom_mem" "$our_time" "$our_mem"
fi
echo "Target: time ratio at most 1.5 and memory ratio at most 2 against xmllint --valid."
