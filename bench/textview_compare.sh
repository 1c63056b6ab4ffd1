#!/usr/bin/env bash
# The XML text view against a plain wxStyledTextCtrl program (qo_textview_peer: SetText, the control's
# own XML lexer) on a 100 MB RDF/XML file made from schema.org's descriptions under renamed URIs
# (bench/gen_textview_rdf.py; rapper must accept it). Each run is a process of its own on an X server of
# the script's own with openbox: the file read and shown until the first paint, coloured to its end,
# then 1,000 page-downs each painted (each program times its own steps), and the peak resident size
# (/usr/bin/time). Ours runs twice a pair: at the default size limit (the text stays uncoloured) and
# with "EntryHelperFileSizeLimit" 200 (coloured by the program's lexer). Runs alternate in pairs, the
# order swapped every other pair; prints the medians and the medians of the pairs' ratios with the
# targets: first paint and colouring 1.5, scrolling 1.2, memory 2; the same for the processor time (user
# and system) that each program gives for its steps, steadier than the clock on a shared machine.
# Usage: bench/textview_compare.sh [pairs] [size-MB]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

pairs="${1:-5}"
size="${2:-100}"
pages=1000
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
run_time=0 run_kb=0

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j 2 --target qo_textview_bench qo_textview_peer >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log" >&2; exit 1; }
ours="$build/bench/qo_textview_bench"
peer="$build/bench/qo_textview_peer"

file="$work/schema-$size.rdf"
python3 bench/gen_textview_rdf.py "$source_rdf" "$file" "$size"
triples="$(rapper -i rdfxml -c "$file" "file://$file" 2>&1 | sed -n 's/.*returned \([0-9]*\) triples.*/\1/p')"
[[ -n "$triples" ]] || { echo "rapper refused $file" >&2; exit 1; }

start_x_server
start_window_manager

# run CMD...: one process on our display in a scratch home; sets run_kb, values (first colour pages)
# and cpu (the processor time of the same steps).
values="" cpu=""
run() {
    local home="$work/home" status=0
    rm -rf "$home"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/registry"
    mkdir -m 0700 "$home/runtime"
    env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u XAUTHORITY DISPLAY="$display" GDK_BACKEND=x11 \
        NO_AT_BRIDGE=1 HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" MORVANE_REGISTRY_DIR="$home/registry" \
        /usr/bin/time -f '%e %M' -o "$work/time" timeout 600 "$@" >"$work/out" 2>"$work/err" || status=$?
    if ((status)); then
        echo "failed (status $status): $*" >&2
        head -20 "$work/err" >&2
        exit 1
    fi
    read -r run_time run_kb <"$work/time"
    values="$(tail -n 1 "$work/out")"
    cpu="$(grep -a '^processor time:' "$work/err" | tail -n 1 | cut -d ' ' -f 3-)"
}


# Per pair and program: the three times, the peak and the three processor times, one line
# "first colour pages kb first-cpu colour-cpu pages-cpu" a file each.
: >"$work/default" >"$work/coloured" >"$work/peer"
ours_default() { run "$ours" "$file" "$pages"; echo "$values $run_kb $cpu" >>"$work/default"; }
ours_coloured() { run "$ours" "$file" "$pages" 200; echo "$values $run_kb $cpu" >>"$work/coloured"; }
peer_run() { run "$peer" "$file" "$pages"; echo "$values $run_kb $cpu" >>"$work/peer"; }
for i in $(seq "$pairs"); do
    if ((i % 2)); then
        ours_default; ours_coloured; peer_run
    else
        peer_run; ours_coloured; ours_default
    fi
done

# column FILE N: the Nth field of every line.
column() { awk -v n="$2" '{ print $n }' "$1"; }
# ratios OURS N: the pairs' ratios ours / peer of field N.
ratios() { paste -d ' ' <(column "$1" "$2") <(column "$work/peer" "$2") | awk '{ printf "%.4f\n", $1 / $2 }'; }

echo "file: $file, $(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f MB", b / 1e6 }'), $triples triples (rapper)"
echo "ours: $ours (default size limit: uncoloured; limit 200: coloured); peer: $peer"
echo "display $display with openbox; $pairs pairs; $pages page-downs each painted"
printf '%-22s %12s %12s %12s %8s %-7s\n' case ours peer "" ratio ""
for kind in default coloured; do
    label=$([[ $kind == default ]] && echo "default limit" || echo "limit 200")
    for field in 1 2 3; do
        name=$(case $field in 1) echo "first paint" ;; 2) echo "colouring" ;; 3) echo "page-downs" ;; esac)
        target=$( ((field == 3)) && echo 1.2 || echo 1.5)
        r="$(ratios "$work/$kind" "$field" | median)"
        printf '%-22s %10s ms %9s ms %12s %8s %-7s\n' "$label, $name" "$(column "$work/$kind" "$field" | median)" \
            "$(column "$work/peer" "$field" | median)" "" "$r" "$(verdict "$r" "$target")"
    done
    r="$(ratios "$work/$kind" 4 | median)"
    printf '%-22s %10s MB %9s MB %12s %8s %-7s\n' "$label, peak memory" "$(mb "$(column "$work/$kind" 4 | median)")" \
        "$(mb "$(column "$work/peer" 4 | median)")" "" "$r" "$(verdict "$r" 2)"
done
printf '%-22s %12s %12s %12s %8s %-7s\n' "processor time" ours peer "" ratio ""
for kind in default coloured; do
    label=$([[ $kind == default ]] && echo "default limit" || echo "limit 200")
    for field in 5 6 7; do
        name=$(case $field in 5) echo "first paint" ;; 6) echo "colouring" ;; 7) echo "page-downs" ;; esac)
        # Nothing to colour at the default limit.
        [[ $kind == default && $field == 6 ]] && continue
        target=$( ((field == 7)) && echo 1.2 || echo 1.5)
        r="$(ratios "$work/$kind" "$field" | median)"
        printf '%-22s %10s ms %9s ms %12s %8s %-7s\n' "$label, $name" "$(column "$work/$kind" "$field" | median)" \
            "$(column "$work/peer" "$field" | median)" "" "$r" "$(verdict "$r" "$target")"
    done
done
echo "Times: each program's own, first paint from the start of the read to the end of the first paint."
echo "Ratios: medians of the pairs' ratios ours / peer; targets 1.5 (first paint, colouring), 1.2"
echo "(page-downs), 2 (peak resident size); processor time: user and system of the whole process."
