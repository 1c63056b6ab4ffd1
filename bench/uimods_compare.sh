#!/usr/bin/env bash
# UI descriptions on the live main window against wx alone: the editor applies a description of 300
# commands (a menu of 199 items in both menus the frame shows, a toolbar of 100 buttons) to its
# window and prunes it again (qo_uimods_apply; once a run, as a plug-in's set is applied once a run),
# against the same menus and toolbar built and removed with wxMenu and wxAuiToolBar calls
# (qo_uimods_peer). Each program times both halves once its window has painted, in a fresh scratch
# home on an X server of the script's own with openbox. The runs alternate in pairs (the order
# swapped every other pair); prints the medians of each half and of both, and the median of the
# pairs' ratios ours / peer of both, target 2.
# Usage: bench/uimods_compare.sh [pairs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

pairs="${1:-15}"
build="${QO_BENCH_BUILD:-build/release}"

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
cmake --build "$build" -j 2 --target qo_uimods_apply qo_uimods_peer >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log" >&2; exit 1; }
ours="$build/bench/qo_uimods_apply"
peer="$build/bench/qo_uimods_peer"

start_x_server
start_window_manager

# One run in a fresh scratch home; prints the program's own times: apply, prune, both (ms).
run() {
    local home status=0
    home="$(mktemp -d "$work/home.XXXXXX")"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache" "$home/registry"
    mkdir -m 0700 "$home/runtime"
    env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u XAUTHORITY DISPLAY="$display" GDK_BACKEND=x11 \
        NO_AT_BRIDGE=1 HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" \
        MORVANE_REGISTRY_DIR="$home/registry" timeout 120 "$@" >"$work/out" 2>"$work/err" || status=$?
    rm -rf "$home"
    if ((status)) || [[ ! -s "$work/out" ]]; then
        echo "failed (status $status): $*" >&2
        head -20 "$work/err" >&2
        exit 1
    fi
    tail -n 1 "$work/out"
}

field() { awk -v f="$1" '{ print $f }'; }
ours_runs=() peer_runs=() ratios=()
# One untimed run of each first: the files and libraries in the page cache for both.
run "$ours" >/dev/null
run "$peer" >/dev/null
for i in $(seq "$pairs"); do
    if ((i % 2)); then
        o="$(run "$ours")"
        p="$(run "$peer")"
    else
        p="$(run "$peer")"
        o="$(run "$ours")"
    fi
    ours_runs+=("$o")
    peer_runs+=("$p")
    ratios+=("$(awk -v a="$(field 3 <<<"$o")" -v b="$(field 3 <<<"$p")" 'BEGIN { printf "%.3f", a / b }')")
done
medians() { printf '%s\n' "$@" | field "$column" | median; }
ratio="$(printf '%s\n' "${ratios[@]}" | median)"
echo "ours: $ours; peer: $peer"
echo "display $display with openbox; $pairs pairs"
printf '%-8s %10s %10s\n' "" "ours ms" "peer ms"
for column in 1 2 3; do
    label=(apply prune both)
    printf '%-8s %10s %10s\n' "${label[column - 1]}" "$(medians "${ours_runs[@]}")" "$(medians "${peer_runs[@]}")"
done
echo "ratio of both (median of the pairs' ratios ours / peer): $ratio, $(verdict "$ratio" 2) the target 2"
