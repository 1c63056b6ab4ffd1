#!/usr/bin/env bash
# Loads schema documents in our components and through libxml2's xmlSchemaParse (qoschema_load, one
# side per process) and in python3-xmlschema, each timed with its peak memory by /usr/bin/time: the
# generated schema (20,000 global elements, attribute groups and named groups, a head with 10,000
# members) and DocBook 5's docbook.xsd when docbook5-xml is installed. Prints the best wall time of
# the runs, the peak memory and the ratios ours / libxml2 and ours / xmlschema; a side that refuses a
# schema is marked. Usage: bench/schema_load_compare.sh [runs] [build folder] [seconds per run]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

runs="${1:-3}"
build="${2:-build/release}"
limit="${3:-900}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoschema_load >/dev/null
program="$build/bench/qoschema_load"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$program" gen "$work/generated.xsd"
"$program" gen "$work/generated-plain.xsd" plain
schemas=("$work/generated.xsd" "$work/generated-plain.xsd")
docbook=/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd
[[ -f "$docbook" ]] && schemas+=("$docbook")

# One run: "seconds kilobytes status" of the command.
measure() {
  local out="$work/time.txt"
  local status=0
  /usr/bin/time -f '%e %M' -o "$out" timeout "$limit" "$@" >/dev/null 2>&1 || status=$?
  echo "$(cat "$out" | tail -1) $status"
}

for schema in "${schemas[@]}"; do
  echo "== $(basename "$schema")"
  printf '%-10s %10s %12s %s\n' side seconds peak_kb status
  declare -A seconds=() peak=() state=()
  for side in ours libxml2 xmlschema; do
    for ((run = 0; run < runs; ++run)); do
      case "$side" in
        xmlschema)
          result="$(measure /usr/bin/python3 -c 'import sys, xmlschema; xmlschema.XMLSchema10(sys.argv[1])' "$schema")" ;;
        *) result="$(measure "$program" "$side" "$schema")" ;;
      esac
      read -r s k st <<<"$result"
      if [[ -z "${seconds[$side]:-}" ]] || awk -v a="$s" -v b="${seconds[$side]}" 'BEGIN { exit !(a < b) }'; then
        seconds[$side]="$s"
        peak[$side]="$k"
      fi
      state[$side]="$([[ "$st" == 0 ]] && echo loads || ([[ "$st" == 124 ]] && echo "timed out" || echo refused))"
      # A side past the time limit is not run again.
      [[ "$st" == 124 ]] && break
    done
    printf '%-10s %10s %12s %s\n' "$side" "${seconds[$side]}" "${peak[$side]}" "${state[$side]}"
  done
  awk -v o="${seconds[ours]}" -v l="${seconds[libxml2]}" -v x="${seconds[xmlschema]}" \
    'BEGIN { printf "time ratio ours/libxml2 %.2f, ours/xmlschema %.2f\n", l ? o / l : 0, x ? o / x : 0 }'
  awk -v o="${peak[ours]}" -v l="${peak[libxml2]}" -v x="${peak[xmlschema]}" \
    'BEGIN { printf "peak ratio ours/libxml2 %.2f, ours/xmlschema %.2f\n", l ? o / l : 0, x ? o / x : 0 }'
  unset seconds peak state
done
