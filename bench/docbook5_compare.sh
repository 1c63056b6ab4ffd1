#!/usr/bin/env bash
# Validates a 100 MB DocBook 5 document against docbook5-xml's docbook.xsd, each program in a process
# of its own: qovalidator_load --schema (the schema its xsi hint names, loaded and applied through the
# facade), xmllint --noout --schema and SAX2Count -v=always -f. The book (bench/docbook5_book.py) is
# made of chapters, sections, paragraphs with inline markup, cross references (xref linkend) and links
# (xlink:href), lists, tables and program listings; xmllint must find it valid first. Prints the best
# wall time of the runs, the peak memory (maximum resident set) and the ratios ours / peer, and our
# split: the schema load (a one-section book), the tree (qovalidator_load without --schema) and the
# validation (the rest).
#
# Before the timing, copies of a small book with one fault each (an undeclared child, a bad
# enumeration value, a duplicate xml:id, a dangling linkend, a value its type's pattern refuses, an
# empty list) are judged by the three peers and by us: we must refuse each, and each peer's verdict is
# printed beside ours.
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

# The book, a one-chapter book and its copies with one fault each (bench/docbook5_book.py).
/usr/bin/python3 bench/docbook5_book.py "$schema" "$work" "$size_mb"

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
for name in small $(cd "$work" && ls fault-*.xml | sed 's/\.xml$//'); do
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
