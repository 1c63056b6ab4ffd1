#!/usr/bin/env bash
# Loads and compiles schemas, each program in a process of its own: qoschema_compile (the built-in
# schema read, then the schema document: components resolved and checked, every content automaton
# built), `xmllint --noout --schema` and `DOMCount -v=always -n -s -f` on a one-element instance that
# names the schema. The schemas: XMLSchema.xsd, xhtml1-strict.xsd (python3-xmlschema's copy) and
# DocBook 5's docbook.xsd (docbook5-xml), with their imports of the XML namespace pointed at a local
# xml.xsd, and the generated ones of qoschema_compile (repeated choices, counted models, extension
# chains of 200 and 1,000 steps). Each round runs the three once, in turns, so that all meet the same
# load; it prints the median times, the medians of the rounds' ratios ours / peer and the peak memory
# (the largest of the runs). A side that does not take a schema is named with its reason and not
# timed; a run past the time limit is cut and not repeated, and its ratio is a bound.
# Usage: bench/schema_compile_compare.sh [rounds] [build folder] [seconds per run]
#   QO_BENCH_SCHEMAS: the names of the schemas to run (default: all), e.g. "XMLSchema choices".
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

rounds="${1:-5}"
build="${2:-build/release}"
limit="${3:-120}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoschema_compile >/dev/null
program="$(realpath "$build/bench/qoschema_compile")"
source bench/measure.sh

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The schemas: NAME, path, namespace and the root element of the instance (valid when empty).
names=() paths=() namespaces=() roots=()
add() { names+=("$1"); paths+=("$2"); namespaces+=("$3"); roots+=("$4"); }

# XMLSchema.xsd and xhtml1-strict.xsd import the XML namespace from the W3C's site: the copies here
# import it from a local xml.xsd, so that no side goes online.
w3c=../shared/w3c
[[ -f "$w3c/XMLSchema.xsd" ]] || w3c=resources/ystream
cp "$w3c/XMLSchema.xsd" "$w3c/XMLSchema.dtd" "$w3c/datatypes.dtd" "$w3c/xml.xsd" "$work/"
local_xml() { sed -i 's#schemaLocation="http://www.w3.org/2001/xml.xsd"#schemaLocation="xml.xsd"#' "$1"; }
local_xml "$work/XMLSchema.xsd"
add XMLSchema "$work/XMLSchema.xsd" http://www.w3.org/2001/XMLSchema schema
xhtml=/usr/lib/python3/dist-packages/xmlschema/schemas/XHTML/xhtml1-strict.xsd
if [[ -f "$xhtml" ]]; then
    cp "$xhtml" "$work/xhtml1-strict.xsd"
    local_xml "$work/xhtml1-strict.xsd"
    add xhtml1-strict "$work/xhtml1-strict.xsd" http://www.w3.org/1999/xhtml br
else
    echo "xhtml1-strict.xsd is not here (python3-xmlschema): left out"
fi
docbook=/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd
if [[ -f "$docbook" ]]; then
    # Its imports name xlink.xsd and xml.xsd beside it.
    add docbook "$docbook" http://docbook.org/ns/docbook phrase
else
    echo "docbook.xsd is not here (docbook5-xml): left out"
fi
for kind in choices counted; do
    "$program" gen "$kind" "$work/$kind.xsd"
    add "$kind" "$work/$kind.xsd" urn:bench root
done
for steps in 200 1000; do
    "$program" gen chain "$work/chain$steps.xsd" "$steps"
    add "chain$steps" "$work/chain$steps.xsd" urn:bench root
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One run of side $1 on schema $2 (instance $3): sets run_s (wall seconds), run_kb and run_status
# (0, 124 when cut at the limit). The wall time is read around the run, finer than /usr/bin/time's.
run_side() {
    local side="$1" schema="$2" instance="$3" start end
    local command=()
    case "$side" in
    ours) command=("$program" ours "$schema") ;;
    xmllint) command=(xmllint --noout --schema "$schema" "$instance") ;;
    DOMCount) command=(DOMCount -v=always -n -s -f "$instance") ;;
    esac
    run_status=0
    start="$EPOCHREALTIME"
    /usr/bin/time -f '%M' -o "$work/kb" timeout "$limit" "${command[@]}" >"$work/out" 2>"$work/err" ||
        run_status=$?
    end="$EPOCHREALTIME"
    run_s="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')"
    run_kb="$(tail -n 1 "$work/kb")"
    [[ "$run_kb" =~ ^[0-9]+$ ]] || run_kb=0
}

# Whether the side took the schema on its untimed first run; otherwise prints why not.
took_schema() {
    local side="$1"
    ((run_status == 124)) && return 0
    case "$side" in
    ours) ((run_status == 0)) ;;
    xmllint) ((run_status == 0)) && grep -q ' validates$' "$work/err" ;;
    DOMCount) ((run_status == 0)) && ! grep -q -i 'error' "$work/err" ;;
    esac
}

# The first error line of the last run (with Xerces's message line after it), else its first line.
reason() {
    local line
    line="$(grep -i -m 1 -A 1 'error\|does not' "$work/err" | tr -s ' \n' ' ')"
    [[ -n "$line" ]] || line="$(grep -v '^\s*$' "$work/err" | head -n 1)"
    cut -c1-120 <<<"$line"
}

sides=(ours xmllint)
if command -v DOMCount >/dev/null; then
    sides+=(DOMCount)
else
    echo "DOMCount is not here (libxerces-c-samples): left out"
fi

for i in "${!names[@]}"; do
    name="${names[$i]}"
    [[ -n "${QO_BENCH_SCHEMAS:-}" && " $QO_BENCH_SCHEMAS " != *" $name "* ]] && continue
    schema="${paths[$i]}"
    instance="$work/$name.xml"
    printf '<p:%s xmlns:p="%s" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="%s %s"/>\n' \
        "${roots[$i]}" "${namespaces[$i]}" "${namespaces[$i]}" "$schema" >"$instance"
    declare -A times=() peak=() state=() ratios=()
    active=()
    # The untimed first run of each side: does it take the schema at all?
    for side in "${sides[@]}"; do
        run_side "$side" "$schema" "$instance"
        if ((run_status == 124)); then
            state[$side]="cut at ${limit} s"
            times[$side]="$limit"
            peak[$side]="$run_kb"
        elif took_schema "$side"; then
            active+=("$side")
            peak[$side]=0
        else
            state[$side]="does not take it: $(reason)"
        fi
    done
    for ((round = 0; round < rounds; ++round)); do
        declare -A this=()
        # The order turns every round, so that no side always runs first.
        count="${#active[@]}"
        for ((k = 0; k < count; ++k)); do
            side="${active[$(((k + round) % count))]}"
            [[ -n "${state[$side]:-}" ]] && continue
            run_side "$side" "$schema" "$instance"
            if ((run_status == 124)); then
                state[$side]="cut at ${limit} s"
                times[$side]="$limit"
                continue
            fi
            this[$side]="$run_s"
            times[$side]+="$run_s "
            ((run_kb > peak[$side])) && peak[$side]="$run_kb"
        done
        if [[ -n "${this[ours]:-}" ]]; then
            for side in xmllint DOMCount; do
                [[ -n "${this[$side]:-}" ]] && ratios[$side]+="$(ratio "${this[ours]}" "${this[$side]}") "
            done
        fi
        unset this
    done
    echo "== $name ($(basename "$schema"))"
    printf '  %-9s %10s %10s %s\n' side "median s" "peak MB" "state"
    for side in "${sides[@]}"; do
        if [[ -n "${state[$side]:-}" && "${state[$side]}" != cut* ]]; then
            printf '  %-9s %10s %10s %s\n' "$side" - - "${state[$side]}"
            continue
        fi
        m="$(tr ' ' '\n' <<<"${times[$side]}" | grep . | median)"
        times[$side]="$m"
        printf '  %-9s %10s %10s %s\n' "$side" "$m" "$(mb "${peak[$side]}")" "${state[$side]:-}"
    done
    if [[ -z "${state[ours]:-}" ]]; then
        for side in xmllint DOMCount; do
            [[ " ${sides[*]} " == *" $side "* ]] || continue
            if [[ -n "${ratios[$side]:-}" ]]; then
                r="$(tr ' ' '\n' <<<"${ratios[$side]}" | grep . | median)"
            elif [[ "${state[$side]:-}" == cut* ]]; then
                # The peer did not finish: ours / limit is an upper bound of the ratio.
                r="<$(ratio "${times[ours]}" "$limit")"
            else
                continue
            fi
            line="  time ours/$side $r (median of ${rounds} rounds)"
            if [[ "${peak[$side]:-0}" -gt 0 ]]; then
                line+=", peak memory ours/$side $(ratio "${peak[ours]}" "${peak[$side]}")"
                [[ "${state[$side]:-}" == cut* ]] && line+=" (the peer's when cut)"
            fi
            echo "$line"
        done
    fi
    unset times peak state ratios
done
echo "Targets: time at most xmllint's and at most DOMCount's (ratios at most 1.00); peak memory at most"
echo "twice xmllint's."
