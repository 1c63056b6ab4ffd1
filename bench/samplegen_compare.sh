#!/usr/bin/env bash
# Sample documents, each side in a process of its own, timed with its peak memory by /usr/bin/time.
# Schemas (xhtml1-strict.xsd, wsdl.xsd and soap-envelope.xsd of python3-xmlschema, XMLSchema.xsd, a
# generated schema of 10,000 complex types): one document for each global element, schema load
# included, by qovalidator_samplegen (generate-all mode) against libxml-compile-perl's
# template(XML => ...) over the same files; target: at most half its time. DTD: a document of about
# 50 MB made from a generated DTD of 10,000 element types, against xmllint --valid --noout reading that
# document with its DTD; targets: within 1.5x its time and 2x its peak memory. Prints the best wall
# time of the runs, the peak memory and the ratios ours / peer.
# Usage: bench/samplegen_compare.sh [runs] [build folder]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages bench-packages.txt

runs="${1:-3}"
build="${2:-build/bench}"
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
