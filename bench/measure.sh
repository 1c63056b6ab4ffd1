# Sourced by the comparison scripts. measure CMD...: runs the command $runs times and prints the best
# wall time in seconds and the largest peak resident size in KB of those runs.
measure() {
    local best="" peak=0 line elapsed rss
    for _ in $(seq "$runs"); do
        line="$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1)"
        elapsed="${line% *}"
        rss="${line#* }"
        if [[ -z "$best" ]] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best="$elapsed"
        fi
        ((rss > peak)) && peak="$rss"
    done
    echo "$best $peak"
}
