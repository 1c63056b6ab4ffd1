# Sourced by the comparison scripts. measure CMD...: runs the command $runs times and prints the best
# wall time in seconds and the largest peak resident size in KB of those runs.
measure() { measure_with 0 "$@"; }
# measure_any CMD...: the same for a command that may fail (a refused input is its expected end).
measure_any() { measure_with 1 "$@"; }
measure_with() {
    local any="$1" best="" peak=0 line elapsed rss
    shift
    for _ in $(seq "$runs"); do
        if ((any)); then
            line="$( (/usr/bin/time -f '%e %M' "$@" || true) 2>&1 >/dev/null | tail -n 1)"
        else
            line="$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1)"
        fi
        elapsed="${line% *}"
        rss="${line#* }"
        if [[ -z "$best" ]] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best="$elapsed"
        fi
        ((rss > peak)) && peak="$rss"
    done
    echo "$best $peak"
}

# measure_one CMD...: one run, its wall time in seconds in $run_time and its peak resident size in KB in
# $run_kb; a failed run stops the script with its error output ($work holds the files).
measure_one() {
    local status=0
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || status=$?
    if ((status)); then
        echo "failed (status $status$( ((status == 124)) && echo ', timed out')): $*" >&2
        head -20 "$work/err" >&2
        exit 1
    fi
    read -r run_time run_kb <"$work/time"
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

# Writes a class hierarchy as N-Triples (typed, labelled, below its parent: 3 triples a class, a blank
# node parent every hundred classes): class_hierarchy_nt PATH TRIPLES [FIRST-CLASS] [COMMENTS]. With
# COMMENTS 1 a comment line precedes every thousand classes.
class_hierarchy_nt() {
    /usr/bin/python3 - "$1" "$2" "${3:-0}" "${4:-0}" <<'PY'
import sys
path, triples, offset, comments = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == '1'
with open(path, 'w', encoding='utf-8') as out:
    for i in range(offset, offset + triples // 3):
        if comments and i % 1000 == 0:
            out.write(f'# block {i // 1000}\n')
        c = f'<http://example.org/h#C{i}>'
        out.write(f'{c} <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> '
                  f'<http://www.w3.org/2002/07/owl#Class> .\n')
        out.write(f'{c} <http://www.w3.org/2000/01/rdf-schema#label> "class {i} \\u00E9"@en .\n')
        parent = f'_:n{i // 100}' if i % 100 == 0 else f'<http://example.org/h#C{i // 10}>'
        out.write(f'{c} <http://www.w3.org/2000/01/rdf-schema#subClassOf> {parent} .\n')
PY
}
