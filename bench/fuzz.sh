#!/usr/bin/env bash
# Fuzzes the scanner with libFuzzer: XML documents, external DTD subsets and JSON texts, each target
# for MINUTES minutes (default 30) in a process of its own, all at once, under AddressSanitizer and
# UndefinedBehaviorSanitizer. The programs are built with clang in build/fuzz (the rest of the build
# stays g++); the shared suites' files are the seed corpus.
#
# Usage: bench/fuzz.sh [MINUTES] [TARGET...]   (targets: xml_document dtd json xpath content_model pattern)
# Prints, per target, the inputs executed, the coverage reached and the findings. Findings (crashes,
# leaks, time-outs, out-of-memory inputs) are copied to tests/data/fuzz/<target>/, whose files the
# test suite replays on every run: fix the fault, then commit the input with the fix.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-30}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(xml_document dtd json xpath content_model pattern)
testdata="${QO_TESTDATA_DIR:-$root/../shared/testdata}"
build="$root/build/fuzz"
mkdir -p "$build"

command -v clang++ >/dev/null || { echo "fuzz.sh needs clang (Debian package clang)" >&2; exit 2; }
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQO_SANITIZE=ON \
    -DQO_BUILD_FUZZ=ON -DQO_BUILD_TESTS=OFF -DQO_USE_PCH=OFF \
    -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link -Wno-mismatched-tags" >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" --target "${targets[@]/#/qofuzz_}" >"$build.build.log" 2>&1 ||
    { tail -40 "$build.build.log" >&2; exit 1; }

# Seeds: small files of the suites, by what each target reads.
seed() { # target find-arguments...
    local target="$1"
    shift
    mkdir -p "$build/seeds/$target" "$build/corpus/$target"
    [[ -d "$testdata" ]] || return 0
    find "$testdata" -type f -size -64k "$@" -exec cp -t "$build/seeds/$target" {} + 2>/dev/null || true
}
for target in "${targets[@]}"; do
    case "$target" in
    xml_document) seed xml_document -path '*xmlconf*' -name '*.xml' ;;
    dtd) seed dtd \( -name '*.dtd' -o -name '*.ent' -o -name '*.mod' \) ;;
    json) seed json -path '*jsontestsuite*' -name '*.json' ;;
    xpath) # the selectors and fields of the suite's identity constraints, selector grammar first
        mkdir -p "$build/seeds/xpath" "$build/corpus/xpath"
        n=0
        if [[ -d "$testdata/xsdtests" ]]; then
            grep -rhoE '<[a-z]*:?(selector|field)[^>]*xpath="[^"]*"' "$testdata/xsdtests" 2>/dev/null |
                sed -E 's/.*(selector|field)[^>]*xpath="([^"]*)".*/\1 \2/' | sort -u | head -2000 |
                while read -r which path; do
                    n=$((n + 1))
                    if [[ "$which" == selector ]]; then printf '\x01%s' "$path"; else printf '\x00%s' "$path"; fi \
                        >"$build/seeds/xpath/$n"
                done
        fi ;;
    content_model) # the element-content models of the suites' DTDs, each with its names in order
        mkdir -p "$build/seeds/content_model" "$build/corpus/content_model"
        n=0
        if [[ -d "$testdata" ]]; then
            find "$testdata" -type f -size -256k \( -name '*.dtd' -o -name '*.ent' -o -name '*.mod' -o -name '*.xml' \) \
                -exec grep -hoE '<!ELEMENT[[:space:]]+[^[:space:]%]+[[:space:]]+\([^>%#]*>' {} + 2>/dev/null |
                sed -E 's/^<!ELEMENT[[:space:]]+[^[:space:]]+[[:space:]]+//; s/>$//' | tr -s ' \t\r' ' ' |
                sort -u | head -2000 | while read -r model; do
                    n=$((n + 1))
                    printf '%s\n%s' "$model" "$(grep -oE '[A-Za-z_][-A-Za-z0-9._:]*' <<<"$model" | tr '\n' ' ')" \
                        >"$build/seeds/content_model/$n"
                done || true
        fi
        # Models that are not deterministic, up to past the limits of the table
        for k in 1 7 8 16 30; do
            model="((a | b)*, a"
            names="b b a"
            for ((i = 0; i < k; i++)); do model+=", (a | b)"; names+=" b"; done
            printf '%s)\n%s' "$model" "$names" >"$build/seeds/content_model/last-but-$k"
        done ;;
    pattern) # the pattern facets of the schema suite, each with an empty text to match
        mkdir -p "$build/seeds/pattern" "$build/corpus/pattern"
        if [[ -d "$testdata/xsdtests" ]]; then
            grep -rhoE '<[a-z]*:?pattern[^>]*value="[^"]*"' "$testdata/xsdtests" 2>/dev/null |
                sed -E 's/.*value="([^"]*)".*/\1/' | sort -u | head -3000 | cat -n |
                while read -r n value; do printf '%s\x00' "$value" >"$build/seeds/pattern/$n"; done
        fi ;;
    *) echo "unknown target $target" >&2; exit 2 ;;
    esac
done

pids=()
for target in "${targets[@]}"; do
    mkdir -p "$build/findings/$target"
    "$build/fuzz/qofuzz_$target" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$target/" \
        "$build/corpus/$target" "$build/seeds/$target" >"$build/$target.log" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

printf '%-14s %14s %10s %10s %9s\n' target executions coverage features findings
for target in "${targets[@]}"; do
    log="$build/$target.log"
    execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)"
    cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')"
    ft="$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')"
    found=0
    for f in "$build/findings/$target"/*; do
        [[ -f "$f" ]] || continue
        mkdir -p "$root/tests/data/fuzz/$target"
        cp "$f" "$root/tests/data/fuzz/$target/"
        found=$((found + 1))
    done
    printf '%-14s %14s %10s %10s %9s\n' "$target" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$found"
done
((status == 0)) || echo "a fuzzer stopped on a finding: see $build/<target>.log" >&2
exit $status
