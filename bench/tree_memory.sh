#!/usr/bin/env bash
# Builds the benchmarks (Release, no sanitizers, build/bench) and measures the memory of a data tree of
# one million small elements against libxml2's tree of the same document, in one run. Prints bytes per
# element node and per attribute for both and the ratios (ours / libxml2's).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target qoxml_bench

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
build/bench/bench/qoxml_bench --benchmark_filter='^BM_TreeMemory_' --benchmark_format=json \
    --benchmark_out="$out" --benchmark_out_format=json >/dev/null

python3 - "$out" <<'PY'
import json, sys

runs = {b["name"].split("_")[-1].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
ours, peer = runs["Ontoforge"], runs["Libxml2"]
rows = [("bytes per element node", "bytes_per_element"),
        ("bytes per attribute", "bytes_per_attribute")]
print("Tree of 1000000 elements, built through the node API (ours) and by xmlReadMemory (libxml2)")
print(f"{'':26}{'ours':>12}{'libxml2':>12}{'ratio':>9}")
for label, key in rows:
    a, b = ours[key], peer[key]
    print(f"{label:26}{a:12.1f}{b:12.1f}{a / b:9.2f}")
a = ours["bytes_attributed_tree"] / 1e6
b = peer["bytes_attributed_tree"] / 1e6
print(f"{'whole tree with attributes':26}{a:10.1f}MB{b:10.1f}MB{a / b:9.2f}")
PY
