#!/usr/bin/env bash
# Writes a model as RDF/XML beside rapper's whole runs on the same data: qordfwriters_write reads a
# generated N-Triples file of the given number of triples and writes it as a new RDF/XML document; its
# write alone is set beside rapper -i ntriples -o rdfxml (a whole process, so the peer's figure
# includes its parsing). Then a recorded RDF/XML document (rapper's RDF/XML of the same model, grown to
# the given size) is read as the editor reads the document it edits and written back unedited, beside
# rapper -i rdfxml -o rdfxml on that document, and written back again with 1% of its literal statements
# edited, beside the unedited write. Prints the best wall times of the runs, the peak memory
# (/usr/bin/time) and the ratios of our write to the peer's run.
# Usage: bench/rdfxml_write_compare.sh [triples] [runs] [document MB]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

triples="${1:-1000000}"
runs="${2:-1}"
megabytes="${3:-100}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qordfwriters_write >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The model of nt_write_compare.sh: a class hierarchy, typed, labelled, below its parent, a blank
# node per hundred classes.
source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

# Our write: the best write time of the runs, as the program reports it.
our_write() {
    local best="" write
    for _ in $(seq "$runs"); do
        "$build/bench/qordfwriters_write" "$@" >/dev/null 2>"$work/split" || { cat "$work/split" >&2; exit 1; }
        write="$(sed -n 's/.*write \([0-9.]*\) s.*/\1/p' "$work/split")"
        if [[ -z "$best" ]] || awk -v a="$write" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best="$write"
        fi
    done
    echo "$best"
}

class_hierarchy_nt "$work/model.nt" "$triples" 0
echo "New document: $triples triples from N-Triples"
table_head
write="$(our_write --rdfxml "$work/model.nt" "$work/written.rdf")"
read -r _ our_mem < <(measure "$build/bench/qordfwriters_write" --rdfxml "$work/model.nt" "$work/written.rdf")
table_row "ours" "$write" "$our_mem"
read -r t m < <(measure rapper -q -i ntriples -o rdfxml "$work/model.nt")
table_row rapper "$t" "$m" "$write" "$our_mem"
rapper -q -i rdfxml -o ntriples "$work/written.rdf" "file://$work/written.rdf" | wc -l | xargs echo "rapper reads back triples:"

# The recorded document: rapper's RDF/XML, grown by further classes to the size asked for.
rapper -q -i ntriples -o rdfxml "$work/model.nt" >"$work/recorded.rdf"
size=$(stat -c %s "$work/recorded.rdf")
if ((size < megabytes * 1024 * 1024)); then
    more=$((triples * (megabytes * 1024 * 1024) / size - triples))
    class_hierarchy_nt "$work/more.nt" "$more" "$((triples / 3))"
    cat "$work/model.nt" "$work/more.nt" >"$work/big.nt"
    rapper -q -i ntriples -o rdfxml "$work/big.nt" >"$work/recorded.rdf"
fi
echo "Write-back of a recorded document of $(($(stat -c %s "$work/recorded.rdf") / 1048576)) MB without edits"
table_head
write="$(our_write --rdfxml-back "$work/recorded.rdf" "$work/back.rdf")"
read -r _ our_mem < <(measure "$build/bench/qordfwriters_write" --rdfxml-back "$work/recorded.rdf" "$work/back.rdf")
table_row "ours" "$write" "$our_mem"
read -r t m < <(measure rapper -q -i rdfxml -o rdfxml "$work/recorded.rdf")
table_row rapper "$t" "$m" "$write" "$our_mem"
cmp -s "$work/recorded.rdf" "$work/back.rdf" && echo "written back byte-identical" ||
    echo "written back: $(diff "$work/recorded.rdf" "$work/back.rdf" | grep -c '^[<>]') lines differ"
unedited="$write"
echo "Write-back of the same document with 1% of its literal statements edited"
table_head
write="$(our_write --rdfxml-edited "$work/recorded.rdf" "$work/edited.rdf")"
read -r _ our_mem < <(measure "$build/bench/qordfwriters_write" --rdfxml-edited "$work/recorded.rdf" "$work/edited.rdf")
table_row "ours edited" "$write" "$our_mem"
echo "edited / unedited write: $(ratio "$write" "$unedited")"
echo "edited write: $(diff "$work/recorded.rdf" "$work/edited.rdf" | grep -c '^>') lines written anew;" \
    "rapper reads back $(rapper -q -i rdfxml -o ntriples "$work/edited.rdf" "file://$work/edited.rdf" | wc -l) triples"
echo "Our figures are the write alone (the peers' include their parsing); peak memory is the whole process."
echo "Target: our write no slower than the peer's whole run (time ratio at most 1)."
