#!/usr/bin/env bash
# Runs a program under a virtual X server of its own: QoXvfbRun.sh [-s "<server arguments>"] <program> <argument>...
# The server picks a free display itself (-displayfd) and says which when it accepts connections, so
# that any number of these start side by side without choosing the same display and without waiting a
# fixed time. Clients need the cookie of a private authority file. The exit code is the program's.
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
mkfifo "$folder/display" || exit 1

Xvfb -displayfd 3 -nolisten tcp -auth "$folder/authority" "${server_args[@]}" 3>"$folder/display" \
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

DISPLAY=":$display" XAUTHORITY="$folder/authority" "$@"
status=$?
exit "$status"
