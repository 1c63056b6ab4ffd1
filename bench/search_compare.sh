#!/usr/bin/env bash
# Searches a folder tree (default /usr/share) for every folder and the files named *.xml or *.html of at
# least 1000 bytes: qoio_search (QoFileSystemSearch with a filter settings group) against find with the
# same filter, in the same run. Checks that both print the same paths in the same order, then prints
# the best wall time of five runs (or runs), the peak memory and the ratios ours / peer.
# Usage: bench/search_compare.sh [folder] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

folder="${1:-/usr/share}"
runs="${2:-5}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoio_search >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"
ours=("$build/bench/qoio_search" "$folder" '*.xml;*.html' 1000)
# Folders (links to folders too, which are listed and not entered) and the files that pass the tests;
# wildcards ignore case.
peer=(find "$folder" -mindepth 1 '(' -xtype d -o '(' '(' -iname '*.xml' -o -iname '*.html' ')' -size +999c ')' ')' -print)
check "${ours[@]}"
check "${peer[@]}"
cmp <("${ours[@]}") <("${peer[@]}") || { echo "the search and find print different paths" >&2; exit 1; }

echo "$folder: $("${peer[@]}" | wc -l) elements found of $(find "$folder" -mindepth 1 | wc -l)"
# Warm the cache of folder entries for both.
"${peer[@]}" >/dev/null
read -r our_time our_mem < <(measure "${ours[@]}")
read -r peer_time peer_mem < <(measure "${peer[@]}")
table_head
table_row qosearch "$our_time" "$our_mem"
table_row find "$peer_time" "$peer_mem" "$our_time" "$our_mem"
