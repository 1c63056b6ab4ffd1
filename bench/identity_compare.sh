#!/usr/bin/env bash
# Validates a document of a million keys against its XML Schema, each program in a process of its own:
# qovalidator_load --schema (the schema its xsi hint names, loaded and applied through the facade),
# xmllint --noout --schema and SAX2Count -v=always -f. The schema keys the root's items by an xs:int
# attribute and refers to them from refs (one every ten items, keyref); a second document repeats the
# last key, so that each program must hold every key to find the duplicate at the end. Prints the
# best wall time of the runs, the peak memory (maximum resident set) and the ratios ours / peer, and
# for us the time of the load alone (qovalidator_load without --schema).
# Usage: bench/identity_compare.sh [keys] [runs] [build folder]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

keys="${1:-1000000}"
runs="${2:-1}"
build="${3:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target qovalidator_load >/dev/null
program="$build/bench/qovalidator_load"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/keys.xsd" <<'XSD'
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
 <xs:element name="r">
  <xs:complexType><xs:sequence>
   <xs:element name="item" maxOccurs="unbounded"><xs:complexType>
    <xs:attribute name="id" type="xs:int" use="required"/></xs:complexType></xs:element>
   <xs:element name="ref" minOccurs="0" maxOccurs="unbounded"><xs:complexType>
    <xs:attribute name="to" type="xs:int" use="required"/></xs:complexType></xs:element>
  </xs:sequence></xs:complexType>
  <xs:key name="k"><xs:selector xpath="item"/><xs:field xpath="@id"/></xs:key>
  <xs:keyref name="kr" refer="k"><xs:selector xpath="ref"/><xs:field xpath="@to"/></xs:keyref>
 </xs:element>
</xs:schema>
XSD

/usr/bin/python3 - "$work" "$keys" <<'PY'
import sys
folder, n = sys.argv[1], int(sys.argv[2])
head = ('<r xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
        'xsi:noNamespaceSchemaLocation="keys.xsd">\n')
items = ''.join(f'<item id="{i}"/>\n' for i in range(n))
refs = ''.join(f'<ref to="{i}"/>\n' for i in range(0, n, 10))
with open(f'{folder}/keys.xml', 'w') as out:
    out.write(head + items + refs + '</r>\n')
with open(f'{folder}/duplicate.xml', 'w') as out:
    out.write(head + items + f'<item id="{n - 1}"/>\n' + refs + '</r>\n')
PY

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

have_sax=0
command -v SAX2Count >/dev/null && have_sax=1
check "$program" --schema "$work/keys.xml"
check xmllint --noout --schema "$work/keys.xsd" "$work/keys.xml"
if "$program" --schema "$work/duplicate.xml" 2>/dev/null; then
    echo "failed: the repeated key was not found" >&2
    exit 1
fi
echo "document: $(du -m "$work/keys.xml" | cut -f1) MB, $keys keys, $((keys / 10)) keyrefs"
read -r load_time load_mem < <(measure "$program" "$work/keys.xml")
echo "ours, load alone: $load_time s, $(mb "$load_mem") MB"
for document in keys duplicate; do
    echo "== $document.xml"
    path="$work/$document.xml"
    read -r our_time our_mem < <(measure_any "$program" --schema "$path")
    read -r lint_time lint_mem < <(measure_any xmllint --noout --schema "$work/keys.xsd" "$path")
    table_head
    table_row ours "$our_time" "$our_mem"
    table_row xmllint "$lint_time" "$lint_mem" "$our_time" "$our_mem"
    if ((have_sax)); then
        read -r sax_time sax_mem < <(measure_any SAX2Count -v=always -f "$path")
        table_row SAX2Count "$sax_time" "$sax_mem" "$our_time" "$our_mem"
    fi
done
