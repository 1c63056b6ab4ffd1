#!/usr/bin/env bash
# Times decoding a 200 MB UTF-8 document and a 200 MB ISO-8859-1 document to UTF-16 through the
# frame buffers (qoxml_bench) against iconv and uconv on the same files in the same run, and prints
# the ratios (our time / peer time; below 1 is faster). Usage: bench/decode_compare.sh [size in MB]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

size_mb="${1:-200}"
runs=3
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoxml_bench >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Documents of the kind the editor reads: RDF/XML markup, Latin text and, in UTF-8, some Greek,
# Japanese and a character outside the BMP.
/usr/bin/python3 - "$work" "$size_mb" <<'PY'
import sys
folder, size = sys.argv[1], int(sys.argv[2]) << 20
para = ('  <rdf:Description rdf:about="http://example.org/onto#Caf\u00e9">\n'
        '    <rdfs:label xml:lang="fr">Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e, na\u00efve fa\u00e7ade</rdfs:label>\n'
        '    <rdfs:comment>The quick brown fox jumps over the lazy dog; \u00c6r\u00f8 \u00df\u00fc\u00f6\u00e4.</rdfs:comment>\n')
wide = '    <rdfs:label xml:lang="el">\u03b1\u03b2\u03b3</rdfs:label><rdfs:label xml:lang="ja">\u65e5\u672c\u8a9e</rdfs:label> \U0001F600\n'
end = '  </rdf:Description>\n'
for name, encoding, body in (('utf8.xml', 'UTF-8', para + wide + end), ('latin1.xml', 'ISO-8859-1', para + end)):
    block = body.encode(encoding)
    with open(f'{folder}/{name}', 'wb') as out:
        out.write(f'<?xml version="1.0" encoding="{encoding}"?>\n<rdf:RDF>\n'.encode('ascii'))
        out.write(block * (size // len(block) + 1))
        out.write(b'</rdf:RDF>\n')
PY

# Best wall time of a command over the runs, in seconds; its output goes to /dev/null.
best_of() {
    /usr/bin/python3 - "$runs" "$@" <<'PY'
import subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
best = None
for _ in range(runs):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(f'{best:.4f}')
PY
}

# Best time of one decode in qoxml_bench, in seconds.
ours() {
    QO_BENCH_UTF8_FILE="$work/utf8.xml" QO_BENCH_LATIN1_FILE="$work/latin1.xml" \
        "$build/bench/qoxml_bench" --benchmark_filter="^$1/" --benchmark_min_time=0 \
        --benchmark_repetitions="$runs" --benchmark_format=json >"$work/ours.json" 2>/dev/null
    /usr/bin/python3 - "$work/ours.json" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))['benchmarks'] if b.get('run_type') == 'iteration']
print(f"{min(b['real_time'] for b in runs) / 1000:.4f}")
PY
}

printf '%-12s %8s %8s %8s %12s %12s\n' "document" "ours s" "iconv s" "uconv s" "ours/iconv" "ours/uconv"
for case in "UTF-8 utf8.xml DecodeUTF8" "ISO-8859-1 latin1.xml DecodeLatin1"; do
    read -r encoding file benchmark <<<"$case"
    t_ours="$(ours "$benchmark")"
    t_iconv="$(best_of iconv -f "$encoding" -t UTF-16LE "$work/$file")"
    t_uconv="$(best_of uconv -f "$encoding" -t UTF-16LE "$work/$file")"
    /usr/bin/python3 -c '
import sys
name, ours, iconv, uconv = sys.argv[1], *map(float, sys.argv[2:])
print(f"{name:<12} {ours:8.3f} {iconv:8.3f} {uconv:8.3f} {ours / iconv:12.2f} {ours / uconv:12.2f}"
      f"   vs faster peer: {ours / min(iconv, uconv):.2f}")' "$encoding" "$t_ours" "$t_iconv" "$t_uconv"
done
