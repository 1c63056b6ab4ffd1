#!/usr/bin/env bash
# Typing latency in the XML text view against a plain wxStyledTextCtrl with the control's own XML lexer
# (qo_textview_peer) on a 10 MB RDF/XML file made from schema.org's descriptions
# (bench/gen_textview_rdf.py): 1,000 key presses (letters, Enter, Backspace, "<" and ">" closing start
# tags) through the X server, one at a time, at the end of the document's content and in its middle,
# each timed from its press to the end of the repaint it caused (bench/TextViewTyping.h). Ours has the
# typing help on, once with the view's default word wrap and once without it (the peer does not wrap).
# Each run is a process of its own on an X server of the script's own with openbox; runs alternate.
# Prints per place the medians over the runs of each program's median and 99th percentile, and the
# ratios ours / peer with the targets: median 2, 99th percentile 3.
# Usage: bench/typing_compare.sh [runs] [size-MB] [keys]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

runs="${1:-3}"
size="${2:-10}"
keys="${3:-1000}"
build=build/release
source_rdf="$PWD/../shared/testdata/ontologies/schemaorg-current-https.rdf"
[[ -f "$source_rdf" ]] || source_rdf=/work/shared/testdata/ontologies/schemaorg-current-https.rdf

work="$(mktemp -d)"
xvfb_pid="" wm_pid=""
cleanup() {
    for pid in "$wm_pid" "$xvfb_pid"; do
        if [[ -n "$pid" ]]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT
source bench/measure.sh
source bench/gui_starts.sh # start_x_server, start_window_manager, median, verdict

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j 2 --target qo_textview_bench qo_textview_peer >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log" >&2; exit 1; }
ours="$build/bench/qo_textview_bench"
peer="$build/bench/qo_textview_peer"

file="$work/schema-$size.rdf"
python3 bench/gen_textview_rdf.py "$source_rdf" "$file" "$size"

start_x_server
start_window_manager

# run NAME CMD...: one process on our display in a scratch home; its lines "place median p99" are
# appended to $work/NAME.
run() {
    local name="$1" home="$work/home" status=0
    shift
    rm -rf "$home"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/registry"
    mkdir -m 0700 "$home/runtime"
    env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u XAUTHORITY DISPLAY="$display" GDK_BACKEND=x11 \
        NO_AT_BRIDGE=1 HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" MORVANE_REGISTRY_DIR="$home/registry" \
        timeout 1800 "$@" >"$work/out" 2>"$work/err" || status=$?
    if ((status)); then
        echo "failed (status $status): $*" >&2
        grep -v '^key ' "$work/err" | head -20 >&2
        exit 1
    fi
    cat "$work/out" >>"$work/$name"
}

: >"$work/wrap" >"$work/nowrap" >"$work/peer"
for i in $(seq "$runs"); do
    if ((i % 2)); then
        run wrap "$ours" "$file" typing "$keys"
        run nowrap "$ours" "$file" typing "$keys" nowrap
        run peer "$peer" "$file" typing "$keys"
    else
        run peer "$peer" "$file" typing "$keys"
        run nowrap "$ours" "$file" typing "$keys" nowrap
        run wrap "$ours" "$file" typing "$keys"
    fi
done

# values NAME PLACE FIELD: the field (2 median, 3 p99) of the place's lines, in microseconds.
values() { awk -v p="$2" -v f="$3" '$1 == p { print $f }' "$work/$1"; }
ms() { awk -v v="$1" 'BEGIN { printf "%.2f", v / 1000 }'; }

echo "file: $(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f MB", b / 1e6 }'), $keys keys per place, $runs runs each"
echo "display $display with openbox; key press (XTest) to the end of its repaint"
printf '%-34s %10s %10s %8s %-7s\n' case ours peer ratio ""
for kind in wrap nowrap; do
    label=$([[ $kind == wrap ]] && echo "word wrap (default)" || echo "no word wrap")
    for place in end middle; do
        for field in 2 3; do
            name=$( ((field == 2)) && echo median || echo p99)
            target=$( ((field == 2)) && echo 2 || echo 3)
            o="$(values "$kind" "$place" "$field" | median)"
            p="$(values peer "$place" "$field" | median)"
            r="$(awk -v o="$o" -v p="$p" 'BEGIN { printf "%.2f", o / p }')"
            printf '%-34s %7s ms %7s ms %8s %-7s\n' "$label, $place, $name" "$(ms "$o")" "$(ms "$p")" "$r" \
                "$(verdict "$r" "$target")"
        done
    done
done
echo "Medians over the runs of each run's median and 99th percentile; targets: median 2, p99 3."
