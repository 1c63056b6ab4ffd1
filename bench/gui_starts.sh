# Sourced by the comparison scripts that time whole GUI programs (after measure.sh, with $work set): an
# X server of the script's own, starts in fresh scratch homes, and the table of alternating pairs.
# The caller sets $ours, $peer and $pairs, and the targets $time_target and $memory_target (empty: the
# memory ratio has no target). After a case, $last_our_peak holds our largest peak in KB.

# An X server of our own: -displayfd writes the number of the display it found free once it listens.
# Sets $display and $xvfb_pid.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        sleep 0.1
    done
    [[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    display=":$(head -n 1 "$work/display")"
}

# openbox managing our X server (maximised windows and placement need a window manager); waits until
# it has taken the screen. Sets $wm_pid.
start_window_manager() {
    command -v openbox >/dev/null || { echo "openbox is needed" >&2; exit 1; }
    DISPLAY="$display" openbox >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
}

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
    last_our_peak="$our_peak"
    time_ratio="$(ratio "$(printf '%s\n' "${ratios[@]}" | median)" 1)"
    memory_ratio="$(ratio "$our_peak" "$peer_peak")"
    row "$label" "$(printf '%s\n' "${our_times[@]}" | median)" "$(printf '%s\n' "${peer_times[@]}" | median)" \
        "$time_ratio" "$(verdict "$time_ratio" "$time_target")" "$(mb "$our_peak")" "$(mb "$peer_peak")" "$memory_ratio" \
        "$([[ -n "$memory_target" ]] && verdict "$memory_ratio" "$memory_target")"
}
