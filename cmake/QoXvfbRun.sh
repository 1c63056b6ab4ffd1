#!/usr/bin/env bash
# Runs a program under a virtual X server of its own: QoXvfbRun.sh [-s "<server arguments>"] <program> <argument>...
# The server picks a free display itself (-displayfd) and says which when it accepts connections, so
# that any number of these start side by side without choosing the same display and without waiting a
# fixed time. Clients need the cookie of a private authority file. The exit code is the program's.
#
# Each GUI entry pays this start, so it leaves out what the tests never use: the server starts without
# GLX (a program that needs it passes "+extension GLX" among its server arguments), the toolkit opens
# the display without asking a GL driver for visuals (GDK_GL) and without the accessibility bridge,
# which would start a session bus to look for its own (NO_AT_BRIDGE). A developer's own values win.
# The server's keyboard does not repeat (-r): simulated input presses a key and releases it in two
# requests, and a test process that a loaded machine leaves waiting between them for longer than the
# repeat delay (660 ms) would otherwise type the key again, as a completion test's space once did.
set -uo pipefail

server_args=(-screen 0 1280x1024x24)
if [[ $# -ge 2 && $1 == -s ]]; then
    read -r -a server_args <<<"$2"
    shift 2
fi
if [[ $# -eq 0 ]]; then
    echo "usage: $0 [-s \"<server arguments>\"] <program> <argument>..." >&2
    exit 2
fi

folder="$(mktemp -d -t qo-xvfb.XXXXXX)" || exit 1
server=""
clean_up() {
    if [[ -n $server ]]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$folder"
}
trap clean_up EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server reads every cookie of the file whatever display it names; the clients look for their own
# display's, added once it is known.
cookie="$(mcookie)"
touch "$folder/authority"
xauth -q -f "$folder/authority" add :0 . "$cookie" || exit 1
mkfifo "$folder/display" "$folder/errors" || exit 1

Xvfb -displayfd 3 -nolisten tcp -auth "$folder/authority" -extension GLX -r "${server_args[@]}" 3>"$folder/display" \
    >"$folder/server.log" 2>&1 &
server=$!
display=""
read -r -t 60 display <"$folder/display"
if [[ ! $display =~ ^[0-9]+$ ]]; then
    echo "$0: Xvfb did not start:" >&2
    cat "$folder/server.log" >&2
    exit 1
fi
xauth -q -f "$folder/authority" add ":$display" . "$cookie" || exit 1

export GDK_GL="${GDK_GL-disable}" NO_AT_BRIDGE="${NO_AT_BRIDGE-1}"

# The program's leak check at its end names no frames itself (symbolize=0): the toolkit's caches that
# it leaves behind are told apart by their libraries' names alone, while naming the first frame of
# each would read the debug information of every library loaded, a quarter to half a second of
# processor time at every end. The frames of a report that it writes (module and offset) are named
# here on their way to the error stream. A developer's own ASAN_OPTIONS come after and win.
export ASAN_OPTIONS="symbolize=0:${ASAN_OPTIONS-}"
name_frames() {
    local frame='^([[:space:]]*#[0-9]+ 0x[0-9a-f]+) +\((.+)\+(0x[0-9a-f]+)\)$'
    local line function place offset symbolizer="" started=""
    while IFS= read -r line || [[ -n $line ]]; do
        if [[ $line =~ $frame ]]; then
            if [[ -z $started ]]; then
                started=1
                if command -v llvm-symbolizer >/dev/null; then
                    coproc symbolizer_process { llvm-symbolizer --demangle --inlining=false 2>/dev/null; }
                    symbolizer=llvm
                elif command -v addr2line >/dev/null; then
                    symbolizer=addr2line
                fi
            fi
            # The frames are return addresses: the call is the instruction before.
            printf -v offset '0x%x' "$((BASH_REMATCH[3] - 1))"
            function="" place=""
            if [[ $symbolizer == llvm ]]; then
                printf '"%s" %s\n' "${BASH_REMATCH[2]}" "$offset" >&"${symbolizer_process[1]}"
                IFS= read -r function <&"${symbolizer_process[0]}"
                IFS= read -r place <&"${symbolizer_process[0]}"
                IFS= read -r _ <&"${symbolizer_process[0]}"
            elif [[ $symbolizer == addr2line ]]; then
                { IFS= read -r function; IFS= read -r place; } < <(addr2line -C -f -e "${BASH_REMATCH[2]}" "$offset")
            fi
            if [[ -n $function && $function != "??" ]]; then
                line="${BASH_REMATCH[1]} in $function $place (${BASH_REMATCH[2]}+${BASH_REMATCH[3]})"
            fi
        fi
        printf '%s\n' "$line"
    done
}

name_frames <"$folder/errors" >&2 &
filter=$!
DISPLAY=":$display" XAUTHORITY="$folder/authority" "$@" 2>"$folder/errors"
status=$?
# The error stream's last lines are through before the exit code goes.
wait "$filter"
exit "$status"
