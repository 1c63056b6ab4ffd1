#!/bin/sh
# The editing layer against python3-rdflib on a generated 100,000-class hierarchy and on schema.org:
# every listing per level, the climb from a blank node ten links deep (hierarchy only) and each action
# with its undo; per operation our median, rdflib's and whether ours is at most 1/20 of it and under
# 100 ms. Builds the Release program first.
#
#     bench/editing_compare.sh [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
runs=${1:-9}
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target qordfediting_compare >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/gen_class_hierarchy.py" 100000 "$work/hierarchy.nt"
status=0
echo "== generated hierarchy, 100,000 classes"
"$build/bench/qordfediting_compare" "$work/hierarchy.nt" "$runs" http://example.org/hierarchy#C99999 \
    http://example.org/hierarchy#p7 http://example.org/hierarchy#Deep || status=$?
echo "== schema.org"
"$build/bench/qordfediting_compare" "$root/../shared/testdata/ontologies/schemaorg-current-https.rdf" "$runs" \
    https://schema.org/Zoo https://schema.org/name || status=$?
exit $status
