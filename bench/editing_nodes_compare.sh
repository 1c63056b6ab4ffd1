#!/bin/sh
# The editing layer's node trees against python3-rdflib: all items of schema.org (OWL Full) and of a
# generated 100,000-class hierarchy (OWL DL) with every group expanded and every command list and role
# collected, and 10,000 "Add &new instance" on the hierarchy's ex:Order (three cardinality
# restrictions); rdflib computes the same groups by SPARQL and inserts by SPARQL Update in the same
# run. Prints both times, the ratio, the bytes per node and whether the targets are met. Builds the
# Release program first.
#
#     bench/editing_nodes_compare.sh [INSERTS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
inserts=${1:-10000}
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target qordfeditingnodes_compare >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/gen_class_hierarchy.py" 100000 "$work/hierarchy.nt"
status=0
echo "== generated hierarchy, 100,000 classes"
"$build/bench/qordfeditingnodes_compare" "$work/hierarchy.nt" 3 http://example.org/hierarchy#Order "$inserts" ||
    status=$?
echo "== schema.org"
"$build/bench/qordfeditingnodes_compare" "$root/../shared/testdata/ontologies/schemaorg-current-https.rdf" 2 ||
    status=$?
exit $status
