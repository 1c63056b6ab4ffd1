#!/usr/bin/env bash
# Reads every member of an archive of 10,000 XML documents (about 100 MB zipped, deflated by Info-ZIP's
# zip) to standard output: qoio_zip_read (QoZip, each member looked up by name) against `unzip -p` of the
# same archive, in the same run. Prints the best wall time of three runs (or runs), the peak memory and
# the ratios ours / peer. Usage: bench/zip_read_compare.sh [documents] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

documents="${1:-10000}"
runs="${2:-3}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoio_zip_read >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Documents of about 21 KB, mostly generated identifiers and encoded values, that deflate to about
# 10 KB; the names in the order zip stores them.
/usr/bin/python3 - "$work/docs" "$documents" <<'PY'
import base64, os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(29)
words = ['class', 'property', 'label', 'comment', 'domain', 'range', 'subClassOf', 'individual', 'ontology']
for i in range(count):
    folder = os.path.join(root, f'part{i // 1000:02d}')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f'doc{i:05d}.owl'), 'w') as out:
        out.write('<?xml version="1.0"?>\n<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">\n')
        size = 0
        while size < 21000:
            line = (f'  <rdf:Description rdf:about="#{rng.getrandbits(64):016x}">'
                    f'<{rng.choice(words)}>{base64.b64encode(rng.randbytes(60)).decode()}</{rng.choice(words)}>'
                    f'</rdf:Description>\n')
            out.write(line)
            size += len(line)
        out.write('</rdf:RDF>\n')
PY
(cd "$work/docs" && zip -q -r "$work/docs.zip" . -i '*.owl')
unzip -Z1 "$work/docs.zip" > "$work/names.txt"
rm -rf "$work/docs"

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"
ours=("$build/bench/qoio_zip_read" "$work/docs.zip" "$work/names.txt")
peer=(unzip -p "$work/docs.zip")
check "${ours[@]}"
check "${peer[@]}"
cmp <("${ours[@]}") <("${peer[@]}") || { echo "the members read differ from unzip -p" >&2; exit 1; }

echo "archive: $(du -m "$work/docs.zip" | cut -f1) MB, $(wc -l < "$work/names.txt") members"
read -r our_time our_mem < <(measure "${ours[@]}")
read -r peer_time peer_mem < <(measure "${peer[@]}")
table_head
table_row qozip "$our_time" "$our_mem"
table_row unzip "$peer_time" "$peer_mem" "$our_time" "$our_mem"
