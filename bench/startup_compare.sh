#!/usr/bin/env bash
# Start-up of the editor against a plain wx program of the same shape (qo_startup_peer: a frame, a
# notebook, a read-only text page for each file), each start a process of its own with
# QO_EXIT_WHEN_SHOWN=1, so that it ends once its window has painted with every file in its tab. Two
# cases: no file, and ten ontologies of the shared test data on one command line. Every start runs in
# a fresh scratch home (XDG folders, runtime folder, registry folder), so that no state carries over
# from one start to the next and nothing touches the user's own, on an X server of the script's own.
# The starts alternate in pairs (the order swapped every other pair), so that both meet the same load;
# prints the median times, the median of the pairs' time ratios, the peak memory and the ratios
# ours / peer with their targets.
# Usage: bench/startup_compare.sh [pairs]
#   QO_STARTUP_PROGRAM: the program to time in place of build/bench/bin/ontoforge (not built then)
set -euo pipefail
caller="$PWD"
cd "$(dirname "${BASH_SOURCE[0]}")/.."

pairs="${1:-10}"
build=build/bench
testdata="${QO_TESTDATA_DIR:-$PWD/../shared/testdata}"
names=(dc11.rdf dcterms.rdf foaf.rdf skos.rdf owl.owl rdfs.rdfs dcterms.nt foaf.nt skos.nt
       schemaorg-current-https.rdf)
files=()
for name in "${names[@]}"; do
    [[ -r "$testdata/ontologies/$name" ]] || { echo "missing: $testdata/ontologies/$name" >&2; exit 1; }
    files+=("$testdata/ontologies/$name")
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
source bench/measure.sh
run_time=0 run_kb=0 # set by measure_one

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
targets=(qo_startup_peer)
if [[ -n "${QO_STARTUP_PROGRAM:-}" ]]; then
    case "$QO_STARTUP_PROGRAM" in
    /*) ours="$QO_STARTUP_PROGRAM" ;;
    */*) ours="$caller/$QO_STARTUP_PROGRAM" ;;
    *) ours="$(type -P "$QO_STARTUP_PROGRAM")" || { echo "not found: $QO_STARTUP_PROGRAM" >&2; exit 1; } ;;
    esac
elif ninja -C "$build" -t targets all | grep -q '^ontoforge: '; then
    targets+=(ontoforge)
    ours="$build/bin/ontoforge"
else
    echo "this checkout has no ontoforge target; QO_STARTUP_PROGRAM names the program to time instead" >&2
    exit 1
fi
cmake --build "$build" -j 3 --target "${targets[@]}" >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log" >&2; exit 1; }
peer="$build/bench/qo_startup_peer"
[[ -x "$ours" ]] || { echo "not a program: $ours" >&2; exit 1; }

# An X server of our own: -displayfd writes the number of the display it found free once it listens.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=":$(head -n 1 "$work/display")"

# One start in a fresh scratch home: start PROGRAM [FILE...]; sets run_time and run_kb. A start that
# fails, or waits on a dialog until the timeout, stops the script.
start() {
    local home
    home="$(mktemp -d "$work/home.XXXXXX")"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache" "$home/registry"
    mkdir -m 0700 "$home/runtime"
    measure_one env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u XAUTHORITY DISPLAY="$display" \
        GDK_BACKEND=x11 NO_AT_BRIDGE=1 HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" \
        XDG_RUNTIME_DIR="$home/runtime" MORVANE_REGISTRY_DIR="$home/registry" QO_EXIT_WHEN_SHOWN=1 \
        timeout 120 "$@"
    rm -rf "$home"
}

# Middle value, or the mean of the two middle ones.
median() {
    sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "within" : "over") }'; }

row() { printf '%-10s %8s %8s %8s %-7s %8s %8s %8s %-7s\n' "$@"; }

# Alternating pairs of one case: paired LABEL [FILE...] prints its row of the table.
paired() {
    local label="$1" our_times=() peer_times=() ratios=() our_peak=0 peer_peak=0 ot ok pt pk
    shift
    # One untimed start of each first: the files and libraries in the page cache for both.
    start "$ours" "$@"
    start "$peer" "$@"
    for i in $(seq "$pairs"); do
        if ((i % 2)); then
            start "$ours" "$@"
            ot="$run_time" ok="$run_kb"
            start "$peer" "$@"
            pt="$run_time" pk="$run_kb"
        else
            start "$peer" "$@"
            pt="$run_time" pk="$run_kb"
            start "$ours" "$@"
            ot="$run_time" ok="$run_kb"
        fi
        our_times+=("$ot")
        peer_times+=("$pt")
        ratios+=("$(ratio "$ot" "$pt")")
        ((ok > our_peak)) && our_peak="$ok"
        ((pk > peer_peak)) && peer_peak="$pk"
    done
    local time_ratio memory_ratio
    time_ratio="$(ratio "$(printf '%s\n' "${ratios[@]}" | median)" 1)"
    memory_ratio="$(ratio "$our_peak" "$peer_peak")"
    row "$label" "$(printf '%s\n' "${our_times[@]}" | median)" "$(printf '%s\n' "${peer_times[@]}" | median)" \
        "$time_ratio" "$(verdict "$time_ratio" 1.5)" "$(mb "$our_peak")" "$(mb "$peer_peak")" "$memory_ratio" \
        "$(verdict "$memory_ratio" 2)"
}

echo "ours: $ours"
echo "peer: $peer"
echo "display $display; $pairs pairs a case; ${#files[@]} files of $testdata/ontologies," \
    "$(du -cb "${files[@]}" | tail -n 1 | cut -f 1) bytes"
row case "ours s" "peer s" time "" "ours MB" "peer MB" memory ""
row "" median median ratio "" peak peak ratio ""
paired "no file"
paired "ten files" "${files[@]}"
echo "Time ratio: the median of the pairs' ratios ours / peer, target at most 1.5; memory ratio: the"
echo "largest peak resident size ours / peer, target at most 2."
