#!/usr/bin/env bash
# Reads every member of a 100 MB archive of 10,000 documents through the zip layer of the resolver
# chain (qozip_read), through QoZip alone with each member looked up by name (qoio_zip_read) and with
# `unzip -p`, each in a process of its own writing the members to standard output, on the same archive
# in the same run. Prints the best wall time of three runs (or runs) and the peak memory of each, and
# the ratios ours / unzip (below 1 is faster). Usage: bench/zip_read_compare.sh [documents] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

documents="${1:-10000}"
runs="${2:-3}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qozip_read qoio_zip_read >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The archive: documents of about 20 KB of XML each, whose text (hexadecimal from a seeded
# generator) deflates to about half, so that 10,000 of them make an archive of about 100 MB.
/usr/bin/python3 - "$work/docs.zip" "$documents" <<'PY'
import random, sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(29)
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(count):
        rows = "".join("<row n=\"%d\">%s</row>\n" % (j, rng.randbytes(64).hex()) for j in range(125))
        # Folder by folder in name order, the order of the entry tree that qozip_read walks.
        z.writestr("set%02d/doc%05d.xml" % (i * 50 // count, i), "<?xml version=\"1.0\"?>\n<doc>\n%s</doc>\n" % rows)
PY

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"
archive="$work/docs.zip"
check "$build/bench/qozip_read" "$archive"
cmp <("$build/bench/qozip_read" "$archive" | md5sum) <(unzip -p "$archive" | md5sum) >/dev/null ||
    { echo "qozip_read and unzip -p give different bytes" >&2; exit 1; }
unzip -Z1 "$archive" >"$work/names.txt"
cmp <("$build/bench/qoio_zip_read" "$archive" "$work/names.txt") <(unzip -p "$archive") >/dev/null ||
    { echo "qoio_zip_read and unzip -p give different bytes" >&2; exit 1; }
read -r our_time our_mem < <(measure "$build/bench/qozip_read" "$archive")
read -r zip_time zip_mem < <(measure "$build/bench/qoio_zip_read" "$archive" "$work/names.txt")
read -r unzip_time unzip_mem < <(measure unzip -p "$archive")
echo "archive: $(du -m "$archive" | cut -f1) MB, $documents documents"
table_head
table_row resolver "$our_time" "$our_mem"
table_row "unzip -p" "$unzip_time" "$unzip_mem" "$our_time" "$our_mem"
table_row QoZip "$zip_time" "$zip_mem"
table_row "unzip -p" "$unzip_time" "$unzip_mem" "$zip_time" "$zip_mem"
