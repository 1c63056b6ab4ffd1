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

# Runs the command once and stops the script with its error output when it fails ($work holds the file).
check() {
    "$@" >/dev/null 2>"$work/err" || { echo "failed: $*" >&2; head -20 "$work/err" >&2; exit 1; }
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# The comparison table: table_head, then table_row NAME TIME KB for ours and
# table_row NAME TIME KB OUR_TIME OUR_KB for each peer (ratios ours / peer).
table_head() { printf '%-9s %9s %11s %13s %13s\n' program "time s" "peak MB" "time ratio" "memory ratio"; }
table_row() {
    if (($# < 5)); then
        printf '%-9s %9s %11s %13s %13s\n' "$1" "$2" "$(mb "$3")" "" ""
    else
        printf '%-9s %9s %11s %13s %13s\n' "$1" "$2" "$(mb "$3")" "$(ratio "$4" "$2")" "$(ratio "$5" "$3")"
    fi
}
