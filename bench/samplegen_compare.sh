#!/usr/bin/env bash
# Sample documents, each side in a process of its own, timed with its peak memory by /usr/bin/time.
# Schemas (xhtml1-strict.xsd, wsdl.xsd and soap-envelope.xsd of python3-xmlschema, XMLSchema.xsd, a
# generated schema of 10,000 complex types): one document for each global element, schema load
# included, by qovalidator_samplegen (generate-all mode) against libxml-compile-perl's
# template(XML => ...) over the same files; target: at most half its time. DTD: a document of about
# 50 MB made from a generated DTD of 10,000 element types, against xmllint --valid --noout reading that
# document with its DTD; targets: within 1.5x its time and 2x its peak memory. Prints the best wall
# time of the runs, the peak memory and the ratios ours / peer.
# The hostile rows: grammars that ask for more than a document can hold (recursion through types,
# declarations and DTD element types, minOccurs 10^9, nested 1,000s, 10-way choices 10 deep, chains of
# 100,000 types, named groups, attribute groups and substitution-group heads, length 2,000,000,000, an
# abstract head without members), each read and its element c0 made in each mode in a process of its
# own with the default settings: the processor time (user + system) of the whole run (the median of the
# runs), the load's and the generation's share of it, the peak memory, the result and the lines.
# Target: each within a second.
# Usage: bench/samplegen_compare.sh [runs] [build folder] [all|peers|hostile]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages bench-packages.txt

runs="${1:-3}"
build="${2:-build/bench}"
rows="${3:-all}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qovalidator_samplegen >/dev/null
program="$build/bench/qovalidator_samplegen"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
w3c="$(pwd)/../shared/w3c"
package=/usr/lib/python3/dist-packages/xmlschema/schemas

# Local copies whose imports name local files: neither side goes to the network.
sed "s|http://www.w3.org/2001/xml.xsd|$w3c/xml.xsd|" "$package/XHTML/xhtml1-strict.xsd" >"$work/xhtml1-strict.xsd"
sed "s|http://www.w3.org/2001/xml.xsd|$w3c/xml.xsd|" "$w3c/XMLSchema.xsd" >"$work/XMLSchema.xsd"
cp "$w3c/XMLSchema.dtd" "$w3c/datatypes.dtd" "$work/"
cp "$package/WSDL/wsdl.xsd" "$package/WSDL/soap-envelope.xsd" "$work/"
"$program" gen-xsd "$work/generated.xsd"
"$program" gen-dtd "$work/generated.dtd"
"$program" gen-dtd-ids "$work/generated-ids.dtd"

hostile_rows() {
  "$program" gen-dtd-chain "$work/chain-100000.dtd" 100000
  "$program" gen-xsd-chain "$work/chain-100000.xsd" 100000
  "$program" gen-xsd-chain "$work/group-chain-100000.xsd" 100000 groups
  "$program" gen-xsd-chain "$work/attribute-group-chain-100000.xsd" 100000 attribute-groups
  "$program" gen-xsd-chain "$work/head-chain-100000.xsd" 100000 heads
  /usr/bin/python3 - "$work" <<'PY'
import sys
folder = sys.argv[1]
head = ("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:h' targetNamespace='urn:h' "
        "elementFormDefault='qualified'>")
schemas = {
    'type-recursion': "<xs:complexType name='k'><xs:sequence><xs:element name='n' type='t:k'/></xs:sequence>"
                      "</xs:complexType><xs:element name='c0' type='t:k'/>",
    'declaration-recursion': "<xs:element name='c0'><xs:complexType><xs:sequence><xs:element ref='t:c0'/>"
                             "</xs:sequence></xs:complexType></xs:element>",
    'min-occurs-1e9': "<xs:element name='c0'><xs:complexType><xs:sequence>"
                      "<xs:element name='e' type='xs:int' minOccurs='1000000000' maxOccurs='unbounded'/>"
                      "</xs:sequence></xs:complexType></xs:element>",
    'nested-1000s': "<xs:element name='c0'><xs:complexType><xs:sequence minOccurs='1000' maxOccurs='1000'>"
                    "<xs:sequence minOccurs='1000' maxOccurs='1000'><xs:element name='e' type='xs:int' "
                    "minOccurs='1000' maxOccurs='1000'/></xs:sequence></xs:sequence></xs:complexType></xs:element>",
    'length-2e9': "<xs:element name='c0'><xs:simpleType><xs:restriction base='xs:string'>"
                  "<xs:length value='2000000000'/></xs:restriction></xs:simpleType></xs:element>",
    'abstract-head': "<xs:element name='head' type='xs:int' abstract='true'/><xs:element name='c0'>"
                     "<xs:complexType><xs:sequence><xs:element ref='t:head'/></xs:sequence></xs:complexType>"
                     "</xs:element>",
}
# Ten levels of 10-way choices: each branch an element of the next level's type.
body = ''
for level in range(10):
    inner = f"t:l{level + 1}" if level < 9 else "xs:int"
    branches = ''.join(f"<xs:element name='b{b}' type='{inner}'/>" for b in range(10))
    body += f"<xs:complexType name='l{level}'><xs:choice>{branches}</xs:choice></xs:complexType>"
schemas['choices-10x10'] = body + "<xs:element name='c0' type='t:l0'/>"
for name, text in schemas.items():
    with open(f"{folder}/{name}.xsd", 'w', encoding='utf-8') as out:
        out.write(head + text + "</xs:schema>\n")
with open(f"{folder}/element-type-recursion.dtd", 'w', encoding='utf-8') as out:
    out.write("<!ELEMENT c0 (c1)>\n<!ELEMENT c1 (c0)>\n")
PY
  printf '%-28s %4s %10s %10s %12s %10s %3s  %s\n' grammar mode cpu_s load_cpu_s generate_cpu_s peak_kb ok lines
  for grammar in chain-100000.dtd chain-100000.xsd group-chain-100000.xsd attribute-group-chain-100000.xsd \
    head-chain-100000.xsd \
    element-type-recursion.dtd type-recursion.xsd \
    declaration-recursion.xsd min-occurs-1e9.xsd nested-1000s.xsd choices-10x10.xsd length-2e9.xsd \
    abstract-head.xsd; do
    for mode in 0 1 2; do
      local times=() out=""
      for ((run = 0; run < runs; ++run)); do
        /usr/bin/time -f '%U %S %M' -o "$work/time.txt" "$program" chain "$work/hostile.xml" "$work/$grammar" \
          "$mode" >"$work/out.txt" 2>&1 || true
        read -r user sys kb < <(tail -1 "$work/time.txt")
        times+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }') $kb $(tr '\n' ' ' <"$work/out.txt")")
      done
      # The median run by processor time.
      out="$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
      read -r cpu kb rest <<<"$out"
      field() { grep -o "$1 [^ ]*" <<<"$rest" | head -1 | cut -d' ' -f2; }
      # A grammar that does not load shows the program's message in place of the lines.
      local lines
      lines="$(sed -n 's/.* lines\(\( [0-9][0-9]*\)*\).*/\1/p' <<<"$rest" | head -1)"
      grep -q 'load_cpu_ms' <<<"$rest" || lines="$rest"
      printf '%-28s %4s %10s %10.2f %12.2f %10s %3s  %s\n' "$grammar" "$mode" "$cpu" \
        "$(awk -v m="$(field load_cpu_ms)" 'BEGIN { print m / 1000 }')" \
        "$(awk -v m="$(field generate_cpu_ms)" 'BEGIN { print m / 1000 }')" "$kb" "$(field ok)" "$lines"
    done
  done
}
if [[ "$rows" == hostile ]]; then
  hostile_rows
  exit 0
fi

cat >"$work/template.pl" <<'PL'
# One template per global element of the schema (the further files are what it imports).
use strict; use warnings;
use XML::Compile::Schema;
my ($out, @files) = @ARGV;
my $schema = XML::Compile::Schema->new([@files]);
open my $fh, '>', $out or die;
my ($n, $failed) = (0, 0);
for my $element ($schema->elements) {
    my $text = eval { $schema->template(XML => $element) };
    if (defined $text) { print $fh $text; $n++ } else { $failed++ }
}
print "documents $n\nfailed $failed\n";
PL

# One run: "seconds kilobytes status" of the command; its output in $work/out.txt.
measure() {
  local status=0
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >"$work/out.txt" 2>/dev/null || status=$?
  echo "$(tail -1 "$work/time.txt") $status"
}

# best "side" command...: the best time and its peak memory over the runs, in best_s and best_kb.
best() {
  best_s="" best_kb=""
  for ((run = 0; run < runs; ++run)); do
    read -r s k st <<<"$(measure "$@")"
    [[ "$st" == 0 ]] || { echo "  failed ($st): $*" >&2; }
    if [[ -z "$best_s" ]] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then
      best_s="$s" best_kb="$k"
    fi
  done
}

printf '%-20s %10s %10s %10s %10s %8s %8s\n' schema ours_s perl_s ours_kb perl_kb time mem
for schema in xhtml1-strict wsdl soap-envelope XMLSchema generated; do
  imports=()
  [[ "$schema" == xhtml1-strict || "$schema" == XMLSchema ]] && imports=("$w3c/xml.xsd")
  best "$program" xsd "$work/ours.xml" "$work/$schema.xsd"
  ours_s="$best_s" ours_kb="$best_kb"
  ours_docs="$(grep '^documents' "$work/out.txt" | cut -d' ' -f2)"
  best perl "$work/template.pl" "$work/perl.xml" "$work/$schema.xsd" "${imports[@]}"
  perl_docs="$(grep '^documents' "$work/out.txt" | cut -d' ' -f2)"
  printf '%-20s %10s %10s %10s %10s %8.2f %8.2f  (documents: ours %s, perl %s)\n' "$schema" "$ours_s" "$best_s" \
    "$ours_kb" "$best_kb" "$(awk -v a="$ours_s" -v b="$best_s" 'BEGIN { print b ? a / b : 0 }')" \
    "$(awk -v a="$ours_kb" -v b="$best_kb" 'BEGIN { print b ? a / b : 0 }')" "$ours_docs" "$perl_docs"
done

# The DTD: the repeat count that makes about 50 MB.
repeat="${QO_SAMPLEGEN_REPEAT:-95}"
best "$program" dtd "$work/generated.xml" "$work/generated.dtd" r "$repeat"
ours_s="$best_s" ours_kb="$best_kb"
bytes="$(grep '^bytes' "$work/out.txt" | cut -d' ' -f2)"
best xmllint --valid --noout "$work/generated.xml"
printf '%-20s %10s %10s %10s %10s %8.2f %8.2f  (%s bytes, xmllint --valid --noout)\n' generated.dtd "$ours_s" \
  "$best_s" "$ours_kb" "$best_kb" "$(awk -v a="$ours_s" -v b="$best_s" 'BEGIN { print b ? a / b : 0 }')" \
  "$(awk -v a="$ours_kb" -v b="$best_kb" 'BEGIN { print b ? a / b : 0 }')" "$bytes"

# The same DTD with a required ID on every leaf (QO_SAMPLEGEN_ID_REPEAT, default 70: about 40 MB).
repeat="${QO_SAMPLEGEN_ID_REPEAT:-70}"
best "$program" dtd "$work/generated-ids.xml" "$work/generated-ids.dtd" r "$repeat"
ours_s="$best_s" ours_kb="$best_kb"
bytes="$(grep '^bytes' "$work/out.txt" | cut -d' ' -f2)"
best xmllint --valid --noout "$work/generated-ids.xml"
printf '%-20s %10s %10s %10s %10s %8.2f %8.2f  (%s bytes, xmllint --valid --noout)\n' generated-ids.dtd \
  "$ours_s" "$best_s" "$ours_kb" "$best_kb" "$(awk -v a="$ours_s" -v b="$best_s" 'BEGIN { print b ? a / b : 0 }')" \
  "$(awk -v a="$ours_kb" -v b="$best_kb" 'BEGIN { print b ? a / b : 0 }')" "$bytes"

[[ "$rows" == peers ]] || hostile_rows
