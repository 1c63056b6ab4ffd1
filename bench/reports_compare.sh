#!/usr/bin/env bash
# Validates every invalid schema test and every invalid instance test (of a valid schema) of the W3C
# XML Schema 1.0 suite and builds the report of each refused case as the output window shows it
# (qovalidator_reports, one process); prints the time spent validating, the time spent building the
# reports and their ratio, which is to stay at or below 10 %, as processor time (the figure to judge
# by on a loaded machine; take the median of several runs) and as elapsed time.
# A new store and validator take over every BATCH cases (default 100; 0 keeps one for the run).
# Usage: bench/reports_compare.sh [rounds] [build folder] [batch]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

rounds="${1:-1}"
batch="${3:-100}"
build="${2:-build/release}"
suite="$(cd .. && pwd)/shared/testdata/xsdtests"
[[ -d "$suite/msMeta" ]] || { echo "the W3C XML Schema suite is not in $suite" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target qovalidator_reports >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The cases as the message suite reads them: XML Schema 1.0 answers, 1.1 groups and tests left out.
/usr/bin/python3 - "$suite" >"$work/cases.txt" <<'PY'
import glob, os, sys
import xml.etree.ElementTree as ET
suite = sys.argv[1]
ts = '{http://www.w3.org/XML/2004/xml-schema-test-suite/}'
href = '{http://www.w3.org/1999/xlink}href'

def expected(test):
    answer = None
    for e in test.findall(ts + 'expected'):
        if e.get('version') not in (None, '1.0'):
            continue
        answer = e.get('validity') == 'valid'
    return answer

for meta in sorted(m for m in glob.glob(f'{suite}/*Meta/*') if os.path.isfile(m)):
    try:
        root = ET.parse(meta).getroot()
    except ET.ParseError:
        continue
    folder = os.path.dirname(meta)
    for group in root.findall(ts + 'testGroup'):
        if group.get('version') == '1.1':
            continue
        schema, valid = None, None
        for test in group:
            if test.get('version') == '1.1':
                continue
            if test.tag == ts + 'schemaTest':
                docs = test.findall(ts + 'schemaDocument')
                schema = os.path.normpath(os.path.join(folder, docs[0].get(href))) if docs else None
                valid = expected(test)
                if valid is False and schema:
                    print(schema)
            elif test.tag == ts + 'instanceTest' and valid and schema and expected(test) is False:
                for doc in test.findall(ts + 'instanceDocument'):
                    print(f'{schema}\t{os.path.normpath(os.path.join(folder, doc.get(href)))}')
PY
echo "== $(wc -l <"$work/cases.txt") invalid cases, $rounds round(s)"
"$build/bench/qovalidator_reports" "$work/cases.txt" "$rounds" "$batch"
