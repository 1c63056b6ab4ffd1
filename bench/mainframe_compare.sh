#!/usr/bin/env bash
# The main window against a plain wxAUI program of the same shape (qo_mainframe_peer: the same five
# toolbars with the same images, a status bar pane, three docking panes and a notebook, loading the
# editor's own stored layout). Two cases, each start a process of its own on an X server of the
# script's own with openbox managing it:
#   first paint: the editor with a restored layout (a home whose registry holds the layout the editor
#     stored at an earlier close, and whose data folder holds what that start installed - the desktop
#     entry and MIME package, which a later start only checks - copied afresh for every start) until
#     its window has painted once (QO_EXIT_WHEN_SHOWN=1), against the peer until the same, started
#     in a fresh copy of the same home;
#   switches: 200 switches between the text view and the RDF view (ActivateView with kinds 1 and 3,
#     qo_mainframe_switch) against 200 wxAuiManager::LoadPerspective calls between the layout and one
#     with two toolbars hidden; each program times its own loop.
# The runs alternate in pairs (the order swapped every other pair) so that both meet the same load;
# prints the medians, the median of the pairs' ratios and the largest peak resident sizes
# (/usr/bin/time), with the targets.
# Usage: bench/mainframe_compare.sh [pairs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

pairs="${1:-10}"
switches=200
build=build/release
resources="$PWD/resources/menus"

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
source bench/gui_starts.sh # start_x_server, median, verdict
run_time=0 run_kb=0 # set by measure_one

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j 2 --target ontoforge qo_mainframe_switch qo_mainframe_peer >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log" >&2; exit 1; }
ours="$build/bin/ontoforge"
switcher="$build/bench/qo_mainframe_switch"
peer="$build/bench/qo_mainframe_peer"

start_x_server
start_window_manager

# A scratch home: folders and registry; new_home NAME.
new_home() {
    local home="$work/$1"
    rm -rf "$home"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache" "$home/registry"
    mkdir -m 0700 "$home/runtime"
    echo "$home"
}
# in_home HOME CMD...: the command with the home's environment, on our display.
in_home() {
    local home="$1"
    shift
    env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u XAUTHORITY DISPLAY="$display" GDK_BACKEND=x11 \
        NO_AT_BRIDGE=1 HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" \
        MORVANE_REGISTRY_DIR="$home/registry" timeout 120 "$@"
}
export -f in_home
export display

# The stored layout: one start of the editor that closes at once stores it.
seed="$(new_home seed)"
in_home "$seed" env QO_EXIT_WHEN_SHOWN=1 "$ours" >/dev/null 2>&1
layout="$work/layout.txt"
sed -n 's/^"Layout"=sz:"\(layout2|.*\)"$/\1/p' "$seed/registry/user.reg" | head -n 1 >"$layout"
[[ -s "$layout" ]] || { echo "the editor stored no layout" >&2; exit 1; }
# The text view hides "Classes" and "Properties", as the peer's second layout does: every switch
# hides or shows two toolbars.
awk '/^\[/ { hide = $0 ~ /\\Text\\ToolBarStates\\5940[34]\]$/ }
     hide && /^"Visible"=/ { $0 = "\"Visible\"=dword:00000000" } { print }' \
    "$seed/registry/user.reg" >"$work/user.reg"
grep -c '"Visible"=dword:00000000' "$work/user.reg" | grep -qx 2 || { echo "no text view states to change" >&2; exit 1; }
mv "$work/user.reg" "$seed/registry/user.reg"

# One start in a fresh copy of the seeded home (both programs: the same environment, the same
# caches and data folder): seeded_run CMD...; sets run_time, run_kb and (for the switches) run_out.
run_out=""
seeded_run() {
    local home
    home="$(new_home run)"
    cp -r "$seed/registry/." "$home/registry/"
    cp -r "$seed/.local/share/." "$home/.local/share/"
    measure_one bash -c 'in_home "$@"' in_home "$home" "$@"
    run_out="$(cat "$work/out")"
}
ours_run() { seeded_run "$@"; }
peer_run() { seeded_run "$@"; }
# measure_one keeps no output: this one writes it to $work/out.
measure_one() {
    local status=0
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>"$work/err" || status=$?
    if ((status)); then
        echo "failed (status $status): $*" >&2
        head -20 "$work/err" >&2
        exit 1
    fi
    read -r run_time run_kb <"$work/time"
}

# A wider table than the one of gui_starts.sh: the values carry units.
row() { printf '%-12s %9s %9s %7s %-7s %8s %8s %7s %-7s\n' "$@"; }

# paired LABEL UNIT TARGET: alternating pairs of ours_case and peer_case (functions set per case).
paired() {
    local label="$1" unit="$2" target="$3" ours_values=() peer_values=() ratios=() our_peak=0 peer_peak=0
    local ov ok pv pk
    ours_case
    peer_case
    for i in $(seq "$pairs"); do
        if ((i % 2)); then
            ours_case; ov="$value" ok="$run_kb"
            peer_case; pv="$value" pk="$run_kb"
        else
            peer_case; pv="$value" pk="$run_kb"
            ours_case; ov="$value" ok="$run_kb"
        fi
        ours_values+=("$ov")
        peer_values+=("$pv")
        ratios+=("$(ratio "$ov" "$pv")")
        ((ok > our_peak)) && our_peak="$ok"
        ((pk > peer_peak)) && peer_peak="$pk"
    done
    local time_ratio memory_ratio
    time_ratio="$(printf '%s\n' "${ratios[@]}" | median)"
    memory_ratio="$(ratio "$our_peak" "$peer_peak")"
    row "$label" "$(printf '%s\n' "${ours_values[@]}" | median)$unit" \
        "$(printf '%s\n' "${peer_values[@]}" | median)$unit" "$time_ratio" "$(verdict "$time_ratio" "$target")" \
        "$(mb "$our_peak")" "$(mb "$peer_peak")" "$memory_ratio" "$(verdict "$memory_ratio" 1.5)"
}

echo "ours: $ours, $switcher"
echo "peer: $peer"
echo "display $display with openbox; $pairs pairs a case; $switches switches"
row case ours peer time "" "ours MB" "peer MB" memory ""
row "" median median ratio "" peak peak ratio ""
ours_case() { ours_run env QO_EXIT_WHEN_SHOWN=1 "$ours"; value="$run_time"; }
peer_case() { peer_run env QO_EXIT_WHEN_SHOWN=1 "$peer" "$resources" "$layout"; value="$run_time"; }
paired "first paint" s 1.3
ours_case() { ours_run "$switcher" "$switches"; value="$(tail -n 1 <<<"$run_out")"; }
peer_case() { peer_run "$peer" "$resources" "$layout" "$switches"; value="$(tail -n 1 <<<"$run_out")"; }
paired "switches" ms 1
echo "first paint: whole process times (start, restored layout, first paint, close); switches: each"
echo "program's own time for its loop. Time ratio: the median of the pairs' ratios ours / peer, targets"
echo "1.3 (first paint) and 1 (switches); memory ratio: the largest peak resident size ours / peer,"
echo "target 1.5."
